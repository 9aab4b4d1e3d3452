// ui::DesktopWindow on GTK 3 (the module zelvor-window.so): one toplevel window with a drawing area that shows
// the key window rendered at the window's own pixel size, and turns the desktop's input into touches and keys.
// Ctrl+R, or Rotate in the right button's menu, turns the device.
//
// Frames: the key window is rendered again when something may have changed (sixty times a second while things
// move or a video plays; when all is still, only once the run loop has run something or a new video picture
// came, looked for ten times a second) and compared with the frame on screen; only the band of rows that
// differs is drawn again, and nothing at all when the frame is the same. A video layer's new picture is a
// changed frame, so the window follows the video's own rate.

#include "platform/foundation/Bitmap.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/DesktopWindow.h"
#include "platform/ui/EventInjector.h"
#include "platform/ui/KeyPress.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace ui {

namespace {

// How often the key window is looked at while something moves (about a display's refresh), and while all is
// still. After a change or an input event it is looked at often for a while.
constexpr double kBusyInterval = 1.0 / 60;
constexpr double kIdleInterval = 0.1;
constexpr double kBusyAfterChange = 0.5;
// A wheel notch, or one unit of a touchpad's smooth scroll, drags by this many points; a wheel drag ends when
// no scroll event came for this long.
constexpr double kWheelStep = 60;
constexpr double kWheelQuiet = 0.15;
// Of the desktop's work area, the largest part a new window takes.
constexpr double kScreenShare = 0.9;

double monotonicSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool fromTouchScreen(const GdkEvent* event) {
  GdkDevice* device = gdk_event_get_source_device(event);
  return device && gdk_device_get_source(device) == GDK_SOURCE_TOUCHSCREEN;
}

// The key a keyboard's key stands for; nullopt for keys the toolkit has no use for (modifiers, function keys).
std::optional<KeyPress> keyOf(const GdkEventKey* key) {
  switch (key->keyval) {
    case GDK_KEY_BackSpace:
      return KeyPress::key(KeyCode::DeleteBackward);
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
      return KeyPress::key(KeyCode::Return);
    case GDK_KEY_AudioRaiseVolume:
      return KeyPress::key(KeyCode::VolumeUp);
    case GDK_KEY_AudioLowerVolume:
      return KeyPress::key(KeyCode::VolumeDown);
    default:
      break;
  }
  // Shortcuts with Control or Alt are the desktop's, not typing.
  if (key->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) return std::nullopt;
  gunichar c = gdk_keyval_to_unicode(key->keyval);
  if (c == 0 || g_unichar_iscntrl(c)) return std::nullopt;
  char text[8] = {};
  g_unichar_to_utf8(c, text);
  return KeyPress::character(text);
}

class GtkDesktopWindow : public DesktopWindow {
 public:
  GtkDesktopWindow(std::function<void()> closed, std::function<void(bool)> hiddenChanged)
      : closed_(std::move(closed)), hiddenChanged_(std::move(hiddenChanged)), alive_(std::make_shared<bool>(true)) {}

  ~GtkDesktopWindow() override {
    // A touch still down ends first: the views must not keep it.
    endWheelDrag();
    endPointerTouch(/*cancel=*/true);
    *alive_ = false;
    if (checkTimer_) checkTimer_->invalidate();
    if (GdkDisplay* display = gdk_display_get_default()) g_signal_handlers_disconnect_by_data(display, this);
    // Taking the window down unmaps it: that is no person hiding it.
    if (window_) g_signal_handlers_disconnect_by_data(window_, this);
    if (window_) gtk_widget_destroy(window_);
    releaseSurface();
  }

