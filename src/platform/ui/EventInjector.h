#pragma once
// Synthetic input for tests and scripts: taps, drags, keys and typing, delivered through the window like real
// touches and key presses (the hit test decides who gets a touch; the window routes a key). With the manual clock, a drag given a duration advances the clock
// between its moves so that velocities and timers see time pass.

#include "platform/ui/Event.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/KeyPress.h"

#include <memory>
#include <string>

namespace ui {

class View;
class Window;

class EventInjector {
 public:
  // A null window means the application's key window at each call.
  explicit EventInjector(std::shared_ptr<Window> window = nullptr) : window_(std::move(window)) {}

  // Points are in window coordinates.
  void touchDown(Point p);
  void touchMove(Point p);
  void touchUp(Point p);
  void touchCancel();
  void tap(Point p);
  // Taps the centre of the view's visible part; false when the view is not in a window.
  bool tapView(const std::shared_ptr<View>& view);
  void drag(Point from, Point to, int steps = 8, double duration = 0);
  // Presses and releases the key in the window (Window::sendKeyPress); false when nothing took it.
  bool pressKey(KeyPress key);
  // Types the text one key at a time into the window's first responder ('\b' is delete, '\n' return) when
  // it takes text; false otherwise (then no key is sent).
  bool typeText(const std::string& text);

 private:
  std::shared_ptr<Window> target() const;
  void send(TouchPhase phase, Point p);
  std::shared_ptr<Window> window_;
  std::shared_ptr<Touch> touch_;
};

}  // namespace ui
