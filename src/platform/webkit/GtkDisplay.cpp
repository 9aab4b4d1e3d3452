#include "platform/webkit/GtkDisplay.h"

#include "platform/foundation/Log.h"

#include <gtk/gtk.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>

namespace web {

namespace {

struct State {
  bool tried = false;
  bool ok = false;
  bool own = false;
  std::string reason;
  std::string name;
  pid_t xvfb = -1;
  std::string authDir;
};

State& state() {
  static State s;
  return s;
}

void stopXvfb() {
  auto& s = state();
  if (s.xvfb > 0) {
    kill(s.xvfb, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100 && waitpid(s.xvfb, &status, WNOHANG) == 0; ++i) usleep(10000);
    if (waitpid(s.xvfb, &status, WNOHANG) == 0) {
      kill(s.xvfb, SIGKILL);
      waitpid(s.xvfb, &status, 0);
    }
    s.xvfb = -1;
  }
  if (!s.authDir.empty()) {
    std::remove((s.authDir + "/Xauthority").c_str());
    rmdir(s.authDir.c_str());
    s.authDir.clear();
  }
}

bool randomBytes(unsigned char* out, size_t n) {
  std::ifstream in("/dev/urandom", std::ios::binary);
  in.read(reinterpret_cast<char*>(out), std::streamsize(n));
  return bool(in);
}

void put16(std::string& out, size_t v) {
  out.push_back(char((v >> 8) & 0xff));
  out.push_back(char(v & 0xff));
}

void putCounted(std::string& out, const std::string& data) {
  put16(out, data.size());
  out += data;
}

// An X authority file with one cookie that matches every address and display number (family "wild", no
// number), so it can be written before the server has picked its display. Both the server (-auth) and our own
// connections (XAUTHORITY) read it; nobody else can connect.
bool writeAuthority(const std::string& dir, std::string& path) {
  unsigned char cookie[16];
  if (!randomBytes(cookie, sizeof cookie)) return false;
  std::string entry;
  put16(entry, 0xffff);
  putCounted(entry, "");
  putCounted(entry, "");
  putCounted(entry, "MIT-MAGIC-COOKIE-1");
  putCounted(entry, std::string(reinterpret_cast<char*>(cookie), sizeof cookie));
  path = dir + "/Xauthority";
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = write(fd, entry.data(), entry.size()) == ssize_t(entry.size());
  close(fd);
  return ok;
}

bool startXvfb(State& s) {
  char dirTemplate[] = "/tmp/zelvor-display-XXXXXX";
  if (!mkdtemp(dirTemplate)) {
    s.reason = "cannot make a folder for the display's cookie";
    return false;
  }
  s.authDir = dirTemplate;
  std::string authFile;
  if (!writeAuthority(s.authDir, authFile)) {
    s.reason = "cannot write the display's cookie";
    return false;
  }
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    s.reason = "cannot make a pipe for Xvfb";
    return false;
  }
  std::string fdText = std::to_string(fds[1]);
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    s.reason = "cannot start Xvfb (fork failed)";
    return false;
  }
  if (pid == 0) {
    // The server must not outlive us, even when we crash.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(126);
    fcntl(fds[1], F_SETFD, 0);
    int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      dup2(devnull, 0);
      dup2(devnull, 1);
      dup2(devnull, 2);
    }
    // Large enough for a tablet window at three pixels a point; nothing listens on TCP.
    execlp("Xvfb", "Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", "3100x3100x24", "-nolisten", "tcp",
           "-auth", authFile.c_str(), "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  s.xvfb = pid;
  std::string number;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (true) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fds[0], POLLIN, 0};
    int r = poll(&p, 1, int(left.count()));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    char c;
    ssize_t n = read(fds[0], &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || c == '\n') break;
    number.push_back(c);
  }
  close(fds[0]);
  if (number.empty()) {
    int status = 0;
    bool exited = waitpid(pid, &status, WNOHANG) == pid;
    if (exited) s.xvfb = -1;
    s.reason = exited && WIFEXITED(status) && WEXITSTATUS(status) == 127
                   ? "Xvfb is not installed (the web views need a display; scripts/setup installs it)"
                   : "Xvfb did not report a display";
    return false;
  }
  s.name = ":" + number;
  setenv("DISPLAY", s.name.c_str(), 1);
  setenv("XAUTHORITY", authFile.c_str(), 1);
  s.own = true;
  std::atexit(stopXvfb);
  return true;
}

bool ensureOnce(State& s) {
  const char* display = std::getenv("DISPLAY");
  if (display && *display) {
    s.name = display;
  } else if (!startXvfb(s)) {
    stopXvfb();
    return false;
  }
  // GTK only on X: a stray WAYLAND_DISPLAY must not pull it elsewhere.
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(nullptr, nullptr)) {
    s.reason = "GTK cannot open the display " + s.name;
    return false;
  }
  return true;
}

}  // namespace

bool GtkDisplay::ensure() {
  auto& s = state();
  if (!s.tried) {
    s.tried = true;
    s.ok = ensureOnce(s);
    if (!s.ok) platform::Log::linef("web: no display for web views: %s", s.reason.c_str());
  }
  return s.ok;
}

const std::string& GtkDisplay::reason() { return state().reason; }
const std::string& GtkDisplay::name() { return state().name; }
bool GtkDisplay::startedOwnServer() { return state().own; }

}  // namespace web