  bool build(const std::string& title, std::string& whyNot) {
    auto key = Application::sharedApplication()->keyWindow();
    if (!key) {
      whyNot = "the application has no window to show";
      return false;
    }
    points_ = key->bounds().size;
    followMonitors();
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
    area_ = gtk_drawing_area_new();
    gtk_widget_set_can_focus(area_, TRUE);
    gtk_widget_add_events(area_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_BUTTON1_MOTION_MASK |
                                     GDK_POINTER_MOTION_MASK | GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK |
                                     GDK_TOUCH_MASK | GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK);
    gtk_container_add(GTK_CONTAINER(window_), area_);
    g_signal_connect(area_, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer self) -> gboolean {
                       static_cast<GtkDesktopWindow*>(self)->draw(cr);
                       return TRUE;
                     }), this);
    g_signal_connect(area_, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle*, gpointer self) {
                       static_cast<GtkDesktopWindow*>(self)->checkSoon();
                     }), this);
    g_signal_connect(area_, "button-press-event", G_CALLBACK(&GtkDesktopWindow::onButton), this);
    g_signal_connect(area_, "button-release-event", G_CALLBACK(&GtkDesktopWindow::onButton), this);
    g_signal_connect(area_, "motion-notify-event", G_CALLBACK(&GtkDesktopWindow::onMotion), this);
    g_signal_connect(area_, "scroll-event", G_CALLBACK(&GtkDesktopWindow::onScroll), this);
    g_signal_connect(area_, "touch-event", G_CALLBACK(&GtkDesktopWindow::onTouch), this);
    g_signal_connect(window_, "key-press-event", G_CALLBACK(&GtkDesktopWindow::onKey), this);
    g_signal_connect(window_, "key-release-event", G_CALLBACK(&GtkDesktopWindow::onKey), this);
    g_signal_connect(window_, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                       auto* w = static_cast<GtkDesktopWindow*>(self);
                       if (w->closed_) w->closed_();
                       return TRUE;  // the owner destroys the window
                     }), this);
    // Minimised (iconified) or hidden (unmapped, as a desktop without icons hides a window): the application
    // goes to the background, and comes back when the window shows again.
    g_signal_connect(window_, "window-state-event", G_CALLBACK(+[](GtkWidget*, GdkEventWindowState* e, gpointer self) -> gboolean {
                       auto* w = static_cast<GtkDesktopWindow*>(self);
                       if (e->changed_mask & GDK_WINDOW_STATE_ICONIFIED)
                         w->setHidden(w->unmapped_, (e->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0);
                       return FALSE;
                     }), this);
    g_signal_connect(window_, "unmap-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                       auto* w = static_cast<GtkDesktopWindow*>(self);
                       w->setHidden(true, w->iconified_);
                       return FALSE;
                     }), this);
    g_signal_connect(window_, "map-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                       auto* w = static_cast<GtkDesktopWindow*>(self);
                       w->setHidden(false, w->iconified_);
                       return FALSE;
                     }), this);
    gtk_widget_add_events(window_, GDK_STRUCTURE_MASK);
    int width = 0, height = 0;
    initialSize(width, height);
    gtk_window_set_default_size(GTK_WINDOW(window_), width, height);
    keepAspect();
    gtk_widget_show_all(window_);
    gtk_widget_grab_focus(area_);
    scheduleCheck(0);
    return true;
  }

  int pixelWidth() const override {
    return area_ ? gtk_widget_get_allocated_width(area_) * gtk_widget_get_scale_factor(area_) : 0;
  }
  int pixelHeight() const override {
    return area_ ? gtk_widget_get_allocated_height(area_) * gtk_widget_get_scale_factor(area_) : 0;
  }
  unsigned long framesShown() const override { return framesShown_; }

 private:
  // The screen's points at one window pixel a point, made smaller to fit the desktop's work area.
  void initialSize(int& width, int& height) {
    double fit = 1;
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
    if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
    if (monitor) {
      GdkRectangle area;
      gdk_monitor_get_workarea(monitor, &area);
      if (area.width > 0 && area.height > 0)
        fit = std::min({1.0, kScreenShare * area.width / points_.width, kScreenShare * area.height / points_.height});
    }
    width = std::max(1, int(std::lround(points_.width * fit)));
    height = std::max(1, int(std::lround(points_.height * fit)));
  }

  // The display server's monitors are the application's screens: a second one attached beside the window
  // mirrors the device, which the external route asks about.
  void followMonitors() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return;
    auto count = +[](GdkDisplay* d, GdkMonitor*, gpointer) { Screen::setScreenCount(gdk_display_get_n_monitors(d)); };
    g_signal_connect(display, "monitor-added", G_CALLBACK(count), this);
    g_signal_connect(display, "monitor-removed", G_CALLBACK(count), this);
    Screen::setScreenCount(gdk_display_get_n_monitors(display));
  }

  // Resizing keeps the device's shape.
  void keepAspect() {
    GdkGeometry g{};
    g.min_aspect = g.max_aspect = points_.width / points_.height;
    g.min_width = std::max(1, int(points_.width / 4));
    g.min_height = std::max(1, int(points_.height / 4));
    gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &g, GdkWindowHints(GDK_HINT_ASPECT | GDK_HINT_MIN_SIZE));
  }

  // --- Frames ---

  void scheduleCheck(double after) {
    if (checkTimer_) checkTimer_->invalidate();
    std::weak_ptr<bool> alive = alive_;
    checkTimer_ = platform::Timer::scheduled(
        after, false,
        [this, alive](platform::Timer&) {
          if (auto a = alive.lock(); a && *a) check();
        },
        platform::RunLoopMode::Common);
  }

  // Something happened that may change the picture: look now and keep looking often for a while.
  void checkSoon() {
    busyUntil_ = monotonicSeconds() + kBusyAfterChange;
    scheduleCheck(0);
  }

  void check() {
    auto& loop = platform::RunLoop::main();
    // This timer's own firing is one step of the loop's activity: with nothing else since the last look, the
    // picture cannot have changed, and the window at rest neither renders nor compares.
    if (busy() || loop.activity() != seenActivity_ + 1) look();
    seenActivity_ = loop.activity();
    scheduleCheck(busy() ? kBusyInterval : kIdleInterval);
  }

  bool busy() const { return monotonicSeconds() < busyUntil_ || pointerTouch_ || wheelDragging_; }

  void look() {
    auto key = Application::sharedApplication()->keyWindow();
    if (!key || !area_) return;
    key->layoutIfNeeded();
    Size points = key->bounds().size;
    if (!(points == points_) && points.width > 0 && points.height > 0) followRotation(points);
    renderIfChanged(*key);
  }

  // The application turned its interface: the window turns with it, at the same pixels per point.
  void followRotation(Size points) {
    double perPoint = std::min(gtk_widget_get_allocated_width(area_) / points_.width,
                               gtk_widget_get_allocated_height(area_) / points_.height);
    points_ = points;
    keepAspect();
    gtk_window_resize(GTK_WINDOW(window_), std::max(1, int(std::lround(points.width * perPoint))),
                      std::max(1, int(std::lround(points.height * perPoint))));
  }

  void renderIfChanged(Window& key) {
    int factor = gtk_widget_get_scale_factor(area_);
    int width = gtk_widget_get_allocated_width(area_), height = gtk_widget_get_allocated_height(area_);
    if (width <= 1 || height <= 1) return;
    double scale = std::min(double(width) * factor / points_.width, double(height) * factor / points_.height);
    auto frame = Renderer::renderView(key, scale);
    if (!frame || frame->empty()) return;
    // The frame sits in the middle of the area when the desktop did not keep the shape.
    double left = std::floor((width - double(frame->width) / factor) / 2);
    double top = std::floor((height - double(frame->height) / factor) / 2);
    bool whole = !shown_ || shown_->width != frame->width || shown_->height != frame->height ||
                 shown_->stride != frame->stride || left != left_ || top != top_ || factor != factor_;
    int first = 0, last = frame->height - 1;
    if (!whole) {
      size_t row = size_t(frame->stride);
      const auto* a = shown_->pixels.data();
      const auto* b = frame->pixels.data();
      while (first < frame->height && std::memcmp(a + row * size_t(first), b + row * size_t(first), row) == 0) ++first;
      if (first == frame->height) return;  // the same picture: nothing to draw
      while (last > first && std::memcmp(a + row * size_t(last), b + row * size_t(last), row) == 0) --last;
    }
    releaseSurface();
    shown_ = std::move(frame);
    surface_ = cairo_image_surface_create_for_data(shown_->pixels.data(), CAIRO_FORMAT_ARGB32, shown_->width,
                                                   shown_->height, shown_->stride);
    cairo_surface_set_device_scale(surface_, factor, factor);
    left_ = left;
    top_ = top;
    factor_ = factor;
    scale_ = scale;
    busyUntil_ = monotonicSeconds() + kBusyAfterChange;
    int y0 = 0, y1 = height;
    if (!whole) {
      y0 = int(std::floor(top + double(first) / factor));
      y1 = int(std::ceil(top + double(last + 1) / factor));
    }
    paintNow({0, y0, width, y1 - y0});
  }

  // Paints the band at once rather than from GTK's frame clock: the clock's paint runs from an idle source of
  // GLib's main context, below the priority of the sockets, timers and bus watches the run loop also serves, and
  // a busy program would put it off again and again.
  void paintNow(cairo_rectangle_int_t band) {
    GdkWindow* target = gtk_widget_get_window(area_);
    if (!target || !gtk_widget_get_mapped(area_)) {
      gtk_widget_queue_draw_area(area_, band.x, band.y, band.width, band.height);
      return;
    }
    cairo_region_t* region = cairo_region_create_rectangle(&band);
    GdkDrawingContext* context = gdk_window_begin_draw_frame(target, region);
    draw(gdk_drawing_context_get_cairo_context(context));
    gdk_window_end_draw_frame(target, context);
    cairo_region_destroy(region);
    gdk_display_flush(gdk_window_get_display(target));
  }

  void draw(cairo_t* cr) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    if (!surface_) return;
    cairo_set_source_surface(cr, surface_, left_, top_);
    cairo_paint(cr);
    ++framesShown_;
  }

  void releaseSurface() {
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = nullptr;
  }

  // --- Input ---

  // A point of the drawing area (GTK's pixels) in the key window's points.
  Point toPoints(double x, double y) const {
    if (scale_ <= 0) return {x, y};
    return {(x - left_) * factor_ / scale_, (y - top_) * factor_ / scale_};
  }

  void beginPointerTouch(Point p) {
    endWheelDrag();
    endPointerTouch(true);
    pointerTouch_ = true;
    input_.touchDown(p);
    // As for a finger: default-mode timers wait while the touch is down.
    platform::RunLoop::main().enterMode(platform::RunLoopMode::Tracking);
    checkSoon();
  }

  void movePointerTouch(Point p) {
    if (!pointerTouch_) return;
    input_.touchMove(p);
    checkSoon();
  }

  void endPointerTouch(bool cancel, Point p = {}) {
    if (!pointerTouch_) return;
    pointerTouch_ = false;
    if (cancel) input_.touchCancel();
    else input_.touchUp(p);
    platform::RunLoop::main().leaveMode();
    checkSoon();
  }

  // Turning the device between upright and on its side: the interface follows when the screen allows the new
  // orientation, and the window with it (followRotation).
  void turnDevice() {
    auto device = Device::currentDevice();
    auto o = device->orientation();
    bool onItsSide = o == DeviceOrientation::LandscapeLeft || o == DeviceOrientation::LandscapeRight;
    device->setOrientation(onItsSide ? DeviceOrientation::Portrait : DeviceOrientation::LandscapeLeft);
    checkSoon();
  }

  // The window's own menu (the right button): what a person does to the device rather than on its screen.
  void showMenu(GdkEvent* event) {
    if (!menu_) {
      menu_ = gtk_menu_new();
      GtkWidget* turn = gtk_menu_item_new_with_label("Rotate (Ctrl+R)");
      g_signal_connect(turn, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer self) {
                         static_cast<GtkDesktopWindow*>(self)->turnDevice();
                       }), this);
      gtk_menu_shell_append(GTK_MENU_SHELL(menu_), turn);
      gtk_widget_show_all(menu_);
      gtk_menu_attach_to_widget(GTK_MENU(menu_), area_, nullptr);
    }
    gtk_menu_popup_at_pointer(GTK_MENU(menu_), event);
  }

  static gboolean onButton(GtkWidget*, GdkEventButton* e, gpointer data) {
    auto* self = static_cast<GtkDesktopWindow*>(data);
    if (e->button == 3 && e->type == GDK_BUTTON_PRESS && !self->pointerTouch_) {
      self->showMenu(reinterpret_cast<GdkEvent*>(e));
      return TRUE;
    }
    // A touch screen's touches come as touch events; GTK's pointer copies of them are dropped.
    if (e->button != 1 || fromTouchScreen(reinterpret_cast<GdkEvent*>(e))) return FALSE;
    Point p = self->toPoints(e->x, e->y);
    if (e->type == GDK_BUTTON_PRESS) self->beginPointerTouch(p);
    else if (e->type == GDK_BUTTON_RELEASE) self->endPointerTouch(false, p);
    return TRUE;
  }

  static gboolean onMotion(GtkWidget*, GdkEventMotion* e, gpointer data) {
    auto* self = static_cast<GtkDesktopWindow*>(data);
    self->pointer_ = self->toPoints(e->x, e->y);
    if (fromTouchScreen(reinterpret_cast<GdkEvent*>(e)) || !(e->state & GDK_BUTTON1_MASK)) return FALSE;
    self->movePointerTouch(self->pointer_);
    return TRUE;
  }

  static gboolean onTouch(GtkWidget*, GdkEventTouch* e, gpointer data) {
    auto* self = static_cast<GtkDesktopWindow*>(data);
    Point p = self->toPoints(e->x, e->y);
    // One finger at a time: the toolkit's touches are single.
    if (e->type == GDK_TOUCH_BEGIN) {
      if (self->pointerTouch_) return TRUE;
      self->touchSequence_ = e->sequence;
      self->beginPointerTouch(p);
    } else if (e->sequence != self->touchSequence_) {
      return TRUE;
    } else if (e->type == GDK_TOUCH_UPDATE) {
      self->movePointerTouch(p);
    } else {
      self->endPointerTouch(e->type == GDK_TOUCH_CANCEL, p);
      self->touchSequence_ = nullptr;
    }
    return TRUE;
  }

  // The wheel and a touchpad's two-finger scroll drag the view under the pointer as a finger would: a touch
  // goes down where the pointer is, moves by every scroll event, and lifts once the scrolling stops, after
  // standing still so that nothing flies on.
  static gboolean onScroll(GtkWidget*, GdkEventScroll* e, gpointer data) {
    auto* self = static_cast<GtkDesktopWindow*>(data);
    if (self->pointerTouch_) return TRUE;
    double dx = 0, dy = 0;
    switch (e->direction) {
      case GDK_SCROLL_UP: dy = -1; break;
      case GDK_SCROLL_DOWN: dy = 1; break;
      case GDK_SCROLL_LEFT: dx = -1; break;
      case GDK_SCROLL_RIGHT: dx = 1; break;
      case GDK_SCROLL_SMOOTH: gdk_event_get_scroll_deltas(reinterpret_cast<GdkEvent*>(e), &dx, &dy); break;
    }
    // With Shift held the wheel goes sideways, as in the desktop's own lists.
    if ((e->state & GDK_SHIFT_MASK) && dx == 0) std::swap(dx, dy);
    if (dx != 0 || dy != 0) self->wheelBy(self->toPoints(e->x, e->y), dx * kWheelStep, dy * kWheelStep);
    if (e->direction == GDK_SCROLL_SMOOTH && gdk_event_is_scroll_stop_event(reinterpret_cast<GdkEvent*>(e)))
      self->endWheelDrag();
    return TRUE;
  }

  void wheelBy(Point pointer, double dx, double dy) {
    auto& loop = platform::RunLoop::main();
    if (!wheelDragging_) {
      wheelDragging_ = true;
      wheelAt_ = pointer;
      input_.touchDown(wheelAt_);
      loop.enterMode(platform::RunLoopMode::Tracking);
    }
    // Scrolling down moves the content up: the finger goes up.
    wheelAt_ = {wheelAt_.x - dx, wheelAt_.y - dy};
    input_.touchMove(wheelAt_);
    if (wheelEnd_) wheelEnd_->invalidate();
    std::weak_ptr<bool> alive = alive_;
    wheelEnd_ = platform::Timer::scheduled(
        kWheelQuiet, false,
        [this, alive](platform::Timer&) {
          if (auto a = alive.lock(); a && *a) endWheelDrag();
        },
        platform::RunLoopMode::Common);
    checkSoon();
  }

  void endWheelDrag() {
    if (wheelEnd_) wheelEnd_->invalidate();
    wheelEnd_.reset();
    if (!wheelDragging_) return;
    wheelDragging_ = false;
    // Standing still before lifting: the drag ends without speed.
    input_.touchMove(wheelAt_);
    input_.touchUp(wheelAt_);
    platform::RunLoop::main().leaveMode();
    checkSoon();
  }

  // Keys go to the key window as the scripts' keys do: a press on press, a release on release.
  static gboolean onKey(GtkWidget*, GdkEventKey* e, gpointer data) {
    auto* self = static_cast<GtkDesktopWindow*>(data);
    if ((e->state & GDK_CONTROL_MASK) && (e->keyval == GDK_KEY_r || e->keyval == GDK_KEY_R)) {
      if (e->type == GDK_KEY_PRESS) self->turnDevice();
      return TRUE;
    }
    auto press = keyOf(e);
    auto key = Application::sharedApplication()->keyWindow();
    if (!press || !key) return FALSE;
    press->phase = e->type == GDK_KEY_PRESS ? KeyPhase::Down : KeyPhase::Up;
    press->timestamp = platform::RunLoop::main().now();
    bool typed = key->sendKeyPress(*press);
    if (typed && press->phase == KeyPhase::Down && !press->isDeviceButton()) Keyboard::physicalKeyTyped(*key);
    self->checkSoon();
    return TRUE;
  }

  // Tells the owner once per change; the change is handed over on the run loop, not inside GTK's signal.
  void setHidden(bool unmapped, bool iconified) {
    unmapped_ = unmapped;
    iconified_ = iconified;
    const bool hidden = unmapped_ || iconified_;
    if (hidden == hidden_) return;
    hidden_ = hidden;
    if (!hiddenChanged_) return;
    std::weak_ptr<bool> alive = alive_;
    auto tell = hiddenChanged_;
    platform::RunLoop::main().post([alive, tell, hidden] {
      if (auto a = alive.lock(); a && *a) tell(hidden);
    });
  }

  std::function<void()> closed_;
  std::function<void(bool)> hiddenChanged_;
  bool unmapped_ = false, iconified_ = false, hidden_ = false;
  std::shared_ptr<bool> alive_;
  GtkWidget* window_ = nullptr;
  GtkWidget* area_ = nullptr;
  GtkWidget* menu_ = nullptr;  // made on first use; destroyed with the area it is attached to
  Size points_;
  std::shared_ptr<platform::Timer> checkTimer_;
  double busyUntil_ = 0;
  std::uint64_t seenActivity_ = 0;
  // The frame on screen, its surface, and where and how it was drawn.
  std::shared_ptr<platform::Bitmap> shown_;
  cairo_surface_t* surface_ = nullptr;
  double left_ = 0, top_ = 0, scale_ = 0;
  int factor_ = 1;
  unsigned long framesShown_ = 0;
  // Input.
  EventInjector input_;
  Point pointer_;
  bool pointerTouch_ = false;
  GdkEventSequence* touchSequence_ = nullptr;
  bool wheelDragging_ = false;
  Point wheelAt_;
  std::shared_ptr<platform::Timer> wheelEnd_;
};

bool initGtk(std::string& whyNot) {
  static int state = 0;  // 0 not tried, 1 ready, 2 failed
  static std::string reason;
  if (state == 0) {
    // On X when there is one, as the web views are; Wayland only when it is the sole display.
    const char* x = std::getenv("DISPLAY");
    gdk_set_allowed_backends(x && *x ? "x11" : "wayland");
    state = gtk_init_check(nullptr, nullptr) ? 1 : 2;
    if (state == 2) reason = "GTK cannot open the display";
  }
  whyNot = reason;
  return state == 1;
}

}  // namespace

}  // namespace ui

extern "C" ui::DesktopWindow* zelvor_desktop_window(const std::string& title, std::function<void()> closed,
                                                    std::function<void(bool hidden)> hiddenChanged,
                                                    std::string& whyNot) {
  if (!ui::initGtk(whyNot)) return nullptr;
  auto window = std::make_unique<ui::GtkDesktopWindow>(std::move(closed), std::move(hiddenChanged));
  if (!window->build(title, whyNot)) return nullptr;
  return window.release();
}
