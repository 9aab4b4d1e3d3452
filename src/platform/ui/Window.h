#pragma once
// The root of a view tree shown on a screen. It owns its root view controller, runs the layout pass at the end
// of the run-loop turn in which something asked for it, and is what the renderer draws.

#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace ui {

class ViewController;
class Screen;
class Event;
class Touch;
class GestureRecognizer;
struct KeyPress;

class Window : public View {
 public:
  Window();
  explicit Window(const Rect& frame);
  ~Window() override;
  static std::shared_ptr<Window> initWithFrame(const Rect& frame) { return std::make_shared<Window>(frame); }
  std::string className() const override { return "Window"; }

  // The root controller's view fills the window. Setting a new one removes the previous view.
  std::shared_ptr<ViewController> rootViewController() const { return rootViewController_; }
  void setRootViewController(std::shared_ptr<ViewController> controller);

  // Shows the window and makes it the application's key window; the root controller appears.
  void makeKeyAndVisible();
  void makeKeyWindow();
  bool isKeyWindow() const;

  // The front-most controller: the root, then down through what is presented, a navigation controller's
  // visible controller and a tab controller's selected one.
  std::shared_ptr<ViewController> visibleViewController() const;

  // Posts one layout pass for the run loop (coalesced).
  void scheduleLayoutPass();

  // Follows the screen's bounds (rotation).
  void setFrame(const Rect& frame) override;

  // Delivers one touch event (made by EventInjector): at Began the hit test picks the view; the gesture
  // recognisers of that view and its ancestors see the touch first, then the view (unless a recogniser that
  // cancels touches has recognised: the view then gets touchesCancelled). Dropped while the application
  // ignores interaction events.
  void sendEvent(const Event& event);

  // Delivers one key press or release (made by EventInjector or the software keyboard). The device's own
  // buttons (the volume keys) go to the application, which does with them what the system does; keyboard
  // keys go to the first responder when it takes text (a TextInput): on the press, a character key inserts
  // its text, delete deletes backwards and return inserts "\n" (a text field's return key); releases change
  // nothing. Returns whether something took the key.
  bool sendKeyPress(const KeyPress& press);

  // The view that receives typed text (a TextInput); weak: the tree owns it.
  std::shared_ptr<View> firstResponder() const { return firstResponder_.lock(); }
  void setFirstResponder(const std::shared_ptr<View>& v) { firstResponder_ = v; }

 private:
  struct TouchSession {
    std::shared_ptr<Touch> touch;
    std::shared_ptr<View> view;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
    bool viewCancelled = false;
    bool ignored = false;
  };
  void collectRecognizers(TouchSession& s);
  void resolveConflicts(TouchSession& s, const Event& event);

  std::shared_ptr<ViewController> rootViewController_;
  bool layoutPosted_ = false;
  std::weak_ptr<View> firstResponder_;
  std::unique_ptr<TouchSession> session_;
};

}  // namespace ui
