/*
 * Shows and edits multi-line text. Typing and deleting both end in replaceRange, which checks the
 * range, mends and cuts the new text, asks the delegate, stores the result and then announces it;
 * the setters called by the program skip those steps. Sizing, scrolling, the caret and drawing
 * each build a fresh layout spec from the view's state, and must use the same text width to agree
 * on line breaks. The selection is a byte range in the current text, and is reset whenever the
 * text is replaced.
 */
#include "platform/ui/TextView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace ui {

namespace {
// UTF-8 continuation bytes have 10 as their top two bits: 0xa9 & 0xc0 is 0x80.
bool textViewIsContinuationByte(unsigned char c) { return (c & 0xc0) == 0x80; }
// Moves a position inside a character back to its start. In "aé" (61 c3 a9) position 2 becomes 1,
// while 3, the end, stays.
size_t textViewBoundaryAtOrBefore(const std::string& s, size_t p) {
  p = std::min(p, s.size());
  while (p > 0 && p < s.size() && textViewIsContinuationByte(static_cast<unsigned char>(s[p]))) --p;
  return p;
}

// The length of a valid UTF-8 sequence starting at s[i], or 0 when the bytes there are not one.
size_t textViewSequenceLength(const std::string& s, size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  // Lead bytes 0xc0 and 0xc1 could only begin overlong forms, and those above 0xf4 lie past the
  // last code point, so they count as invalid here.
  size_t n = c < 0x80 ? 1 : (c >= 0xc2 && c <= 0xdf) ? 2 : (c >= 0xe0 && c <= 0xef) ? 3 : (c >= 0xf0 && c <= 0xf4) ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if (!textViewIsContinuationByte(static_cast<unsigned char>(s[i + k]))) return 0;
  // The second byte narrows what some leads allow. At the end of the string the lead stands in for
  // it, which avoids reading past the end; only lengths 3 and 4 use the value.
  const unsigned char d = static_cast<unsigned char>(s[i + 1 < s.size() ? i + 1 : i]);
  if (n == 3 && ((c == 0xe0 && d < 0xa0) || (c == 0xed && d >= 0xa0))) return 0;  // overlong, surrogate
  if (n == 4 && ((c == 0xf0 && d < 0x90) || (c == 0xf4 && d >= 0x90))) return 0;  // overlong, past U+10FFFF
  return n;
}

// The text as valid UTF-8, each byte that starts no valid sequence replaced by U+FFFD, and at most limit
// characters long (0: no limit).
std::string textViewMended(const std::string& s, size_t limit) {
  std::string out;
  out.reserve(s.size());
  size_t characters = 0;
  // Each pass adds one character, and a replaced byte counts towards the limit like any other.
  for (size_t i = 0; i < s.size() && (limit == 0 || characters < limit); ++characters) {
    size_t n = textViewSequenceLength(s, i);
    if (n == 0) {
      out += "\xef\xbf\xbd";
      // Skips just the bad byte, so what follows gets its own chance: c3 41 becomes U+FFFD and
      // then "A".
      ++i;
    } else {
      out.append(s, i, n);
      i += n;
    }
  }
  return out;
}

// Counts the bytes that start a character, so "aé" is 2. The result is exact for valid UTF-8.
size_t textViewCharacterCount(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += !textViewIsContinuationByte(c);
  return n;
}
}  // namespace

TextView::TextView() : TextView(Rect{0, 0, 0, 0}) {}
TextView::TextView(const Rect& frame) : View(frame) { setBackgroundColor(Color::whiteColor()); }

// The attributed text wins while there is one.
const std::string& TextView::text() const { return attributed_ ? attributed_->string() : text_; }

// Neither the delegate nor the length limit is consulted, and no notification is posted.
void TextView::setText(const std::string& text) {
  text_ = text;
  attributed_.reset();
  selection_ = Range{text_.size(), 0};
  setNeedsDisplay();
}

// Passing nullopt empties the view; it does not bring back an earlier plain text.
void TextView::setAttributedText(const std::optional<AttributedString>& text) {
  attributed_ = text;
  text_ = text ? text->string() : std::string();
  selection_ = Range{text_.size(), 0};
  setNeedsDisplay();
}

