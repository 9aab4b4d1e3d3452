/*
 * Draws a centred row of dots and turns a tap into a step of one page. The page count and the
 * current page are kept consistent by the two setters, and drawing, sizing and touch handling rely
 * on that. Only a tap that really changes the page sends an event; a change made through the
 * setters just redraws.
 */
#include "platform/ui/PageControl.h"

#include "platform/ui/BezierPath.h"
#include "platform/ui/Event.h"
#include "platform/ui/GraphicsContext.h"

#include <algorithm>

namespace ui {

void PageControl::setNumberOfPages(long n) {
  pages_ = std::max(0L, n);
  // Shrinking the count pulls the current page back: page 4 of 5 becomes page 2 when the count
  // drops to 3. The inner maximum keeps the upper limit at 0 for no pages, since std::clamp needs
  // its limits in order.
  current_ = std::clamp(current_, 0L, std::max(0L, pages_ - 1));
  invalidateIntrinsicContentSize();
  setNeedsDisplay();
}

void PageControl::setCurrentPage(long page) {
  current_ = std::clamp(page, 0L, std::max(0L, pages_ - 1));
  setNeedsDisplay();
}

Size PageControl::sizeForNumberOfPages(long pages) const {
  if (pages <= 0) return {0, 0};
  // There is one gap fewer than there are dots: 5 pages take 5 * 7 + 4 * 9 = 71 points.
  return {pages * kDotSize + (pages - 1) * kDotSpacing, 37};
}

void PageControl::endTrackingWithTouchWithEvent(const Touch* touch, const Event*) {
  if (!touch || pages_ <= 1) return;
  double x = touch->locationInView(this).x;
  // The side is judged from the middle of the control. At the first or last page the clamp cancels
  // the step, and the check below then returns without an event.
  long next = current_ + (x < bounds().center().x ? -1 : 1);
  next = std::clamp(next, 0L, pages_ - 1);
  if (next == current_) return;
  setCurrentPage(next);
  sendActionsForControlEvents(ControlEventValueChanged);
}

void PageControl::drawRect(const Rect&, GraphicsContext& context) {
  if (pages_ <= 0 || (hidesForSinglePage_ && pages_ == 1)) return;
  Rect b = bounds();
  double width = pages_ * kDotSize + (pages_ - 1) * kDotSpacing;
  // Three dots are 39 points wide, so in bounds 100 wide they start at 30.5, 46.5 and 62.5. If the
  // row is wider than the bounds, x goes negative and it overhangs equally on both sides.
  double x = b.x() + (b.width() - width) / 2;
  double y = b.y() + (b.height() - kDotSize) / 2;
  for (long i = 0; i < pages_; ++i) {
    context.setFillColor(i == current_ ? currentTint_ : tint_);
    context.fillPath(BezierPath::bezierPathWithOvalInRect(Rect{x + i * (kDotSize + kDotSpacing), y, kDotSize, kDotSize}));
  }
}

void PageControl::describeProperties(std::string& out) const {
  Control::describeProperties(out);
  out += " pages=" + std::to_string(pages_) + " current=" + std::to_string(current_);
}

}  // namespace ui
