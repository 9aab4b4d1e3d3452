// The program in its desktop window, driven as a person would through the X server's synthetic input (XTest):
// a private Xvfb (with a small window manager when one is installed), the real zelvor, the wheel, a tap on a
// video tile, captures of the window, and the window closed. Skipped when Xvfb is not installed.
//
// The path of the program is the first argument after the test's own options (CMakeLists.txt).

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string programPath;
std::string dataFolder;

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

bool onPath(const std::string& name) {
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    std::string dir = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

// A child process that ends with the test (and with this process, whatever happens to it).
struct Child {
  pid_t pid = -1;
  std::string outputFile;  // where its standard output and error go, when given
  std::string seen;

  // keepFd stays open in the child (the display's number comes back through it).
  static Child start(const std::vector<std::string>& argv, const std::string& outputFile = {}, int keepFd = -1) {
    Child c;
    c.outputFile = outputFile;
    pid_t parent = getpid();
    c.pid = fork();
    if (c.pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(126);
      if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
      // A file, not a pipe: a pipe nobody reads for a while would hold the program up once full.
      if (!outputFile.empty()) {
        int fd = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0) _exit(125);
        dup2(fd, 1);
        dup2(fd, 2);
      }
      std::vector<char*> args;
      for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
    return c;
  }

  void readOutput() {
    std::ifstream in(outputFile);
    std::stringstream text;
    text << in.rdbuf();
    seen = text.str();
  }

  // Reads what the child wrote until `text` shows or the time is up.
  bool waitForOutput(const std::string& text, double timeout) {
    double end = now() + timeout;
    while (readOutput(), seen.find(text) == std::string::npos) {
      if (now() > end) return false;
      pause(0.1);
    }
    return true;
  }

  // The exit status once the child ended by itself within the time, else -1.
  int waitForExit(double timeout) {
    double end = now() + timeout;
    while (now() < end) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      pause(0.05);
    }
    return -1;
  }

  void stop() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      if (waitForExit(5) < 0 && pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
      pid = -1;
    }
  }
};

std::string windowName(Display* d, Window w) {
  XTextProperty p;
  std::string name;
  if (XGetWMName(d, w, &p) && p.value) {
    name.assign(reinterpret_cast<char*>(p.value), p.nitems);
    XFree(p.value);
  }
  return name;
}

// The first window below `root` with this title.
Window findWindow(Display* d, Window root, const std::string& title) {
  if (windowName(d, root) == title) return root;
  Window r, parent, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, root, &r, &parent, &children, &n)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < n && !found; ++i) found = findWindow(d, children[i], title);
  if (children) XFree(children);
  return found;
}

struct Capture {
  int width = 0, height = 0;
  std::vector<unsigned long> pixels;  // 0xRRGGBB
  unsigned long at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  bool operator==(const Capture& o) const { return width == o.width && height == o.height && pixels == o.pixels; }
};

Capture capture(Display* d, Window w) {
  Capture c;
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return c;
  XImage* image = XGetImage(d, w, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
  if (!image) return c;
  c.width = a.width;
  c.height = a.height;
  c.pixels.resize(size_t(a.width) * size_t(a.height));
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) c.pixels[size_t(y) * size_t(a.width) + size_t(x)] = XGetPixel(image, x, y) & 0xffffff;
  XDestroyImage(image);
  return c;
}

bool near(unsigned long a, unsigned long b, int tolerance) {
  for (int shift : {0, 8, 16}) {
    int ca = int((a >> shift) & 0xff), cb = int((b >> shift) & 0xff);
    if (std::abs(ca - cb) > tolerance) return false;
  }
  return true;
}

// A point of the window (its own pixels) on the screen.
void pointerTo(Display* d, Window w, int x, int y) {
  Window child;
  int rx = 0, ry = 0;
  XTranslateCoordinates(d, w, DefaultRootWindow(d), x, y, &rx, &ry, &child);
  XTestFakeMotionEvent(d, DefaultScreen(d), rx, ry, CurrentTime);
  XSync(d, False);
}

