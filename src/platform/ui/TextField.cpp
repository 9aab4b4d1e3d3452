/*
 * Edits, draws and measures one line of text around two pieces of state, the string and a byte
 * range in it that is either the selection or the caret. Typing, deleting and pasting meet in
 * replaceRange, which asks the delegate, changes both together and then tells listeners. Gaining
 * and losing first responder status wraps the base class's own steps with the delegate's consent,
 * the keyboard and the begin and end events. Drawing, caret placement and measuring share the same
 * rectangles and bullet substitution, so the caret lines up with what is shown.
 */
#include "platform/ui/TextField.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// In UTF-8 the bytes after the first of a character have 10 as their top bits: in "ä", c3 a4, only
// a4 matches.
bool isContinuationByte(unsigned char c) { return (c & 0xc0) == 0x80; }

// Counts code points, not bytes: "päss" is five bytes with one continuation byte, so four. A
// combining accent counts separately.
size_t characterCount(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if (!isContinuationByte(c)) ++n;
  return n;
}

// The nearest character boundary at or before the position.
size_t boundaryAtOrBefore(const std::string& s, size_t p) {
  // A position past the end becomes the end, which is itself a boundary; the loop stops there
  // without reading a byte.
  p = std::min(p, s.size());
  while (p > 0 && p < s.size() && isContinuationByte(static_cast<unsigned char>(s[p]))) --p;
  return p;
}

constexpr double kBorderInset = 7;
const char* const kBullet = "\u2022";

}  // namespace

TextField::TextField() : TextField(Rect{0, 0, 0, 0}) {}

TextField::TextField(const Rect& frame) : Control(frame) {
  setContentVerticalAlignment(ControlContentVerticalAlignment::Center);
}

// The fallback is not stored, so setting a null font returns the field to the system font.
std::shared_ptr<Font> TextField::font() const { return font_ ? font_ : Font::systemFontOfSize(17); }

// Sends neither the editing-changed event nor the notification; those come from replaceRange. The
// caret moves because the old range might not fit the new text.
void TextField::setText(const std::string& text) {
  text_ = text;
  selection_ = Range{text_.size(), 0};
  setNeedsDisplay();
}

void TextField::setInputView(std::shared_ptr<View> v) {
  inputView_ = std::move(v);
  // A field that is editing swaps what the keyboard shows at once.
  if (isFirstResponder()) Keyboard::showForResponder(*this, inputView_);
}

void TextField::setSelectedRange(Range r) {
  size_t start = boundaryAtOrBefore(text_, r.location);
  // The end never falls before the start, which would wrap the unsigned length. In "hé", three
  // bytes, the range 1+1 ends inside the accented letter, rounds down to 1 and becomes a caret
  // there.
  size_t end = boundaryAtOrBefore(text_, std::max(start, std::min(r.end(), text_.size())));
  selection_ = Range{start, end - start};
  setNeedsDisplay();
}

std::string TextField::displayText() const {
  if (!secure_) return text_;
  std::string out;
  for (size_t i = 0, n = characterCount(text_); i < n; ++i) out += kBullet;
  return out;
}

Rect TextField::textRectForBounds(const Rect& b) const {
  double inset = borderStyle_ == TextBorderStyle::None ? 0 : kBorderInset;
  // With a border, bounds 200 wide leave 186 for text; bounds 10 wide give 0 rather than -4.
  return Rect{b.x() + inset, b.y(), std::max(0.0, b.width() - 2 * inset), b.height()};
}

Rect TextField::editingRectForBounds(const Rect& b) const { return textRectForBounds(b); }

double TextField::textWidthUpTo(size_t position) const {
  position = boundaryAtOrBefore(text_, position);
  std::string shown = secure_ ? std::string() : text_.substr(0, position);
  // Counts characters in the prefix, so in a secure "päss" position 3 measures two bullets.
  if (secure_)
    for (size_t i = 0, n = characterCount(text_.substr(0, position)); i < n; ++i) shown += kBullet;
  if (shown.empty()) return 0;
  TextLayoutSpec s;
  s.text = AttributedString(shown);
  s.font = font();
  return measureText(s).width;
}

