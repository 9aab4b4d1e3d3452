#pragma once
// The application's window on a desktop: a window of the desktop's display that shows the key window's
// rendered frames and turns the pointer, touch screen, wheel and keyboard into the toolkit's touches and keys.
//
// The window lives in the module zelvor-window.so beside the program (src/platform/gtk, the only folder of the
// view toolkit that includes GTK), loaded when a window is opened: a run without one (a script, a timed run,
// --headless, no display) never loads GTK.

#include <functional>
#include <memory>
#include <string>

namespace ui {

class Application;

class DesktopWindow {
 public:
  virtual ~DesktopWindow() = default;

  // True when the environment names a display a window can open on (DISPLAY or WAYLAND_DISPLAY).
  static bool hasDisplay();

  // Opens the window, titled `title`, sized to the screen's points (made smaller to fit the desktop's screen),
  // and shows the application's key window in it from now on. `closed` runs on the main thread when the person
  // closes the window; the window stays on screen until this object is destroyed. `hiddenChanged` runs on the
  // main thread with true when the window is minimised or hidden, and with false when it shows again (once per
  // change). Null with whyNot set when the module is missing or the display cannot be opened. Main thread.
  static std::unique_ptr<DesktopWindow> open(const std::string& title, std::function<void()> closed,
                                             std::function<void(bool hidden)> hiddenChanged, std::string& whyNot);

  // What the window minimised or hidden, and shown again, is to the application: the background and the
  // return from it, as a phone's home button and the application's icon. A repeat changes nothing.
  static void applyHidden(Application& app, bool hidden);

  // The window's size in pixels of the display now.
  virtual int pixelWidth() const = 0;
  virtual int pixelHeight() const = 0;
  // How many times the window has drawn a new frame so far.
  virtual unsigned long framesShown() const = 0;
};

}  // namespace ui

// The module's one entry point: the window, or null with whyNot set.
extern "C" ui::DesktopWindow* zelvor_desktop_window(const std::string& title, std::function<void()> closed,
                                                    std::function<void(bool hidden)> hiddenChanged,
                                                    std::string& whyNot);