void click(Display* d, unsigned button) {
  XTestFakeButtonEvent(d, button, True, CurrentTime);
  XSync(d, False);
  pause(0.05);
  XTestFakeButtonEvent(d, button, False, CurrentTime);
  XSync(d, False);
}

// What a command prints on its standard output (its errors stay the test's).
std::string outputOf(const std::string& command) {
  std::string text;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[512];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
    pclose(p);
  }
  return text;
}

bool fileHas(const std::string& path, const std::string& text) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str().find(text) != std::string::npos;
}

bool waitFor(const std::function<bool()>& predicate, double timeout) {
  double end = now() + timeout;
  while (!predicate()) {
    if (now() > end) return false;
    pause(0.1);
  }
  return true;
}

class DesktopWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it): no display to test on";
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    xvfb_ = Child::start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten",
                          "tcp", "-noreset"},
                         {}, fds[1]);
    close(fds[1]);
    // Xvfb writes its display's number and a new line once it takes connections.
    std::string number;
    for (char c; number.find('\n') == std::string::npos;) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, 15000) <= 0 || read(fds[0], &c, 1) != 1) break;
      number.push_back(c);
    }
    close(fds[0]);
    ASSERT_NE(number.find('\n'), std::string::npos) << "Xvfb did not report a display";
    display_ = ":" + number.substr(0, number.find('\n'));
    setenv("DISPLAY", display_.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    x_ = XOpenDisplay(display_.c_str());
    ASSERT_NE(x_, nullptr);
    int event, error, major, minor;
    ASSERT_TRUE(XTestQueryExtension(x_, &event, &error, &major, &minor));
    // Xvfb has only its built-in core fonts; the window manager's default is not one of them.
    if (onPath("evilwm")) wm_ = Child::start({"evilwm", "-fn", "fixed"});
    // A session bus of the test's own, for the desktop's media panel.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (onPath("dbus-daemon")) {
      std::string busFile = dataFolder + "/desktop-window-bus.txt";
      ASSERT_EQ(std::system(("mkdir -p '" + dataFolder + "'").c_str()), 0);
      bus_ = Child::start({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, busFile);
      if (bus_.waitForOutput("\n", 10)) {
        std::string address = bus_.seen.substr(0, bus_.seen.find('\n'));
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        // The program connects once, at start: the bus must answer before it starts (a loaded machine has
        // printed the address before a client could connect).
        bool answers = false;
        for (int i = 0; i < 100 && !answers && onPath("gdbus"); ++i) {
          answers = outputOf("gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus "
                             "--method org.freedesktop.DBus.GetId 2>/dev/null").rfind("('", 0) == 0;
          if (!answers) usleep(100 * 1000);
        }
        if (!answers) std::fprintf(stderr, "the test's session bus does not answer: the media panel is not checked\n");
        if (!answers) unsetenv("DBUS_SESSION_BUS_ADDRESS");
      }
    }
  }

  void TearDown() override {
    app_.stop();
    bus_.stop();
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    wm_.stop();
    if (x_) XCloseDisplay(x_);
    xvfb_.stop();
  }

  Child xvfb_, wm_, bus_, app_;
  std::string display_;
  Display* x_ = nullptr;
};

