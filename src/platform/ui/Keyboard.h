#pragma once
// The software keyboard: a panel along the bottom of the window that comes up when a view that takes text
// becomes first responder and goes down when it resigns. A responder with an input view (a date picker) shows
// that view in the panel in place of the keys.
//
// Screens keep their fields above it through the notifications: "UIKeyboardWillShowNotification" and
// "UIKeyboardDidShowNotification" when it comes up (or changes its input view), "UIKeyboardWillHideNotification"
// and "UIKeyboardDidHideNotification" when it goes, all with the window as sender. The user info holds the
// frames before and after ("UIKeyboardFrameBeginUserInfoKey", "UIKeyboardFrameEndUserInfoKey", window
// coordinates as {"x", "y", "width", "height"}; read them with rectFromValue) and the animation's duration
// ("UIKeyboardAnimationDurationUserInfoKey"). The will and did notifications are posted together: the panel's
// frame is final at once.

#include "platform/foundation/Value.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/KeyPress.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <vector>

namespace ui {

class Window;

inline constexpr const char* kKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* kKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* kKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
inline constexpr const char* kKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr const char* kKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr const char* kKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";

// The key sets the panel shows, as a phone's keyboard has them: letters (shift gives one capital), digits with
// the common punctuation, and the remaining symbols.
enum class KeyboardLayer { Letters, Capitals, Digits, Symbols };

// One key of the panel: where it lies (the panel's coordinates), what it shows and what a tap on it does: send
// its press, or (layer keys) show another layer.
struct KeyboardKey {
  Rect frame;
  std::string title;
  KeyPress press;
  std::optional<KeyboardLayer> showsLayer;
};

// The panel in the window: the keys, or the responder's input view filling it. A tap on a key (down and up on
// the same key) sends its press through the window to the first responder, as EventInjector::pressKey does.
// Its letters are drawn, not views, so that scripts' texts never find a key.
class KeyboardView : public View {
 public:
  using View::View;
  std::string className() const override { return "KeyboardView"; }
  std::shared_ptr<View> inputView() const { return inputView_; }
  void setInputView(std::shared_ptr<View> view);
  void layoutSubviews() override;
  void drawRect(const Rect& rect, GraphicsContext& context) override;

  // The keys of the current layer for the panel's bounds: three rows (the third between a layer key, "shift" on
  // the letters, and delete), then the key to the other layers ("123" or "ABC"), space and return. None while an
  // input view fills the panel.
  std::vector<KeyboardKey> keys() const;
  KeyboardLayer layer() const { return layer_; }
  void setLayer(KeyboardLayer layer);
  // The key under a point of the panel, or null.
  std::optional<KeyboardKey> keyAtPoint(Point p) const;

  void touchesBeganWithEvent(const TouchList& touches, const Event* event) override;
  void touchesMovedWithEvent(const TouchList& touches, const Event* event) override {}
  void touchesEndedWithEvent(const TouchList& touches, const Event* event) override;
  void touchesCancelledWithEvent(const TouchList& touches, const Event* event) override { pressed_.reset(); }

 private:
  std::shared_ptr<View> inputView_;
  std::optional<KeyboardKey> pressed_;
  KeyboardLayer layer_ = KeyboardLayer::Letters;
};

class Keyboard {
 public:
  static constexpr double kAnimationDuration = 0.25;

  // Brings the panel up in the responder's window (or swaps its input view when it is up) and posts the show
  // notifications. Nothing happens for a responder outside a window.
  static void showForResponder(View& responder, std::shared_ptr<View> inputView);
  // Takes the panel down and posts the hide notifications; nothing when it is not up.
  static void hideInWindow(Window& window);
  // A key of the desktop's own keyboard typed into the window's text: the panel goes down and stays down for
  // the fields that follow, as a device with a keyboard attached keeps its on-screen one away (an input view,
  // a date picker, still comes up).
  static void physicalKeyTyped(Window& window);
  // A tap on the responder that is already editing while the panel is down asks for the panel again.
  static void responderTapped(View& responder, std::shared_ptr<View> inputView);
  // Whether the desktop's keyboard has been typing (the panel stays down); tests reset it.
  static bool isPhysicalKeyboardInUse();
  static void setPhysicalKeyboardInUse(bool inUse);
  // The panel when it is up in the window, else null.
  static std::shared_ptr<KeyboardView> keyboardViewInWindow(const Window& window);
  // The height of the keys for the device and the orientation, or of the input view (its height, else the
  // keys' height).
  static double heightForInputView(const View* inputView);

  static platform::Value valueFromRect(const Rect& rect);
  // nullopt unless the value is an object with the four numbers.
  static std::optional<Rect> rectFromValue(const platform::Value* value);
};

}  // namespace ui
