#include "platform/webkit/DisplayServer.h"

#include "platform/foundation/RunLoop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace web {

namespace {

// How long Xvfb may take to report its display (it compiles its keymap first: over a second under load).
constexpr double kServerTimeout = 15;

struct State {
  bool own = false;
  std::string reason;
  std::string name;
  pid_t xvfb = -1;
  std::string authDir;
  std::string authFile;
  // An Xvfb started but not heard from yet: the pipe it writes its display number to, what it wrote so far,
  // when it is given up, and what waits for it.
  bool starting = false;
  bool serverReady = false;  // the server step is over (a server is up, or none was needed, or it failed)
  bool serverOk = false;
  int pipe = -1;
  std::string number;
  std::chrono::steady_clock::time_point deadline;
  std::uint64_t watch = 0;
  std::uint64_t timeout = 0;
  std::vector<std::function<void()>> waiting;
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

// Forks the Xvfb; its display number comes later on s.pipe.
bool spawnXvfb(State& s) {
  char dirTemplate[] = "/tmp/zelvor-display-XXXXXX";
  if (!mkdtemp(dirTemplate)) {
    s.reason = "cannot make a folder for the display's cookie";
    return false;
  }
  s.authDir = dirTemplate;
  if (!writeAuthority(s.authDir, s.authFile)) {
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
    // The server must not outlive us, even when we crash. (It is forked from the main thread, which lives as
    // long as the process: the signal follows the thread that forked.)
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
           "-auth", s.authFile.c_str(), "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  s.xvfb = pid;
  s.pipe = fds[0];
  s.starting = true;
  s.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(kServerTimeout * 1000));
  return true;
}

// Reads what the server wrote; true once its display number is complete or it will never come. Waits for it
// when `wait`, else takes only what is there.
bool readServerNumber(State& s, bool wait) {
  while (true) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(s.deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return true;
    pollfd p{s.pipe, POLLIN, 0};
    int r = poll(&p, 1, wait ? int(left.count()) : 0);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return true;
    if (r == 0) return wait;
    char c;
    ssize_t n = read(s.pipe, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || c == '\n') return true;
    s.number.push_back(c);
  }
}

// The server step is over: the display is known (DISPLAY set for GTK and the engine's processes), or why not.
void finishServer(State& s) {
  auto& loop = platform::RunLoop::main();
  if (s.watch) loop.unwatchFd(s.watch);
  if (s.timeout) loop.cancelRealTimeout(s.timeout);
  s.watch = s.timeout = 0;
  if (s.pipe >= 0) close(s.pipe);
  s.pipe = -1;
  s.starting = false;
  s.serverReady = true;
  if (s.number.empty()) {
    int status = 0;
    bool exited = waitpid(s.xvfb, &status, WNOHANG) == s.xvfb;
    if (exited) s.xvfb = -1;
    s.reason = exited && WIFEXITED(status) && WEXITSTATUS(status) == 127
                   ? "Xvfb is not installed (the web views need a display; scripts/setup installs it)"
                   : "Xvfb did not report a display";
    stopXvfb();
  } else {
    s.name = ":" + s.number;
    setenv("DISPLAY", s.name.c_str(), 1);
    setenv("XAUTHORITY", s.authFile.c_str(), 1);
    s.own = true;
    s.serverOk = true;
  }
  // Posted: ensure() may be finishing the step, and what waits calls ensure() in turn.
  for (auto& w : s.waiting) loop.post(std::move(w));
  s.waiting.clear();
}

// The display in DISPLAY, else an Xvfb started now: afterwards either the server step is over or s.starting
// (the server has yet to answer).
void beginServer(State& s) {
  if (s.serverReady || s.starting) return;
  const char* display = std::getenv("DISPLAY");
  if (display && *display) {
    s.name = display;
    s.serverReady = s.serverOk = true;
    return;
  }
  static bool exitHook = (std::atexit(stopXvfb), true);
  (void)exitHook;
  if (!spawnXvfb(s)) {
    s.serverReady = true;
    stopXvfb();
  }
}

}  // namespace

void DisplayServer::prepare(std::function<void()> done) {
  auto& s = state();
  beginServer(s);
  if (!s.starting) {
    done();
    return;
  }
  s.waiting.push_back(std::move(done));
  if (s.watch) return;
  auto& loop = platform::RunLoop::main();
  s.watch = loop.watchFd(s.pipe, platform::RunLoop::kRead | platform::RunLoop::kError, [](int, unsigned) {
    auto& st = state();
    if (st.starting && readServerNumber(st, false)) finishServer(st);
  });
  s.timeout = loop.addRealTimeout(kServerTimeout, [] {
    auto& st = state();
    st.timeout = 0;
    if (st.starting) finishServer(st);
  });
}

bool DisplayServer::wait() {
  auto& s = state();
  beginServer(s);
  if (s.starting) {
    readServerNumber(s, true);
    finishServer(s);
  }
  return s.serverOk;
}

const std::string& DisplayServer::reason() { return state().reason; }
const std::string& DisplayServer::name() { return state().name; }
bool DisplayServer::startedOwnServer() { return state().own; }

}  // namespace web