std::shared_ptr<Font> TextView::font() const { return font_ ? font_ : Font::systemFontOfSize(12); }

void TextView::setEditable(bool v) {
  // Cleared first, so a delegate called while resigning already sees a read-only view.
  editable_ = v;
  if (!v && isFirstResponder()) resignFirstResponder();
}

void TextView::setSelectedRange(Range r) {
  const std::string& t = text();
  size_t start = textViewBoundaryAtOrBefore(t, r.location);
  // The end is held between start and the text's size before it is aligned. In "aé" a range at 2
  // of length 1 becomes start 1, length 2; a range past the end becomes an empty one at the end.
  size_t end = textViewBoundaryAtOrBefore(t, std::max(start, std::min(r.end(), t.size())));
  selection_ = Range{start, end - start};
}

// Returns whether the text changed. The selection and text are updated before anyone is told, so
// handlers see the finished state.
bool TextView::replaceRange(Range range, const std::string& given) {
  if (!editable_ || range.end() > text().size()) return false;
  // Pasted text may be anything: it enters as valid UTF-8, cut to the room the limit leaves.
  size_t room = 0;  // 0: no limit
  // Deleting is exempt, so text set by the program beyond the limit can still be shortened.
  if (maximumLength_ > 0 && !given.empty()) {
    const std::string& t = text();
    // Characters that survive the edit: with a limit of 10, a full text and 3 characters selected,
    // 7 are kept and 3 may come in.
    size_t kept = textViewCharacterCount(t) - textViewCharacterCount(t.substr(range.location, range.length));
    // Must return here, because a room of 0 would mean no limit to textViewMended.
    if (kept >= maximumLength_) return false;
    room = maximumLength_ - kept;
  }
  const std::string replacement = textViewMended(given, room);
  if (auto d = delegate(); d && !d->textViewShouldChangeTextInRangeReplacementText(*this, range, replacement))
    return false;
  // Checked again because the delegate gets the view itself and may have shortened the text.
  if (range.end() > text().size()) return false;
  // Typing into attributed text keeps it plain from then on, in the view's font and colour.
  std::string next = text();
  next.replace(range.location, range.length, replacement);
  text_ = std::move(next);
  attributed_.reset();
  selection_ = Range{range.location + replacement.size(), 0};
  setNeedsDisplay();
  if (auto d = delegate()) d->textViewDidChange(*this);
  // shared_from_this needs the view to be owned by a shared_ptr.
  platform::NotificationCenter::defaultCenter()->post(kTextViewTextDidChangeNotification,
                                                      std::static_pointer_cast<View>(shared_from_this()));
  return true;
}

void TextView::insertText(const std::string& text) { replaceRange(selection_, text); }

void TextView::deleteBackward() {
  Range r = selection_;
  if (r.length == 0) {
    // Besides having nothing to delete, location - 1 would wrap round at 0.
    if (r.location == 0) return;
    // Removes a whole code point: with the caret at 3 in "aé", position 2 moves back to 1 and both
    // bytes go.
    size_t start = textViewBoundaryAtOrBefore(text(), r.location - 1);
    r = Range{start, r.location - start};
  }
  replaceRange(r, "");
}

bool TextView::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!window() || !canBecomeFirstResponder()) return false;
  // The delegate can refuse before anything has changed; the keyboard appears only once the base
  // class has accepted.
  if (auto d = delegate(); d && !d->textViewShouldBeginEditing(*this)) return false;
  if (!View::becomeFirstResponder()) return false;
  // Editing starts with the caret at the end, whatever was selected before.
  selection_ = Range{text().size(), 0};
  Keyboard::showForResponder(*this, nullptr);
  if (auto d = delegate()) d->textViewDidBeginEditing(*this);
  return true;
}

