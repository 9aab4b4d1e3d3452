#pragma once
// web::Display's work in the engine (WebDisplay.h): GTK on the display in DISPLAY, else on the Xvfb that
// DisplayServer starts for this process.

#include <functional>
#include <string>

namespace web {

class GtkDisplay {
 public:
  // Only the first call does the work. Waits for a server that prepare() started.
  static bool ensure();
  // Starts what ensure() would wait for, without waiting: the Xvfb, when there is no DISPLAY; `done` runs on
  // the main loop once it is up (or failed), at once when there is nothing to start. Then ensure() only opens
  // the display. Main thread.
  static void prepare(std::function<void()> done);
  static const std::string& reason();
  static const std::string& name();
  static bool startedOwnServer();
};

}  // namespace web
