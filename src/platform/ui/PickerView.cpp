/*
 * Draws columns of rows and turns touches into a selection. rows_ and selected_ run in parallel,
 * one entry per component, and are resized together on a full reload; row counts come from the
 * data source then, while titles are asked of the delegate on each draw. A touch fixes its column
 * when it begins, a move changes only the drawn offset, and its end works out the new row, stores
 * it and tells the delegate. trackedComponent_ is -1 between touches.
 */
#include "platform/ui/PickerView.h"

#include "platform/ui/Event.h"
#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
// Travel of exactly 5 still counts as a tap; beyond it the touch stays a drag even if the finger
// returns.
constexpr double kPickerDragThreshold = 5;
}

PickerView::PickerView() : PickerView(Rect{0, 0, 320, kDefaultHeight}) {}
PickerView::PickerView(const Rect& frame) : View(frame) {}

long PickerView::numberOfRowsInComponent(long component) const {
  return component >= 0 && component < numberOfComponents() ? rows_[size_t(component)] : 0;
}

long PickerView::selectedRowInComponent(long component) const {
  if (component < 0 || component >= numberOfComponents() || rows_[size_t(component)] == 0) return -1;
  return selected_[size_t(component)];
}

void PickerView::selectRowInComponentAnimated(long row, long component, bool) {
  // Without rows the upper bound below would be -1, under the lower one, which std::clamp does not
  // allow.
  if (component < 0 || component >= numberOfComponents() || rows_[size_t(component)] == 0) return;
  selected_[size_t(component)] = std::clamp(row, 0L, rows_[size_t(component)] - 1);
  setNeedsDisplay();
}

void PickerView::reloadAllComponents() {
  auto ds = dataSource();
  long n = ds ? std::max(0L, ds->numberOfComponentsInPickerView(*this)) : 0;
  // Resized before the loop, since reloadComponent refuses an index beyond rows_; surviving
  // components keep their selection and new ones start at 0.
  rows_.resize(size_t(n), 0);
  selected_.resize(size_t(n), 0);
  for (long c = 0; c < n; ++c) reloadComponent(c);
  setNeedsDisplay();
}

void PickerView::reloadComponent(long component) {
  auto ds = dataSource();
  if (!ds || component < 0 || component >= numberOfComponents()) return;
  long rows = std::max(0L, ds->pickerViewNumberOfRowsInComponent(*this, component));
  rows_[size_t(component)] = rows;
  selected_[size_t(component)] = std::clamp(selected_[size_t(component)], 0L, std::max(0L, rows - 1));
  setNeedsDisplay();
}

Rect PickerView::rectForComponent(long component) const {
  long n = numberOfComponents();
  if (component < 0 || component >= n) return Rect::null();
  Rect b = bounds();
  double w = b.width() / double(n);
  return Rect{b.x() + w * double(component), b.y(), w, b.height()};
}

long PickerView::componentAtX(double x) const {
  long n = numberOfComponents();
  if (n == 0 || bounds().width() <= 0) return -1;
  // floor, not a plain cast: just left of the view the quotient is negative and gives -1, where
  // truncation would give column 0.
  long c = long(std::floor((x - bounds().x()) / (bounds().width() / double(n))));
  return c >= 0 && c < n ? c : -1;
}

void PickerView::touchesBeganWithEvent(const TouchList& touches, const Event*) {
  if (touches.empty()) return;
  Point p = touches.front()->locationInView(this);
  trackedComponent_ = componentAtX(p.x);
  trackStartY_ = p.y;
  dragOffset_ = 0;
  dragged_ = false;
}

void PickerView::touchesMovedWithEvent(const TouchList& touches, const Event*) {
  if (touches.empty() || trackedComponent_ < 0) return;
  dragOffset_ = touches.front()->locationInView(this).y - trackStartY_;
  if (std::fabs(dragOffset_) > kPickerDragThreshold) dragged_ = true;
  setNeedsDisplay();
}

void PickerView::touchesEndedWithEvent(const TouchList& touches, const Event*) {
  long component = trackedComponent_;
  trackedComponent_ = -1;
  double offset = dragOffset_;
  dragOffset_ = 0;
  setNeedsDisplay();
  if (component < 0 || touches.empty() || rows_[size_t(component)] == 0) return;
  long selected = selected_[size_t(component)];
  long target;
  if (dragged_) {
    // Dragging up makes the offset negative: from row 2, -180 is -5 rows, giving 7, which the
    // clamp below brings to 4 when there are 5 rows.
    target = selected - std::lround(offset / kRowHeight);
  } else {
    double center = bounds().y() + bounds().height() / 2;
    double y = touches.front()->locationInView(this).y;
    // Adding half a row puts the top of the middle band at 0: a tap 72 below the center gives
    // floor(90 / 36) = 2 rows down.
    target = selected + long(std::floor((y - center + kRowHeight / 2) / kRowHeight));
  }
  target = std::clamp(target, 0L, rows_[size_t(component)] - 1);
  if (target == selected) return;
  // Stored before the call, so a delegate that asks for the selected row gets the new one.
  selected_[size_t(component)] = target;
  if (auto d = delegate()) d->pickerViewDidSelectRowInComponent(*this, target, component);
}

void PickerView::touchesCancelledWithEvent(const TouchList&, const Event*) {
  trackedComponent_ = -1;
  dragOffset_ = 0;
  setNeedsDisplay();
}

void PickerView::drawRect(const Rect&, GraphicsContext& context) {
  Rect b = bounds();
  double center = b.y() + b.height() / 2;
  context.setFillColor(Color::colorWithWhiteAlpha(0.78, 1));
  context.fillRect(Rect{b.x(), center - kRowHeight / 2, b.width(), 0.5});
  context.fillRect(Rect{b.x(), center + kRowHeight / 2 - 0.5, b.width(), 0.5});
  auto d = delegate();
  if (!d) return;
  auto font = Font::systemFontOfSize(21);
  // At the default height 216 / 36 / 2 = 3, so 4 rows on each side of the selection; the extra one
  // covers rows cut by the edge.
  long visible = long(std::ceil(b.height() / kRowHeight / 2)) + 1;
  context.saveGState();
  context.clipToRect(b);
  for (long component = 0; component < numberOfComponents(); ++component) {
    Rect column = rectForComponent(component);
    double offset = component == trackedComponent_ ? dragOffset_ : 0;
    // A drag of 108 brings 3 more rows in from one side, so the range of rows drawn grows by that
    // much.
    long shift = std::labs(std::lround(offset / kRowHeight));
    long selected = selected_[size_t(component)];
    for (long k = -visible - shift; k <= visible + shift; ++k) {
      long row = selected + k;
      if (row < 0 || row >= rows_[size_t(component)]) continue;
      TextLayoutSpec s;
      s.text = AttributedString(d->pickerViewTitleForRowForComponent(*this, row, component));
      s.font = font;
      s.alignment = TextAlignment::Center;
      s.width = column.width() - 8;
      s.color = k == 0 && offset == 0 ? Color::blackColor() : Color::colorWithWhiteAlpha(0.55, 1);
      double h = measureText(s).height;
      double y = center + double(k) * kRowHeight + offset;
      drawText(s, context, Rect{column.x() + 4, std::floor(y - h / 2), column.width() - 8, h});
    }
  }
  context.restoreGState();
}

void PickerView::describeProperties(std::string& out) const {
  // An empty component prints 0 here, not the -1 of selectedRowInComponent.
  for (long c = 0; c < numberOfComponents(); ++c) out += " row" + std::to_string(c) + "=" + std::to_string(selected_[size_t(c)]);
}

}  // namespace ui
