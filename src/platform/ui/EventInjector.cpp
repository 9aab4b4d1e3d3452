/*
 * Turns scripted input into touches and key presses handed to a window. Touch calls all end in
 * send, which keeps one Touch object until it ends or is cancelled, so the window follows a single
 * finger. Typed text goes through pressKey, a press and a release per character.
 */
#include "platform/ui/EventInjector.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace ui {

std::shared_ptr<Window> EventInjector::target() const {
  return window_ ? window_ : Application::sharedApplication()->keyWindow();
}

void EventInjector::send(TouchPhase phase, Point p) {
  auto w = target();
  if (!w) return;
  // A move or an end with no touch in progress also makes a new Touch, but keeps its own phase.
  // Its previous location then equals p.
  if (phase == TouchPhase::Began || !touch_) {
    touch_ = std::make_shared<Touch>();
    touch_->location_ = p;
    touch_->window_ = w;
  }
  touch_->previousLocation_ = touch_->location_;
  touch_->location_ = p;
  touch_->phase_ = phase;
  touch_->timestamp_ = platform::RunLoop::main().now();
  Event e;
  e.timestamp_ = touch_->timestamp_;
  e.touches_ = {touch_};
  w->sendEvent(e);
  if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) touch_.reset();
}

void EventInjector::touchDown(Point p) { send(TouchPhase::Began, p); }
void EventInjector::touchMove(Point p) { send(TouchPhase::Moved, p); }
void EventInjector::touchUp(Point p) { send(TouchPhase::Ended, p); }
void EventInjector::touchCancel() {
  if (touch_) send(TouchPhase::Cancelled, touch_->location_);
}

void EventInjector::tap(Point p) {
  touchDown(p);
  touchUp(p);
}

bool EventInjector::tapView(const std::shared_ptr<View>& view) {
  if (!view || !view->window()) return false;
  // Pending layout runs first, as the tap point is worked out from the view's position.
  if (auto w = view->window(); w) w->layoutIfNeeded();
  Rect r = view->convertRectToView(view->bounds(), nullptr);
  Rect visible = r.intersection(view->window()->bounds());
  tap(visible.isNull() ? r.center() : visible.center());
  return true;
}

void EventInjector::drag(Point from, Point to, int steps, double duration) {
  auto& loop = platform::RunLoop::main();
  steps = steps < 1 ? 1 : steps;
  bool tracking = false;
  touchDown(from);
  loop.enterMode(platform::RunLoopMode::Tracking);
  tracking = true;
  // With 4 steps from x 0 to 80 the moves land at 20, 40, 60 and 80. The last one is already at
  // the end point, so touchUp adds no movement.
  for (int i = 1; i <= steps; ++i) {
    if (duration > 0 && loop.usesManualClock()) loop.manualClock().advance(duration / steps);
    double t = double(i) / steps;
    touchMove({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
  }
  if (tracking) loop.leaveMode();
  touchUp(to);
}

bool EventInjector::pressKey(KeyPress key) {
  auto w = target();
  if (!w) return false;
  key.timestamp = platform::RunLoop::main().now();
  key.phase = KeyPhase::Down;
  // Only the answer to the press is returned; the release follows whether or not the press was
  // taken.
  bool taken = w->sendKeyPress(key);
  key.phase = KeyPhase::Up;
  w->sendKeyPress(key);
  return taken;
}

bool EventInjector::typeText(const std::string& text) {
  auto w = target();
  if (!w || !dynamic_cast<TextInput*>(w->firstResponder().get())) return false;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '\b' || text[i] == '\n') {
      pressKey(KeyPress::key(text[i] == '\b' ? KeyCode::DeleteBackward : KeyCode::Return));
      ++i;
      continue;
    }
    // Whole UTF-8 sequences at a time.
    size_t n = std::min(utf8SequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
    // A sequence cut short by the end of the text is sent as the bytes that remain.
    pressKey(KeyPress::character(text.substr(i, n)));
    i += n;
  }
  return true;
}

}  // namespace ui
