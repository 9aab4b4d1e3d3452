#pragma once
// The desktop's side of opening an outside URL: the session's default handler for the URL's scheme (the
// browser for web addresses) through GIO. The program gives open() to ui::Application as its URL opener when it
// runs in a desktop session; tests and headless runs never set it, so nothing leaves the program there.
//
// Main thread only: the launch's answer comes back through the run loop's pumping of GLib's default context.

#include <functional>
#include <string>

namespace clients {

class DesktopUrlOpener {
 public:
  // True when the environment names a desktop session: a Wayland or an X display. Read it at start, before
  // anything starts a display of its own (the web layer's Xvfb sets DISPLAY for itself).
  static bool hasDesktopSession();
  // Hands the URL to the default handler of its scheme without waiting for it. A refusal (no handler, a
  // launch that fails) is one console line, without the address. done, when given, learns whether the
  // handler was started.
  static void open(const std::string& url, std::function<void(bool launched)> done = nullptr);
};

}  // namespace clients
