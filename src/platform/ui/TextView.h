#pragma once
// A multi-line text: read-only (explanations) or editable (a message being written). Editable, a tap makes it
// first responder and typed text goes to it, as for a text field; a typed "\n" is a new line. Every change by
// the viewer is first offered to the delegate; positions and ranges count bytes of the UTF-8 text.
// Typed or pasted text is kept valid UTF-8 (a stray byte becomes U+FFFD) and within maximumLength characters.
// Only what the box shows is drawn: a text taller than the box is cut at its edge, and while editing the box
// shows the caret's line.

#include "platform/ui/AttributedString.h"
#include "platform/ui/Event.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {

class Font;
class TextView;

inline constexpr const char* kTextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";

class TextViewDelegate {
 public:
  virtual ~TextViewDelegate() = default;
  virtual bool textViewShouldBeginEditing(TextView&) { return true; }
  virtual void textViewDidBeginEditing(TextView&) {}
  virtual bool textViewShouldEndEditing(TextView&) { return true; }
  virtual void textViewDidEndEditing(TextView&) {}
  virtual bool textViewShouldChangeTextInRangeReplacementText(TextView&, Range, const std::string&) { return true; }
  virtual void textViewDidChange(TextView&) {}
};

class TextView : public View, public TextInput {
 public:
  TextView();
  explicit TextView(const Rect& frame);
  std::string className() const override { return "TextView"; }

  const std::string& text() const;
  // Plain text in the view's font and colour; the caret goes to the end.
  void setText(const std::string& text);
  const std::optional<AttributedString>& attributedText() const { return attributed_; }
  void setAttributedText(const std::optional<AttributedString>& text);
  std::shared_ptr<Font> font() const;
  void setFont(std::shared_ptr<Font> font) { font_ = std::move(font); setNeedsDisplay(); }
  const Color& textColor() const { return textColor_; }
  void setTextColor(const Color& c) { textColor_ = c; setNeedsDisplay(); }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a) { alignment_ = a; setNeedsDisplay(); }
  bool isEditable() const { return editable_; }
  void setEditable(bool v);
  bool isSelectable() const { return selectable_; }
  void setSelectable(bool v) { selectable_ = v; }
  EdgeInsets textContainerInset() const { return inset_; }
  void setTextContainerInset(EdgeInsets i) { inset_ = i; setNeedsDisplay(); }
  std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<TextViewDelegate> d) { delegate_ = std::move(d); }
  // The most characters (code points) the viewer can type or paste; 0: no limit. Pasted text is cut to fit.
  size_t maximumLength() const { return maximumLength_; }
  void setMaximumLength(size_t characters) { maximumLength_ = characters; }
  Range selectedRange() const { return selection_; }
  void setSelectedRange(Range r);

  void insertText(const std::string& text) override;
  void deleteBackward() override;
  bool canBecomeFirstResponder() const override { return editable_; }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;

  void touchesEndedWithEvent(const TouchList& touches, const Event* event) override;
  Size sizeThatFits(Size size) const override;
  void drawRect(const Rect& rect, GraphicsContext& context) override;
  // Where the caret is drawn while editing with nothing selected, in the view's own coordinates.
  Rect caretRect() const;
  // How far the text is moved up so that the caret's line shows (0 unless editing a text taller than the box).
  double textScrollOffset() const;

 protected:
  void describeProperties(std::string& out) const override;

 private:
  bool replaceRange(Range range, const std::string& replacement);
  struct TextLayoutSpec spec(double width) const;

  std::string text_;
  std::optional<AttributedString> attributed_;
  std::shared_ptr<Font> font_;
  Color textColor_ = Color::blackColor();
  TextAlignment alignment_ = TextAlignment::Natural;
  bool editable_ = true;
  bool selectable_ = true;
  EdgeInsets inset_{8, 0, 8, 0};
  std::weak_ptr<TextViewDelegate> delegate_;
  Range selection_;
  size_t maximumLength_ = 0;
};

}  // namespace ui
