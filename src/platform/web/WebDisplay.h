#pragma once
// The display the browser engine draws into. WebKitGTK cannot start without one: when the program has no
// DISPLAY (a server, a CI machine, the tests), the web layer starts its own Xvfb on a free display number,
// reachable only with a cookie of its own, and ends it when the program exits. Every web view of the process
// shares it.

#include <string>

namespace web {

class Display {
 public:
  // Makes sure GTK runs on a display: the one in DISPLAY, else an Xvfb started now. Safe to call again; only
  // the first call does the work. False with reason() when there is none (Xvfb missing or failing).
  static bool ensure();
  static const std::string& reason();
  // The display in use (":5"), empty before ensure() succeeded.
  static const std::string& name();
  // True when the display is an Xvfb this process started.
  static bool startedOwnServer();
};

}  // namespace web
