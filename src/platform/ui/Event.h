#pragma once
// Touches and the events that carry them. Events are made by the event injector (tests and scripts) and
// delivered by the window: to the gesture recognisers of the hit view and its ancestors first, then to the view.

#include "platform/ui/Geometry.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {

class View;
class Window;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

class Touch {
 public:
  TouchPhase phase() const { return phase_; }
  double timestamp() const { return timestamp_; }
  unsigned long tapCount() const { return tapCount_; }
  std::shared_ptr<View> view() const { return view_.lock(); }
  std::shared_ptr<Window> window() const { return window_.lock(); }
  // A null view means the window's coordinates.
  Point locationInView(const View* view) const;
  Point previousLocationInView(const View* view) const;

 private:
  friend class Window;
  friend class EventInjector;
  TouchPhase phase_ = TouchPhase::Began;
  double timestamp_ = 0;
  unsigned long tapCount_ = 1;
  std::weak_ptr<View> view_;
  std::weak_ptr<Window> window_;
  Point location_;          // window coordinates
  Point previousLocation_;  // window coordinates
};

enum class EventType { Touches, Presses, Motion, RemoteControl };

class Event {
 public:
  EventType type() const { return type_; }
  double timestamp() const { return timestamp_; }
  const std::vector<std::shared_ptr<Touch>>& allTouches() const { return touches_; }

 private:
  friend class Window;
  friend class EventInjector;
  EventType type_ = EventType::Touches;
  double timestamp_ = 0;
  std::vector<std::shared_ptr<Touch>> touches_;
};

}  // namespace ui

namespace ui {

// Views that take typed text (text fields) implement this; EventInjector::typeText sends to the key window's
// first responder.
class TextInput {
 public:
  virtual ~TextInput() = default;
  virtual void insertText(const std::string& text) = 0;
  virtual void deleteBackward() = 0;
};

}  // namespace ui