bool TextView::resignFirstResponder() {
  if (!isFirstResponder()) return View::resignFirstResponder();
  if (auto d = delegate(); d && !d->textViewShouldEndEditing(*this)) return false;
  // Taken before resigning, so the keyboard is hidden in the window where editing took place.
  auto w = window();
  if (!View::resignFirstResponder()) return false;
  // While first responder status is being handed over, the keyboard is left up.
  if (w && !isHandingOverFirstResponder()) Keyboard::hideInWindow(*w);
  if (auto d = delegate()) d->textViewDidEndEditing(*this);
  return true;
}

void TextView::touchesEndedWithEvent(const TouchList& touches, const Event* event) {
  // Only a lift inside the view counts as a tap; a finger that slid off does not start editing.
  if (editable_ && !touches.empty() && pointInside(touches.front()->locationInView(this), event)) {
    if (isFirstResponder()) Keyboard::responderTapped(*this, nullptr);
    else becomeFirstResponder();
  }
  View::touchesEndedWithEvent(touches, event);
}

TextLayoutSpec TextView::spec(double width) const {
  TextLayoutSpec s;
  s.text = attributed_ ? *attributed_ : AttributedString(text_);
  s.font = font();
  s.color = textColor_;
  s.alignment = alignment_;
  // Replaces the spec's defaults of a single truncated line with wrapping and no line limit.
  s.lineBreakMode = LineBreakMode::WordWrap;
  s.numberOfLines = 0;
  s.width = width;
  return s;
}

Size TextView::sizeThatFits(Size size) const {
  // The 10 is the padding textRect takes off, 5 on each side; the two must match or the measured
  // height belongs to other line breaks. Without side insets, 320 gives 310.
  double width = size.width - inset_.left - inset_.right - 10;
  Size m = measureText(spec(width));
  return {size.width, m.height + inset_.top + inset_.bottom};
}

// Text starts at the top, 5 points in from the sides, as the platform's text container pads it.
static Rect textRect(const Rect& bounds, const EdgeInsets& inset) {
  Rect r = bounds.insetBy(inset);
  return Rect{r.x() + 5, r.y(), std::max(0.0, r.width() - 10), r.height()};
}

double TextView::textScrollOffset() const {
  if (!isFirstResponder()) return 0;
  Rect r = textRect(bounds(), inset_);
  // The ui:: is required, since the member of the same name would hide the free function.
  Rect c = ui::caretRect(spec(r.width()), selection_.location);
  // A caret at y 180 and 20 high in a box of 150 gives 50, just enough to bring its bottom to the
  // box's edge.
  return std::max(0.0, c.y() + c.height() - r.height());
}

Rect TextView::caretRect() const {
  Rect r = textRect(bounds(), inset_);
  // Laid out as the text is drawn, so that a soft-wrapped line puts the caret where its text ends.
  Rect c = ui::caretRect(spec(r.width()), selection_.location);
  // Subtracts the same offset as textScrollOffset, so the caret moves with the text drawn under
  // it.
  double y = c.y() - std::max(0.0, c.y() + c.height() - r.height());
  // Leaves room for the caret's 2 points: in a width of 200, x = 200 becomes 198.
  return Rect{r.x() + std::min(c.x(), std::max(0.0, r.width() - 2)), r.y() + y, 2, c.height()};
}

void TextView::drawRect(const Rect&, GraphicsContext& context) {
  Rect r = textRect(bounds(), inset_);
  TextLayoutSpec s = spec(r.width());
  if (!s.text.string().empty()) {
    // Only the box is drawn into: a long text neither runs over what lies below nor costs more than a box.
    double offset = textScrollOffset();
    context.saveGState();
    // Needed because drawText clips to the height of the text, not to the box it is given.
    context.clipToRect(r);
    drawText(s, context, Rect{r.x(), r.y() - offset, r.width(), r.height() + offset});
    context.restoreGState();
  }
  // Outside the test for empty text, so an empty view being edited still shows its caret.
  if (isFirstResponder() && selection_.length == 0) {
    context.setFillColor(tintColor().value_or(Color::fromRgb(0x007aff)));
    context.fillRect(caretRect());
  }
}

void TextView::describeProperties(std::string& out) const {
  out += " text=\"" + text() + "\"";
  if (editable_) out += " editable";
}

}  // namespace ui
