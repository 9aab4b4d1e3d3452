#pragma once
// Getting the first web view of a run ready before it is asked for. Without it the first web view pays for
// starting the engine's process (its some 110 libraries), its display, GTK and the engine's web and network
// processes: most of a second, against tens of milliseconds for a load in a web view that exists.
//
// start() does that work once the program has shown its first screen, without holding up the main loop: the
// engine's process starts and, in its own time, brings up its display server (when it needs its own) and GTK;
// once it says so, it makes a spare page whose web process starts at once. The next web view takes that page. A
// web view made before that is over does the rest itself, as without a warm-up, and no spare page is made
// after it.
//
// The engine's processes are the spare page's until a web view takes it: they stay up for the run.

namespace web {

class WebWarmUp {
 public:
  enum class State {
    NotStarted,
    LoadingEngine,  // the engine is being found
    Preparing,      // display, GTK and the spare page
    Ready,          // the spare page's web process has answered
    Used,           // a web view has taken the spare page
    Skipped,        // a web view came first: it has its own page
    Failed,         // no engine or no display (the log says why)
  };

  // Main thread. Only the first call does anything.
  static void start();
  static State state();
  // Forgets a warm-up that is over, so that a test can start another. Tests only.
  static void resetForTesting();
};

}  // namespace web
