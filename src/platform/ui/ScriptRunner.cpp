/*
 * Runs the steps one at a time, driven by the main run loop. A step ends in passStep, which posts
 * the next one, or in fail, which records it and ends the run; a step that cannot be decided at
 * once leaves a timer that comes back to it. Waits, polls and drags share that single timer, so it
 * is stopped before the next step starts. Posted and timer callbacks hold the runner weakly, so a
 * shared_ptr must own it, and dropping it stops the script. A drag in progress also holds an open
 * touch and the loop's tracking mode, and both must be given back.
 */
#include "platform/ui/ScriptRunner.h"

#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ViewLookup.h"
#include "platform/ui/Window.h"

#include <sstream>

namespace ui {

namespace {

std::string number(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string point(Point p) { return "(" + number(p.x) + ", " + number(p.y) + ")"; }

bool defaultScreenshot(const std::shared_ptr<Window>& window, const std::string& path, std::string& reason) {
  if (!window) {
    reason = "there is no window to draw";
    return false;
  }
  // "out/x/a.png" makes "out/x". A plain "a.png" has no folder to make, and for "/a.png" the slash
  // at 0 would leave an empty folder name, so both skip this.
  auto slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0 && !platform::Paths::makeDirectories(path.substr(0, slash))) {
    reason = "cannot make the folder of " + path;
    return false;
  }
  auto bitmap = Renderer::snapshotWindow(*window);
  if (!bitmap || !Renderer::writePng(*bitmap, path)) {
    reason = "cannot write " + path;
    return false;
  }
  return true;
}

// What a tap on this view reaches: the control it belongs to (a button's title label taps the button).
std::shared_ptr<View> tapTarget(const std::shared_ptr<View>& view) {
  // The search starts at the view itself and the nearest control wins. Without a control above it,
  // the view is its own target.
  for (auto v = view; v; v = v->superview()) {
    if (dynamic_cast<Control*>(v.get())) return v;
  }
  return view;
}

}  // namespace

// window_ copies the parameter and input_ then moves it. Members are initialised in the order of
// their declaration, so declaring input_ before window_ would leave window_ null.
ScriptRunner::ScriptRunner(std::vector<ScriptStep> steps, ScriptHooks hooks, std::shared_ptr<Window> window)
    : steps_(std::move(steps)), hooks_(std::move(hooks)), window_(window), input_(std::move(window)) {}

ScriptRunner::~ScriptRunner() {
  stopTimer();
  // A drag cut short must not leave the loop in the tracking mode or a touch open in the window.
  if (dragging_) {
    input_.touchCancel();
    platform::RunLoop::main().leaveMode();
  }
}

void ScriptRunner::start(std::function<void(const ScriptResult&)> done) {
  // A runner runs once: a second call is ignored together with its callback.
  if (started_) return;
  started_ = true;
  done_ = std::move(done);
  // Posted even when there are no steps, so `done` is not called from inside start.
  post([](ScriptRunner& r) { r.runCurrentStep(); });
}

// Without a shared_ptr owner weak_from_this is empty and the action would be dropped silently.
// Actions still queued when the run finishes are dropped as well.
void ScriptRunner::post(std::function<void(ScriptRunner&)> action) {
  // Weak: a runner dropped by its owner stops at its next turn.
  platform::RunLoop::main().post([weak = weak_from_this(), action = std::move(action)] {
    if (auto self = weak.lock(); self && !self->finished_) action(*self);
  });
}

std::shared_ptr<Window> ScriptRunner::window() const {
  // Looked up at each call, since the key window can change between steps. The result can be null,
  // so steps test it before use.
  return window_ ? window_ : Application::sharedApplication()->keyWindow();
}

// The next step is posted, not called, so the loop turns between steps and a long script does not
// nest calls.
void ScriptRunner::passStep() {
  stopTimer();
  ++result_.stepsPassed;
  ++current_;
  post([](ScriptRunner& r) { r.runCurrentStep(); });
}

// Needs a current step: it reads steps_[current_], so it must not be called once the last step has
// passed.
void ScriptRunner::fail(const std::string& reason) {
  stopTimer();
  const ScriptStep& s = steps_[current_];
  result_.passed = false;
  result_.line = s.line;
  result_.step = s.source;
  result_.reason = reason;
  finish();
}

void ScriptRunner::finish() {
  stopTimer();
  // Set before the callback, so isFinished() is already true inside it. The callback is moved out
  // first, which keeps it from running twice and releases what it captured.
  finished_ = true;
  if (auto done = std::move(done_)) {
    done_ = nullptr;
    done(result_);
  }
}

void ScriptRunner::stopTimer() {
  // Invalidating is what stops the timer; resetting the pointer only gives up this reference.
  // Clearing the check frees its captures, such as the pictures held by wait-for-picture.
  if (timer_) timer_->invalidate();
  timer_.reset();
  check_ = nullptr;
}

void ScriptRunner::poll(Check check, double timeout, std::string timeoutReason) {
  // The first check is made at once, so a condition that already holds passes without a timer. The
  // deadline counts from this check.
  std::string reason;
  Outcome o = check(reason);
  if (o == Outcome::Pass) return passStep();
  if (o == Outcome::Fail) return fail(reason);
  check_ = std::move(check);
  deadline_ = platform::RunLoop::main().now() + timeout;
  timeoutReason_ = std::move(timeoutReason);
  timer_ = platform::Timer::scheduled(
      kPollInterval, true,
      [weak = weak_from_this()](platform::Timer&) {
        if (auto self = weak.lock(); self && !self->finished_) self->pollTick();
      },
      platform::RunLoopMode::Common);
}

void ScriptRunner::pollTick() {
  if (!check_) return;
  std::string reason;
  // Checked before the deadline, so a condition that comes true on the last poll still passes.
  Outcome o = check_(reason);
  if (o == Outcome::Pass) return passStep();
  if (o == Outcome::Fail) return fail(reason);
  // Times added up in steps of 0.05 s can land a rounding error short of the deadline; without the
  // small slack the time-out would come one poll late.
  if (platform::RunLoop::main().now() >= deadline_ - 1e-9) fail(timeoutReason_);
}

void ScriptRunner::runCurrentStep() {
  // An empty script gets here on its first turn and passes with 0 steps.
  if (current_ >= steps_.size()) {
    result_.passed = true;
    return finish();
  }
  const ScriptStep& s = steps_[current_];
  // Told once for each step that starts, also for one that then fails, and not again for each
  // poll.
  if (hooks_.stepWillRun) hooks_.stepWillRun(s);
  auto app = Application::sharedApplication();

  switch (s.command) {
    case ScriptCommand::WaitMainView: {
      if (!hooks_.mainViewState) return fail("this program does not tell when its main view is up");
      double timeout = s.timeout.value_or(kMainViewTimeout);
      return poll(
          [this](std::string& reason) {
            std::string message;
            // A failed start-up ends the step at once instead of using up the time-out.
            switch (hooks_.mainViewState(message)) {
              case MainViewState::Shown: return Outcome::Pass;
              case MainViewState::Failed:
                reason = "the start-up failed: " + (message.empty() ? std::string("no message") : message);
                return Outcome::Fail;
              case MainViewState::Pending: break;
            }
            return Outcome::Pending;
          },
          timeout, "the main view did not appear within " + number(timeout) + " s");
    }
    case ScriptCommand::Wait:
      // There is nothing to check, so this sets a one-shot timer instead of polling. `wait 0`
      // still goes through the timer.
      timer_ = platform::Timer::scheduled(
          s.numbers[0], false,
          [weak = weak_from_this()](platform::Timer&) {
            if (auto self = weak.lock(); self && !self->finished_) self->passStep();
          },
          platform::RunLoopMode::Common);
      return;
    case ScriptCommand::WaitFor: {
      double timeout = s.timeout.value_or(kWaitForTimeout);
      return poll(
          [this, text = s.text](std::string&) {
            // A missing window is only pending here, as it may still appear; `expect` fails in
            // that case.
            auto w = window();
            return w && !ViewLookup::visibleViewsShowingText(*w, text).empty() ? Outcome::Pass : Outcome::Pending;
          },
          timeout, quoted(s.text) + " did not appear within " + number(timeout) + " s");
    }
    case ScriptCommand::WaitForPicture: {
      // The pictures on screen now do not count: a video that still shows its last item's last picture, or
      // one paused, has to show a picture decoded after this step began.
      std::vector<std::pair<std::weak_ptr<View>, std::shared_ptr<const platform::Bitmap>>> before;
      // The old pictures are held strongly on purpose: if one were freed, a new picture could get
      // the same address and look old. A view without a picture yet is stored with null, so its
      // first picture counts as new. The casts rely on visibleVideoViews giving only views whose
      // layer is a PlayerLayer.
      if (auto w = window())
        for (const auto& match : ViewLookup::visibleVideoViews(*w))
          before.emplace_back(match.view, static_cast<PlayerLayer&>(*match.view->layer()).currentFrame());
      double timeout = s.timeout.value_or(kWaitForTimeout);
      return poll(
          [this, before = std::move(before)](std::string&) {
            auto w = window();
            if (!w) return Outcome::Pending;
            for (const auto& match : ViewLookup::visibleVideoViews(*w)) {
              auto frame = static_cast<PlayerLayer&>(*match.view->layer()).currentFrame();
              if (!frame) continue;
              bool seen = false;
              // Old means the same picture in the same view. A view that appeared after the step
              // began has no entry, so whatever picture it shows passes the step.
              for (const auto& [view, old] : before) seen = seen || (view.lock() == match.view && old == frame);
              if (!seen) return Outcome::Pass;
            }
            return Outcome::Pending;
          },
          timeout, "no video showed a new picture within " + number(timeout) + " s");
    }
    case ScriptCommand::TapText:
      // The polling only covers the time in which interaction is ignored. A text that is not
      // visible fails at once, so a script has to wait for it with `wait-for` first.
      return poll([this, text = s.text](std::string& reason) { return tapText(text, reason); }, kInteractionTimeout,
                  "the application ignored taps for " + number(kInteractionTimeout) + " s");
    case ScriptCommand::TapPoint:
      return poll([this, p = Point{s.numbers[0], s.numbers[1]}](
                      std::string& reason) { return tapPoint(p, reason); },
                  kInteractionTimeout, "the application ignored taps for " + number(kInteractionTimeout) + " s");
    case ScriptCommand::Drag: {
      Point from{s.numbers[0], s.numbers[1]}, to{s.numbers[2], s.numbers[3]};
      auto w = window();
      if (!w) return fail("there is no window");
      // Both ends are checked before the finger goes down, so a bad end point leaves no touch
      // open.
      for (Point p : {from, to}) {
        if (!w->bounds().containsPoint(p)) return fail("the point " + point(p) + " is outside the window");
      }
      return startDrag(from, to, s.numbers.size() > 4 ? s.numbers[4] : kDragDuration);
    }
    case ScriptCommand::Type:
      if (!window()) return fail("there is no window");
      if (!input_.typeText(s.text)) return fail("nothing takes text here");
      return passStep();
    case ScriptCommand::Key:
      if (!window()) return fail("there is no window");
      if (!input_.pressKey(*KeyPress::named(s.text))) return fail("nothing takes the key here");
      return passStep();
    case ScriptCommand::OpenUrl: {
      std::string reason;
      // The application's own entry gives no reason, so the message below fills in for it.
      bool opened = hooks_.openURL ? hooks_.openURL(s.text, reason) : app->openURLFromSourceApplication(s.text, "");
      if (!opened) return fail(reason.empty() ? "the application did not open " + s.text : reason);
      return passStep();
    }
    case ScriptCommand::Route: {
      // Set beforehand, so it serves when the hook is missing; a hook that refuses can replace it
      // with its own reason.
      std::string reason = "this program has no external route";
      if (!hooks_.setRoute || !hooks_.setRoute(s.text, reason)) return fail(reason);
      return passStep();
    }
    case ScriptCommand::Interruption: {
      std::string reason = "this program reports no interruptions";
      // "began" gives (true, false), "ended" gives (false, false) and "ended resume" gives (false,
      // true).
      if (!hooks_.interrupt || !hooks_.interrupt(s.text == "began", s.text == "ended resume", reason)) return fail(reason);
      return passStep();
    }
    case ScriptCommand::Background:
      if (app->applicationState() == ApplicationState::Background)
        return fail("the application is already in the background");
      app->enterBackground();
      return passStep();
    case ScriptCommand::Foreground:
      if (app->applicationState() != ApplicationState::Background)
        return fail("the application is not in the background");
      // The order is that of iOS: an application enters the foreground first and becomes active
      // after it.
      app->enterForeground();
      app->becomeActive();
      return passStep();
    case ScriptCommand::Screenshot: {
      std::string reason;
      bool written =
          hooks_.screenshot ? hooks_.screenshot(s.text, reason) : defaultScreenshot(window(), s.text, reason);
      if (!written) return fail(reason.empty() ? "cannot write " + s.text : reason);
      return passStep();
    }
    case ScriptCommand::Expect:
    case ScriptCommand::ExpectNot: {
      // Looks once and does not wait. Without a window `expect-not` fails too, rather than passing
      // because nothing is visible.
      auto w = window();
      if (!w) return fail("there is no window");
      bool visible = !ViewLookup::visibleViewsShowingText(*w, s.text).empty();
      if (s.command == ScriptCommand::Expect && !visible) return fail(quoted(s.text) + " is not visible");
      if (s.command == ScriptCommand::ExpectNot && visible) return fail(quoted(s.text) + " is visible");
      return passStep();
    }
  }
}

ScriptRunner::Outcome ScriptRunner::tapText(const std::string& text, std::string& reason) {
  auto w = window();
  if (!w) {
    reason = "there is no window";
    return Outcome::Fail;
  }
  // Comes before the search, so a text that a running transition has yet to bring in is not
  // reported as missing.
  if (Application::sharedApplication()->isIgnoringInteractionEvents()) return Outcome::Pending;
  auto matches = ViewLookup::visibleViewsShowingText(*w, text);
  if (matches.empty()) {
    reason = "no visible " + quoted(text) + " to tap";
    return Outcome::Fail;
  }
  // When several views show the text, the first match is tapped.
  auto target = tapTarget(matches.front().view);
  // Tapping a disabled control would do nothing and the step would still pass, so it is made a
  // failure.
  if (auto* control = dynamic_cast<Control*>(target.get()); control && !control->isEnabled()) {
    reason = quoted(text) + " is disabled";
    return Outcome::Fail;
  }
  Rect r = ViewLookup::touchableRect(*target);
  if (r.isNull()) {
    reason = quoted(text) + " lies outside its superview, where no touch reaches it";
    return Outcome::Fail;
  }
  Point p = r.center();
  // A finger at that point would touch whatever the hit test finds there.
  if (auto hit = w->hitTest(p, nullptr);
      hit && hit != target && !hit->isDescendantOfView(target.get()) && !target->isDescendantOfView(hit.get())) {
    // Only an unrelated view counts as a cover. A hit inside the target, such as a button's label,
    // or on a view that contains it, such as the parent of a label that takes no touches, is
    // accepted, and so is no hit at all.
    reason = quoted(text) + " is covered at " + point(p) + " by " + hit->className();
    return Outcome::Fail;
  }
  input_.tap(p);
  return Outcome::Pass;
}

ScriptRunner::Outcome ScriptRunner::tapPoint(Point p, std::string& reason) {
  auto w = window();
  if (!w) {
    reason = "there is no window";
    return Outcome::Fail;
  }
  // Checked before the pending test, so a point outside fails at once instead of after 5 s.
  if (!w->bounds().containsPoint(p)) {
    reason = "the point " + point(p) + " is outside the window";
    return Outcome::Fail;
  }
  if (Application::sharedApplication()->isIgnoringInteractionEvents()) return Outcome::Pending;
  // Pending layout is done first, so the hit test sees the views where they now belong. Unlike
  // tapText, nothing asks what lies at the point.
  w->layoutIfNeeded();
  input_.tap(p);
  return Outcome::Pass;
}

void ScriptRunner::startDrag(Point from, Point to, double duration) {
  auto& loop = platform::RunLoop::main();
  dragFrom_ = from;
  dragTo_ = to;
  dragMove_ = 0;
  // The caller has made sure that there is a window.
  window()->layoutIfNeeded();
  input_.touchDown(from);
  // As for a finger: Default-mode timers wait while the touch moves.
  loop.enterMode(platform::RunLoopMode::Tracking);
  dragging_ = true;
  // Without a duration all the moves are made in this one turn; the last one calls endDrag, which
  // clears dragging_ and ends the loop.
  if (duration <= 0) {
    while (dragging_) dragTick();
    return;
  }
  // The default 0.3 s over 10 moves gives one move each 0.03 s.
  timer_ = platform::Timer::scheduled(
      duration / kDragMoves, true,
      [weak = weak_from_this()](platform::Timer&) {
        if (auto self = weak.lock(); self && !self->finished_) self->dragTick();
      },
      platform::RunLoopMode::Common);
}

void ScriptRunner::dragTick() {
  ++dragMove_;
  // Worked out from the move count, not added up, so the last move has t = 1 and lands on the end
  // point. From x = 100 to 200, the third move is at 130.
  double t = double(dragMove_) / kDragMoves;
  input_.touchMove({dragFrom_.x + (dragTo_.x - dragFrom_.x) * t, dragFrom_.y + (dragTo_.y - dragFrom_.y) * t});
  if (dragMove_ >= kDragMoves) endDrag();
}

void ScriptRunner::endDrag() {
  input_.touchUp(dragTo_);
  // Cleared once the touch is up, so the destructor does not cancel a finished touch or leave the
  // tracking mode a second time. The repeating timer runs until passStep stops it.
  dragging_ = false;
  platform::RunLoop::main().leaveMode();
  passStep();
}

}  // namespace ui
