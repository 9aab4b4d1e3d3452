#include "platform/ui/EventInjector.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace ui {

std::shared_ptr<Window> EventInjector::target() const {
  return window_ ? window_ : Application::sharedApplication()->keyWindow();
}

void EventInjector::send(TouchPhase phase, Point p) {
  auto w = target();
  if (!w) return;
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
  for (int i = 1; i <= steps; ++i) {
    if (duration > 0 && loop.usesManualClock()) loop.manualClock().advance(duration / steps);
    double t = double(i) / steps;
    touchMove({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
  }
  if (tracking) loop.leaveMode();
  touchUp(to);
}

bool EventInjector::typeText(const std::string& text) {
  auto w = target();
  if (!w) return false;
  auto r = w->firstResponder();
  auto* input = dynamic_cast<TextInput*>(r.get());
  if (!input) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\b')
      input->deleteBackward();
    else {
      // Whole UTF-8 sequences at a time.
      size_t n = 1;
      unsigned char c = static_cast<unsigned char>(text[i]);
      if (c >= 0xf0) n = 4; else if (c >= 0xe0) n = 3; else if (c >= 0xc0) n = 2;
      input->insertText(text.substr(i, n));
      i += n - 1;
    }
  }
  return true;
}

}  // namespace ui
