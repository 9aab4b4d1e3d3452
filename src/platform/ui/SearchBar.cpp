#include "platform/ui/SearchBar.h"

#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"

#include <algorithm>

namespace ui {

// The bar's field: rounded, with the magnifier drawn before the text.
class SearchBar::Field : public TextField {
 public:
  explicit Field(SearchBar& bar) : bar_(&bar) {}
  std::string className() const override { return "SearchBarTextField"; }
  Rect textRectForBounds(const Rect& b) const override {
    double left = 30 + (bar_ ? bar_->iconOffset_.width : 0);
    return Rect{b.x() + left, b.y(), std::max(0.0, b.width() - left - 8), b.height()};
  }
  void drawRect(const Rect& rect, GraphicsContext& context) override {
    Rect b = bounds();
    context.setFillColor(backgroundColor().value_or(Color::colorWithWhiteAlpha(0.9, 1)));
    context.fillPath(BezierPath::bezierPathWithRoundedRectCornerRadius(b, 10));
    double x = 10 + (bar_ ? bar_->iconOffset_.width : 0);
    double y = b.center().y + (bar_ ? bar_->iconOffset_.height : 0);
    context.setStrokeColor(Color::grayColor());
    context.setLineWidth(1.5);
    context.strokePath(BezierPath::bezierPathWithOvalInRect(Rect{x, y - 7, 11, 11}));
    BezierPath handle;
    handle.moveToPoint({x + 9.5, y + 2.5});
    handle.addLineToPoint({x + 14, y + 7});
    context.strokePath(handle);
    TextField::drawRect(rect, context);
  }
  void detach() { bar_ = nullptr; }

 private:
  SearchBar* bar_;  // the bar owns the field
};

class SearchBar::FieldDelegate : public TextFieldDelegate {
 public:
  explicit FieldDelegate(SearchBar& bar) : bar_(&bar) {}
  bool textFieldShouldBeginEditing(TextField&) override {
    auto d = bar_->delegate();
    return !d || d->searchBarShouldBeginEditing(*bar_);
  }
  void textFieldDidBeginEditing(TextField&) override {
    if (auto d = bar_->delegate()) d->searchBarTextDidBeginEditing(*bar_);
  }
  void textFieldDidEndEditing(TextField&) override {
    if (auto d = bar_->delegate()) d->searchBarTextDidEndEditing(*bar_);
  }
  bool textFieldShouldReturn(TextField&) override {
    if (auto d = bar_->delegate()) d->searchBarSearchButtonClicked(*bar_);
    return true;
  }

 private:
  SearchBar* bar_;  // the bar owns this delegate
};

SearchBar::SearchBar() : SearchBar(Rect{0, 0, 320, 56}) {}
SearchBar::SearchBar(const Rect& frame) : View(frame) { setUp(); }

SearchBar::~SearchBar() {
  // The field may outlive the bar in someone else's hands: it must not reach back into it.
  static_cast<Field*>(field_.get())->detach();
  field_->removeTargetActionForControlEvents(this, ControlEventAllEvents);
  field_->setDelegate({});
}

void SearchBar::setUp() {
  auto field = std::make_shared<Field>(*this);
  field_ = field;
  fieldDelegate_ = std::make_shared<FieldDelegate>(*this);
  field_->setDelegate(fieldDelegate_);
  field_->setFont(Font::systemFontOfSize(17));
  field_->setReturnKeyType(ReturnKeyType::Search);
  // Only the viewer's changes reach the delegate: the field reports those as editing changes.
  field_->addTargetActionForControlEvents(this, [this](Control&) {
    if (auto d = delegate()) d->searchBarTextDidChange(*this, field_->text());
  }, ControlEventEditingChanged);
  setBackgroundColor(Color::colorWithWhiteAlpha(0.97, 1));
}

// A view under construction is not yet owned, so a subview added then would get no superview (and so no
// window, no taps and no first responder). The field goes in as soon as the bar is placed or asked for it.
void SearchBar::attachField() {
  if (field_->superview().get() != this && !weak_from_this().expired()) addSubview(field_);
}

void SearchBar::didMoveToSuperview() {
  View::didMoveToSuperview();
  attachField();
}

std::shared_ptr<TextField> SearchBar::searchField() {
  attachField();
  return field_;
}

std::string SearchBar::text() const { return field_->text(); }
void SearchBar::setText(const std::string& text) { field_->setText(text); }
std::optional<std::string> SearchBar::placeholder() const { return field_->placeholder(); }
void SearchBar::setPlaceholder(std::optional<std::string> p) { field_->setPlaceholder(std::move(p)); }

void SearchBar::setBarTintColor(std::optional<Color> c) {
  barTint_ = c;
  setBackgroundColor(c ? c : std::optional<Color>(Color::colorWithWhiteAlpha(0.97, 1)));
}

void SearchBar::setPositionAdjustmentForSearchBarIcon(Size offset, SearchBarIcon icon) {
  if (icon != SearchBarIcon::Search) return;
  iconOffset_ = offset;
  field_->setNeedsDisplay();
}

Size SearchBar::positionAdjustmentForSearchBarIcon(SearchBarIcon icon) const {
  return icon == SearchBarIcon::Search ? iconOffset_ : Size{};
}

void SearchBar::layoutSubviews() {
  attachField();
  Rect b = bounds();
  field_->setFrame(Rect{b.x() + 8, b.y() + 8, std::max(0.0, b.width() - 16), std::max(0.0, b.height() - 16)});
}

}  // namespace ui
