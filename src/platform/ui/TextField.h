#pragma once
// A one-line editable text: typed text (EventInjector::typeText, the script's `type` step) goes to it while it
// is the window's first responder. A tap makes it first responder, which brings the keyboard (or its input
// view) up; resigning takes it down.
//
// Positions and ranges count bytes of the UTF-8 text and always fall on character boundaries. Every change
// of the text by the viewer (typing, deleting, pasting) is first offered to the delegate's
// textFieldShouldChangeCharactersInRangeReplacementString; a refused change leaves text and selection as
// they were. A typed "\n" is the return key: it goes to textFieldShouldReturn and is never inserted.
// Secure entry draws one bullet per character, and copying or cutting from it is not offered.

#include "platform/ui/AttributedString.h"
#include "platform/ui/Control.h"
#include "platform/ui/Event.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class Font;
class TextField;

// A stretch of text: `location` and `length` in bytes of the UTF-8 text.
struct Range {
  size_t location = 0;
  size_t length = 0;
  size_t end() const { return location + length; }
  bool operator==(const Range&) const = default;
};

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };
enum class KeyboardType { Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, EmailAddress };

// Control events of text fields, beside those of Control.
inline constexpr unsigned long ControlEventEditingDidBegin = 1 << 16;
inline constexpr unsigned long ControlEventEditingChanged = 1 << 17;
inline constexpr unsigned long ControlEventEditingDidEnd = 1 << 18;
inline constexpr unsigned long ControlEventEditingDidEndOnExit = 1 << 19;

inline constexpr const char* kTextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";

// Edit menu actions, as canPerformActionWithSender names them.
inline constexpr const char* kActionCut = "cut:";
inline constexpr const char* kActionCopy = "copy:";
inline constexpr const char* kActionPaste = "paste:";
inline constexpr const char* kActionSelect = "select:";
inline constexpr const char* kActionSelectAll = "selectAll:";

// Every method is optional: the defaults allow everything and do nothing.
class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
  virtual void textFieldDidBeginEditing(TextField&) {}
  virtual bool textFieldShouldEndEditing(TextField&) { return true; }
  virtual void textFieldDidEndEditing(TextField&) {}
  virtual bool textFieldShouldChangeCharactersInRangeReplacementString(TextField&, Range, const std::string&) {
    return true;
  }
  virtual bool textFieldShouldClear(TextField&) { return true; }
  virtual bool textFieldShouldReturn(TextField&) { return true; }
};

class TextField : public Control, public TextInput {
 public:
  TextField();
  explicit TextField(const Rect& frame);
  std::string className() const override { return "TextField"; }

  const std::string& text() const { return text_; }
  // Sets the text as the program does: no delegate question; the caret goes to the end.
  void setText(const std::string& text);
  const std::optional<std::string>& placeholder() const { return placeholder_; }
  void setPlaceholder(std::optional<std::string> p) { placeholder_ = std::move(p); setNeedsDisplay(); }
  // A placeholder with its own look: its text, drawn in the foreground colour of its first run (the default
  // placeholder grey without one).
  void setAttributedPlaceholder(const AttributedString& p);
  std::optional<Color> placeholderColor() const { return placeholderColor_; }
  std::shared_ptr<Font> font() const;
  void setFont(std::shared_ptr<Font> font) { font_ = std::move(font); setNeedsDisplay(); }
  const Color& textColor() const { return textColor_; }
  void setTextColor(const Color& c) { textColor_ = c; setNeedsDisplay(); }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a) { alignment_ = a; setNeedsDisplay(); }
  TextBorderStyle borderStyle() const { return borderStyle_; }
  void setBorderStyle(TextBorderStyle s) { borderStyle_ = s; setNeedsDisplay(); }
  bool isSecureTextEntry() const { return secure_; }
  void setSecureTextEntry(bool v) { secure_ = v; setNeedsDisplay(); }
  ReturnKeyType returnKeyType() const { return returnKeyType_; }
  void setReturnKeyType(ReturnKeyType t) { returnKeyType_ = t; }
  KeyboardType keyboardType() const { return keyboardType_; }
  void setKeyboardType(KeyboardType t) { keyboardType_ = t; }

  std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<TextFieldDelegate> d) { delegate_ = std::move(d); }
  // Shown in the keyboard's place while this field is first responder (a picker); null: the keys.
  std::shared_ptr<View> inputView() const { return inputView_; }
  void setInputView(std::shared_ptr<View> v);

  // The selection; an empty range is the caret.
  Range selectedRange() const { return selection_; }
  void setSelectedRange(Range r);
  bool isEditing() const { return isFirstResponder(); }

  // What is drawn: the text, or one bullet per character under secure entry.
  std::string displayText() const;

  // Rectangles in the field's coordinates: where the text sits, where it sits while editing, where the
  // placeholder sits, and the caret before a byte position (a zero rectangle draws no caret).
  virtual Rect textRectForBounds(const Rect& bounds) const;
  virtual Rect editingRectForBounds(const Rect& bounds) const;
  virtual Rect placeholderRectForBounds(const Rect& bounds) const { return textRectForBounds(bounds); }
  virtual Rect caretRectForPosition(size_t position) const;
  // Whether an edit-menu action (kActionCut...) is offered now.
  virtual bool canPerformActionWithSender(const std::string& action, const void* sender) const;
  // The actions a long press offers now, in menu order.
  std::vector<std::string> editMenuActions() const;

  // Edit-menu actions, done when offered: paste inserts the text over the selection (through the delegate).
  void paste(const std::string& text);
  std::optional<std::string> copySelection() const;
  void selectAll();

  // --- TextInput ---
  void insertText(const std::string& text) override;
  void deleteBackward() override;

  // --- First responder ---
  bool canBecomeFirstResponder() const override { return isEnabled(); }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;

  void endTrackingWithTouchWithEvent(const Touch* touch, const Event* event) override;
  Size intrinsicContentSize() const override;
  void drawRect(const Rect& rect, GraphicsContext& context) override;

 protected:
  void describeProperties(std::string& out) const override;

 private:
  // Offers the change to the delegate and applies it; false when refused.
  bool replaceRange(Range range, const std::string& replacement);
  size_t previousBoundary(size_t position) const;
  double textWidthUpTo(size_t position) const;

  std::string text_;
  std::optional<std::string> placeholder_;
  std::optional<Color> placeholderColor_;
  std::shared_ptr<Font> font_;
  Color textColor_ = Color::blackColor();
  TextAlignment alignment_ = TextAlignment::Natural;
  TextBorderStyle borderStyle_ = TextBorderStyle::None;
  bool secure_ = false;
  ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
  KeyboardType keyboardType_ = KeyboardType::Default;
  std::weak_ptr<TextFieldDelegate> delegate_;
  std::shared_ptr<View> inputView_;
  Range selection_;
};

}  // namespace ui
