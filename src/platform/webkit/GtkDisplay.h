#pragma once
// web::Display's work in the engine (WebDisplay.h): GTK on the display in DISPLAY, else on an Xvfb started for
// this process, reachable only with a cookie of its own and ended when the program exits.

#include <string>

namespace web {

class GtkDisplay {
 public:
  // Only the first call does the work.
  static bool ensure();
  static const std::string& reason();
  static const std::string& name();
  static bool startedOwnServer();
};

}  // namespace web
