#include "platform/webkit/GtkDisplay.h"

#include "platform/foundation/Log.h"
#include "platform/webkit/DisplayServer.h"

#include <EGL/egl.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace web {

namespace {

struct GtkState {
  bool tried = false;
  bool ok = false;
  std::string reason;
};

GtkState& gtkState() {
  static GtkState s;
  return s;
}

// Our pages reach the screen as snapshots drawn by our own renderer, so the engine's GPU path buys nothing in
// this process; yet the engine asks EGL for the graphics device when it starts a web process, and that loads
// the OpenGL driver here (Mesa's driver with LLVM: about 60 MB resident, hundreds of milliseconds of loading).
// EGL's dispatch library reads its list of drivers once per process, at its first call: made while the list
// names none, that call and every later one here find no driver, and the engine starts its web processes
// without naming a device. The list is taken out of the environment again before any web process starts, so
// those processes, which draw the pages and cannot start without a display, find the driver as before. An
// environment that names its own list of drivers keeps it.
void keepGraphicsDriverOut() {
  static constexpr const char* kDrivers = "__EGL_VENDOR_LIBRARY_FILENAMES";
  if (std::getenv(kDrivers) || std::getenv("__EGL_VENDOR_LIBRARY_DIRS")) return;
  setenv(kDrivers, "", 1);
  eglGetDisplay(EGL_DEFAULT_DISPLAY);
  unsetenv(kDrivers);
}

bool ensureOnce(GtkState& s) {
  if (!DisplayServer::wait()) {
    s.reason = DisplayServer::reason();
    return false;
  }
  // GTK only on X: a stray WAYLAND_DISPLAY must not pull it elsewhere.
  gdk_set_allowed_backends("x11");
  // Nobody looks at our GTK windows (the pages are drawn into the application's own views), so GTK's
  // accessibility bridge and its OpenGL set-up only cost time on the main loop: the bridge looks for the
  // session bus (forking the whole process to ask for one where there is none), and opening the display
  // loaded the OpenGL driver (several hundred milliseconds under load). Unless the environment says otherwise.
  setenv("NO_AT_BRIDGE", "1", 0);
  setenv("GDK_GL", "disable", 0);
  // Without a session bus named, GLib (in GTK and in the engine) would fork the whole process to autolaunch
  // one for the display, each time it looks: the program never starts or autolaunches one.
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
  keepGraphicsDriverOut();
  if (!gtk_init_check(nullptr, nullptr)) {
    s.reason = "GTK cannot open the display " + DisplayServer::name();
    return false;
  }
  return true;
}

}  // namespace

bool GtkDisplay::ensure() {
  auto& s = gtkState();
  if (!s.tried) {
    s.tried = true;
    s.ok = ensureOnce(s);
    if (!s.ok) platform::Log::linef("web: no display for web views: %s", s.reason.c_str());
  }
  return s.ok;
}

void GtkDisplay::prepare(std::function<void()> done) { DisplayServer::prepare(std::move(done)); }
const std::string& GtkDisplay::reason() { return gtkState().reason; }
const std::string& GtkDisplay::name() { return DisplayServer::name(); }
bool GtkDisplay::startedOwnServer() { return DisplayServer::startedOwnServer(); }

}  // namespace web