// Start, the wheel down the home screen to its last rows, a tap on a video tile and its decoded picture in the
// window, then the window closed: the application goes to the background and terminates, and the program ends
// by itself with its window gone.
TEST_F(DesktopWindowTest, TheWheelATapAndClosingDriveTheRealWindow) {
  std::string data = dataFolder + "/desktop-window";
  ASSERT_EQ(std::system(("rm -rf '" + data + "'").c_str()), 0);
  ASSERT_EQ(std::system(("mkdir -p '" + data + "'").c_str()), 0);
  // In a sanitizer build the leak check at exit crashes in its own tracer (signal 11) while it stops the
  // threads of a run with a window, the web engine and the OpenGL driver: the window's run is not leak-checked
  // here (the program's own leaks are, by the headless program tests).
  const char* asan = std::getenv("ASAN_OPTIONS");
  setenv("ASAN_OPTIONS", ((asan && *asan ? std::string(asan) + ":" : std::string()) + "detect_leaks=0").c_str(), 1);
  // Sound goes to the desktop's server from the window; here none answers and ALSA knows no device, so the
  // program must say so once and play on without sound.
  setenv("PULSE_SERVER", "unix:/nonexistent/zelvor-pulse", 1);
  std::ofstream(data + "/no-alsa-devices.conf") << "# no devices\n";
  setenv("ALSA_CONFIG_PATH", (data + "/no-alsa-devices.conf").c_str(), 1);
  app_ = Child::start({programPath, "--brand", "004", "--device", "phone", "--data-dir", data + "/data"},
                      data + "/output.txt");
  ASSERT_TRUE(app_.waitForOutput("main view: ", 90)) << app_.seen;
  Window w = 0;
  ASSERT_TRUE(waitFor([&] { return (w = findWindow(x_, DefaultRootWindow(x_), "Zelvor Channel")) != 0; }, 10));
  // The picture once it stays the same for a while (the program may lag behind the input on a busy machine).
  auto settled = [&] {
    Capture c;
    waitFor(
        [&] {
          Capture before = capture(x_, w);
          pause(1.5);
          c = capture(x_, w);
          return c.width > 0 && c == before;
        },
        30);
    return c;
  };
  // The rows load after the main view shows.
  Capture home = settled();
  ASSERT_GT(home.width, 0);
  EXPECT_LT(home.width, home.height) << "the phone stands upright";
  double perPoint = home.width / 375.0;

  // The wheel drags the screen up to its last rows, where it stops moving. The pointer stands below the
  // slideshow, whose pages turn by themselves.
  pointerTo(x_, w, int(187 * perPoint), int(560 * perPoint));
  Capture last = home;
  bool moved = false, atEnd = false;
  for (int round = 0; round < 8 && !atEnd; ++round) {
    for (int notch = 0; notch < 10; ++notch) click(x_, 5);
    Capture now = settled();
    moved = moved || !(now == home);
    atEnd = round > 0 && now == last;
    last = now;
  }
  EXPECT_TRUE(moved) << "the wheel did not scroll the screen";
  ASSERT_TRUE(atEnd) << "the screen kept moving";

  // Shift and the wheel move one tray sideways ("Collections"), and only that tray: the row above stays.
  auto band = [](const Capture& c, int top, int bottom) {
    return std::vector<unsigned long>(c.pixels.begin() + std::ptrdiff_t(top) * c.width,
                                      c.pixels.begin() + std::ptrdiff_t(bottom) * c.width);
  };
  int trayTop = int(260 * perPoint), trayBottom = int(400 * perPoint);
  int rowTop = int(80 * perPoint), rowBottom = int(220 * perPoint);
  pointerTo(x_, w, int(200 * perPoint), int(330 * perPoint));
  KeyCode shift = XKeysymToKeycode(x_, XK_Shift_L);
  XTestFakeKeyEvent(x_, shift, True, CurrentTime);
  for (int notch = 0; notch < 3; ++notch) click(x_, 5);
  XTestFakeKeyEvent(x_, shift, False, CurrentTime);
  XSync(x_, False);
  Capture sideways;
  EXPECT_TRUE(waitFor(
      [&] {
        sideways = capture(x_, w);
        return sideways.width == last.width && band(sideways, trayTop, trayBottom) != band(last, trayTop, trayBottom);
      },
      15))
      << "the tray did not move";
  EXPECT_TRUE(band(sideways, rowTop, rowBottom) == band(last, rowTop, rowBottom)) << "the row above moved too";

  // A free episode's tile ("Last Chance"): the video opens and turns the phone; its first pictures are the
  // cards of the ad break, whose colours only the decoder can have put there.
  pointerTo(x_, w, int(200 * perPoint), int(150 * perPoint));
  click(x_, 1);
  const unsigned long cards[] = {0x5BC0A4, 0xF2C14E, 0x8E3B8A, 0xE8A33D};
  Capture video;
  bool decoded = waitFor(
      [&] {
        video = capture(x_, w);
        if (video.width <= video.height) return false;
        unsigned long middle = video.at(video.width / 2, video.height / 2);
        for (unsigned long card : cards)
          if (near(middle, card, 20)) return true;
        return false;
      },
      40);
  EXPECT_TRUE(decoded) << "no decoded picture in the window (" << video.width << "x" << video.height << ")";
  app_.readOutput();
  EXPECT_NE(app_.seen.find("media: no sound output opens; sound is dropped"), std::string::npos)
      << "the window's run did not try the desktop's sound";

  // The desktop's media panel reaches the running program while its window is up: the bus is served from the
  // window's loop, the video's player is the target of its commands, and a command is answered. (The player acts
  // on them only while its video is on an external display; here the screen keeps playback.)
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") && onPath("gdbus")) {
    std::string marker = "desktop media controls: ";
    size_t at = app_.seen.find(marker);
    ASSERT_NE(at, std::string::npos) << app_.seen;
    std::string name = app_.seen.substr(at + marker.size(), app_.seen.find('\n', at) - at - marker.size());
    std::string call = "gdbus call --session --dest " + name + " --object-path /org/mpris/MediaPlayer2 --method ";
    auto property = [&](const std::string& interface, const std::string& which) {
      return outputOf(call + "org.freedesktop.DBus.Properties.Get " + interface + " " + which + " 2>&1");
    };
    EXPECT_NE(property("org.mpris.MediaPlayer2", "Identity").find("Zelvor Channel"), std::string::npos);
    EXPECT_TRUE(waitFor([&] { return property("org.mpris.MediaPlayer2.Player", "CanPause").find("true") != std::string::npos; }, 10))
        << property("org.mpris.MediaPlayer2.Player", "CanPause");
    EXPECT_EQ(outputOf(call + "org.mpris.MediaPlayer2.Player.Pause 2>&1"), "()\n");
  }

  // Hidden (as minimised), the window is the phone's home screen: the application goes to the background, and
  // comes back when the window shows again.
  auto count = [&](const std::string& text) {
    app_.readOutput();
    size_t n = 0;
    for (size_t at = app_.seen.find(text); at != std::string::npos; at = app_.seen.find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("applicationDidEnterBackground"), 0u);
  const size_t active = count("applicationDidBecomeActive");
  XUnmapWindow(x_, w);
  XSync(x_, False);
  EXPECT_TRUE(waitFor([&] { return count("applicationDidEnterBackground") == 1; }, 15))
      << "hiding the window did not send the application to the background";
  XMapWindow(x_, w);
  XSync(x_, False);
  EXPECT_TRUE(waitFor([&] { return count("applicationDidBecomeActive") == active + 1; }, 15))
      << "showing the window again did not bring the application back";
  Window shown = 0;
  ASSERT_TRUE(waitFor([&] { return (shown = findWindow(x_, DefaultRootWindow(x_), "Zelvor Channel")) != 0; }, 10));
  w = shown;

  // Closing: the window manager's close asks the window to close, as its close button does.
  Atom protocols = XInternAtom(x_, "WM_PROTOCOLS", False);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = protocols;
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(XInternAtom(x_, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(x_, w, False, NoEventMask, &e);
  XSync(x_, False);
  const int status = app_.waitForExit(30);
  app_.readOutput();
  EXPECT_EQ(status, 0) << app_.seen;
  EXPECT_NE(app_.seen.find("applicationDidEnterBackground"), std::string::npos) << app_.seen;
  EXPECT_NE(app_.seen.find("applicationWillTerminate"), std::string::npos);
  // What the background wrote on the way out (when the video went there) is in the settings file.
  EXPECT_TRUE(fileHas(data + "/data/UserDefaults.plist", "VideoTimeStamp")) << "the settings written at close were lost";
  EXPECT_EQ(findWindow(x_, DefaultRootWindow(x_), "Zelvor Channel"), Window(0)) << "the window outlived the program";
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s PROGRAM DATA-FOLDER\n", argv[0]);
    return 2;
  }
  programPath = argv[1];
  dataFolder = argv[2];
  return RUN_ALL_TESTS();
}