Rect TextField::caretRectForPosition(size_t position) const {
  Rect r = editingRectForBounds(bounds());
  double lineHeight = font()->lineHeight();
  // Text wider than the field pins the caret to the right edge of the rectangle.
  double x = r.x() + std::min(textWidthUpTo(position), r.width());
  // The offset is half the free room of the whole text, not of the part before the caret. In a 186
  // wide rectangle at x 7, a caret after 50 of text stands at 7 + 50 + 68 = 125, or at 193 when
  // right-aligned. Overlong text has no free room and no shift.
  if (alignment_ == TextAlignment::Center) x += std::max(0.0, (r.width() - textWidthUpTo(text_.size())) / 2);
  if (alignment_ == TextAlignment::Right) x += std::max(0.0, r.width() - textWidthUpTo(text_.size()));
  return Rect{std::floor(x), r.y() + std::floor((r.height() - lineHeight) / 2), 2, lineHeight};
}

// The single gate for the edit menu: paste, copySelection and selectAll ask it again before
// acting, so an override that refuses an action also stops the call. Unknown names are refused.
bool TextField::canPerformActionWithSender(const std::string& action, const void*) const {
  bool hasSelection = selection_.length > 0;
  if (action == kActionCut || action == kActionCopy) return hasSelection && !secure_;
  if (action == kActionPaste) return isEditing();
  if (action == kActionSelect || action == kActionSelectAll) return !text_.empty() && !hasSelection;
  return false;
}

std::vector<std::string> TextField::editMenuActions() const {
  std::vector<std::string> out;
  for (const char* a : {kActionCut, kActionCopy, kActionPaste, kActionSelect, kActionSelectAll})
    if (canPerformActionWithSender(a, this)) out.push_back(a);
  return out;
}

void TextField::paste(const std::string& text) {
  if (!canPerformActionWithSender(kActionPaste, this)) return;
  replaceRange(selection_, text);
}

std::optional<std::string> TextField::copySelection() const {
  if (!canPerformActionWithSender(kActionCopy, this)) return std::nullopt;
  return text_.substr(selection_.location, selection_.length);
}

void TextField::selectAll() {
  if (!canPerformActionWithSender(kActionSelectAll, this)) return;
  setSelectedRange(Range{0, text_.size()});
}

// The range must already lie on character boundaries; only its end is checked here. Without a
// delegate the change goes ahead.
bool TextField::replaceRange(Range range, const std::string& replacement) {
  if (range.end() > text_.size()) return false;
  if (auto d = delegate(); d && !d->textFieldShouldChangeCharactersInRangeReplacementString(*this, range, replacement))
    return false;
  // The delegate may have changed the text itself.
  if (range.end() > text_.size()) return false;
  text_.replace(range.location, range.length, replacement);
  // Text and caret are settled before anyone is told, so listeners read the final state.
  selection_ = Range{range.location + replacement.size(), 0};
  setNeedsDisplay();
  sendActionsForControlEvents(ControlEventEditingChanged);
  // The sender is made with shared_from_this, so a field must be owned by a shared_ptr before it
  // is edited.
  platform::NotificationCenter::defaultCenter()->post(kTextFieldTextDidChangeNotification,
                                                      std::static_pointer_cast<View>(shared_from_this()));
  return true;
}

size_t TextField::previousBoundary(size_t position) const {
  if (position == 0) return 0;
  return boundaryAtOrBefore(text_, position - 1);
}

void TextField::insertText(const std::string& text) {
  if (text == "\n") {
    auto d = delegate();
    // No delegate counts as consent. The event is all that happens here: the field does not resign
    // by itself.
    if (!d || d->textFieldShouldReturn(*this)) sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
    return;
  }
  replaceRange(selection_, text);
}

void TextField::deleteBackward() {
  Range r = selection_;
  if (r.length == 0) {
    if (r.location == 0) return;
    // With the caret at 3 in "hé", stepping back one byte lands inside the letter and rounds down
    // to 1, so the range 1+2 removes the whole character.
    size_t start = previousBoundary(r.location);
    r = Range{start, r.location - start};
  }
  replaceRange(r, "");
}

bool TextField::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!window() || !canBecomeFirstResponder()) return false;
  // The delegate can refuse before anything has changed. It is fetched again below, since it is
  // held weakly and may be gone or replaced by then.
  if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this)) return false;
  if (!Control::becomeFirstResponder()) return false;
  selection_ = Range{text_.size(), 0};
  setNeedsDisplay();
  Keyboard::showForResponder(*this, inputView_);
  if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
  sendActionsForControlEvents(ControlEventEditingDidBegin);
  return true;
}

