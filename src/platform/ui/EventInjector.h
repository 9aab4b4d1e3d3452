#pragma once
// Synthetic input for tests and scripts: taps, drags and typing, delivered through the window like real touches
// (the hit test decides who gets them). With the manual clock, a drag given a duration advances the clock
// between its moves so that velocities and timers see time pass.

#include "platform/ui/Event.h"
#include "platform/ui/Geometry.h"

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
  // Sends the text to the key window's first responder when it takes text; false otherwise.
  bool typeText(const std::string& text);

 private:
  std::shared_ptr<Window> target() const;
  void send(TouchPhase phase, Point p);
  std::shared_ptr<Window> window_;
  std::shared_ptr<Touch> touch_;
};

}  // namespace ui
