#pragma once
// Runs a parsed script of taps against a window, one step after the other, as the run loop turns: no step
// blocks the loop. Waits and time-outs follow the run loop's clock (timers in the Common mode, so they also run
// while a drag holds the loop in the tracking mode); under the manual clock a test moves time with advance().
//
// Taps, drags and typing go through EventInjector, so the hit test decides who gets them, as for a finger.
// Texts are found with ViewLookup. What only the program knows comes in through hooks: when the main view is
// up, how the application opens a URL, how a screenshot is written.

#include "platform/ui/EventInjector.h"
#include "platform/ui/Script.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Timer;
}

namespace ui {

class Window;

enum class MainViewState { Pending, Shown, Failed };

struct ScriptHooks {
  // Whether the application's main view is up; with Failed, `message` says what the start-up showed instead.
  // Without it, `wait main-view` fails.
  std::function<MainViewState(std::string& message)> mainViewState;
  // Hands a URL to the application as if another one opened it; false with a reason when it was not taken.
  // Default: the application's open-URL entry (its delegate's answer).
  std::function<bool(const std::string& url, std::string& reason)> openURL;
  // Writes a PNG of the window into the file; false with a reason. Default: the renderer, the parent
  // directory made when missing.
  std::function<bool(const std::string& path, std::string& reason)> screenshot;
  // Sends the device's output to an external television route named `name`, or back to the device with
  // "off" (the `route` step); false with a reason. Without it, `route` fails.
  std::function<bool(const std::string& name, std::string& reason)> setRoute;
  // Reports an audio-session interruption as the device's system does (the `interruption` step): `began`,
  // or its end, with the option to resume or without; false with a reason. Without it, `interruption` fails.
  std::function<bool(bool began, bool shouldResume, std::string& reason)> interrupt;
  // Told before each step runs (the program prints the line).
  std::function<void(const ScriptStep&)> stepWillRun;
};

struct ScriptResult {
  bool passed = false;
  int line = 0;        // the failing step's line
  std::string step;    // the failing step as written
  std::string reason;  // why it failed
  size_t stepsPassed = 0;
};

class ScriptRunner : public std::enable_shared_from_this<ScriptRunner> {
 public:
  static constexpr double kWaitForTimeout = 10;
  static constexpr double kMainViewTimeout = 60;
  static constexpr double kDragDuration = 0.3;
  static constexpr int kDragMoves = 10;
  static constexpr double kPollInterval = 0.05;
  // How long a tap waits while the application ignores interaction (a transition running).
  static constexpr double kInteractionTimeout = 5;

  // A null window means the application's key window at each step.
  ScriptRunner(std::vector<ScriptStep> steps, ScriptHooks hooks = {}, std::shared_ptr<Window> window = nullptr);
  ~ScriptRunner();
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;

  // Posts the first step; `done` runs once, from the loop, when the last step passed or a step failed.
  void start(std::function<void(const ScriptResult&)> done = nullptr);
  bool isFinished() const { return finished_; }
  const ScriptResult& result() const { return result_; }

 private:
  enum class Outcome { Pass, Pending, Fail };
  using Check = std::function<Outcome(std::string& reason)>;

  void post(std::function<void(ScriptRunner&)> action);
  void runCurrentStep();
  void passStep();
  void fail(const std::string& reason);
  void finish();
  void stopTimer();
  // Runs the check now and then every poll interval until it passes or fails, or until `timeout` seconds of
  // the loop's clock passed (then the step fails with timeoutReason).
  void poll(Check check, double timeout, std::string timeoutReason);
  void pollTick();

  std::shared_ptr<Window> window() const;
  Outcome tapText(const std::string& text, std::string& reason);
  Outcome tapPoint(Point p, std::string& reason);
  void startDrag(Point from, Point to, double duration);
  void dragTick();
  void endDrag();

  std::vector<ScriptStep> steps_;
  ScriptHooks hooks_;
  std::shared_ptr<Window> window_;
  EventInjector input_;
  size_t current_ = 0;
  bool started_ = false;
  bool finished_ = false;
  ScriptResult result_;
  std::function<void(const ScriptResult&)> done_;

  std::shared_ptr<platform::Timer> timer_;
  Check check_;
  double deadline_ = 0;
  std::string timeoutReason_;

  bool dragging_ = false;
  Point dragFrom_, dragTo_;
  int dragMove_ = 0;
};

}  // namespace ui
