#pragma once
// The display server the browser engine's GTK draws into. WebKitGTK cannot start without one: when the program
// has no DISPLAY (a server, a CI machine, the tests), an Xvfb is started on a free display number, reachable
// only with a cookie of its own, and ended when the program exits. The engine's host program starts it as soon as
// it runs, before the program asks for its display.

#include <functional>
#include <string>

namespace web {

class DisplayServer {
 public:
  // Starts what wait() would wait for, without waiting: the Xvfb, when there is no DISPLAY; `done` runs on the
  // main loop once it is up (or failed), at once when there is nothing to start. Main thread; only the first
  // call starts a server.
  static void prepare(std::function<void()> done);
  // Waits for the server that prepare() started (starting one first when none was). True when a display is
  // there: DISPLAY (and XAUTHORITY for our own server) is then set for GTK and the engine's processes.
  static bool wait();
  // Why there is no display, once wait() said so.
  static const std::string& reason();
  // The display in use (":5"), empty before the server step is over.
  static const std::string& name();
  static bool startedOwnServer();
};

}  // namespace web