bool TextField::resignFirstResponder() {
  if (!isFirstResponder()) return Control::resignFirstResponder();
  if (auto d = delegate(); d && !d->textFieldShouldEndEditing(*this)) return false;
  auto w = window();
  // If the base class refuses, the keyboard stays and no end of editing is announced.
  if (!Control::resignFirstResponder()) return false;
  // The keyboard goes unless another view is taking over as first responder: that one keeps it up.
  if (w && !isHandingOverFirstResponder()) Keyboard::hideInWindow(*w);
  setNeedsDisplay();
  if (auto d = delegate()) d->textFieldDidEndEditing(*this);
  sendActionsForControlEvents(ControlEventEditingDidEnd);
  return true;
}

void TextField::endTrackingWithTouchWithEvent(const Touch* touch, const Event*) {
  if (touch && isTouchInside()) {
    // A tap on the field already being edited goes to the keyboard, which can bring back keys that
    // were put away.
    if (isFirstResponder()) Keyboard::responderTapped(*this, inputView_);
    else becomeFirstResponder();
  }
}

Size TextField::intrinsicContentSize() const {
  double inset = borderStyle_ == TextBorderStyle::None ? 0 : kBorderInset;
  TextLayoutSpec s;
  s.text = AttributedString(text_.empty() ? placeholder_.value_or("") : displayText());
  s.font = font();
  Size m = measureText(s);
  // Height follows the font, not the text, so an empty field keeps its line: a line height of 20.3
  // gives 21, or 29 with a border.
  return {m.width + 2 * inset, std::ceil(font()->lineHeight()) + (borderStyle_ == TextBorderStyle::None ? 0 : 8)};
}

void TextField::drawRect(const Rect&, GraphicsContext& context) {
  Rect b = bounds();
  if (borderStyle_ == TextBorderStyle::RoundedRect) {
    context.setFillColor(Color::whiteColor());
    context.fillPath(BezierPath::bezierPathWithRoundedRectCornerRadius(b, 5));
    context.setStrokeColor(Color::colorWithWhiteAlpha(0.8, 1));
    context.setLineWidth(1);
    // A stroke is centred on its path, so half a unit of inset keeps the line of width 1 inside
    // the bounds.
    context.strokePath(BezierPath::bezierPathWithRoundedRectCornerRadius(b.insetBy(0.5, 0.5), 5));
  } else if (borderStyle_ == TextBorderStyle::Line || borderStyle_ == TextBorderStyle::Bezel) {
    context.setStrokeColor(Color::darkGrayColor());
    context.setLineWidth(1);
    context.strokeRect(b.insetBy(0.5, 0.5));
  }
  bool editing = isEditing();
  Rect r = editing ? editingRectForBounds(b) : textRectForBounds(b);
  TextLayoutSpec s;
  s.font = font();
  s.alignment = alignment_;
  s.lineBreakMode = LineBreakMode::Clip;
  s.width = r.width();
  if (text_.empty() && placeholder_) {
    r = placeholderRectForBounds(b);
    s.text = AttributedString(*placeholder_);
    s.color = placeholderColor_.value_or(Color::colorWithWhiteAlpha(0.7, 1));
  } else {
    s.text = AttributedString(displayText());
    s.color = textColor_;
  }
  if (!s.text.string().empty()) {
    // Text taller than its rectangle is held to the rectangle's height, which keeps the vertical
    // offset from going negative.
    double h = std::min(measureText(s).height, r.height());
    drawText(s, context, Rect{r.x(), r.y() + std::floor((r.height() - h) / 2), r.width(), h});
  }
  if (editing && selection_.length == 0) {
    Rect caret = caretRectForPosition(selection_.location);
    if (caret.size.width > 0 && caret.size.height > 0) {
      context.setFillColor(tintColor().value_or(Color::fromRgb(0x007aff)));
      context.fillRect(caret);
    }
  }
}

void TextField::setAttributedPlaceholder(const AttributedString& p) {
  placeholder_ = p.string();
  // Without runs this also clears a colour set by an earlier call.
  placeholderColor_ = p.runs().empty() ? std::nullopt : p.runs().front().attributes.foregroundColor;
  setNeedsDisplay();
}

void TextField::describeProperties(std::string& out) const {
  Control::describeProperties(out);
  // Uses the displayed form, so a secure field's description carries bullets instead of its text.
  out += " text=\"" + displayText() + "\"";
  if (placeholder_) out += " placeholder=\"" + *placeholder_ + "\"";
  if (isEditing()) out += " editing";
}

}  // namespace ui
