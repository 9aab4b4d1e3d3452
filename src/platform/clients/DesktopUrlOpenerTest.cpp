// The desktop's default handler for outside URLs: when a desktop session counts, a URL reaching the handler of
// its scheme (a handler of our own, installed in a private set of desktop folders, so no browser starts), and
// a scheme with no handler answered with one console line.

#include "platform/clients/DesktopUrlOpener.h"

#include "platform/foundation/Log.h"
#include "testing/ZelvorTest.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

using clients::DesktopUrlOpener;

namespace {

// Sets (or unsets, with nullopt) environment variables for one scope, putting the old values back after.
class ScopedEnv {
 public:
  void set(const char* name, const std::optional<std::string>& value) {
    const char* old = std::getenv(name);
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
      else unsetenv(it->first.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class DesktopUrlOpenerTest : public ZelvorTest {};

}  // namespace

TEST_F(DesktopUrlOpenerTest, ADesktopSessionIsAWaylandOrAnXDisplay) {
  struct Case {
    std::optional<std::string> wayland, x;
    bool session;
  } cases[] = {
      {std::nullopt, std::nullopt, false},
      {std::string(), std::string(), false},
      {std::string("wayland-0"), std::nullopt, true},
      {std::nullopt, std::string(":0"), true},
      {std::string("wayland-0"), std::string(":1"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wayland.value_or("(unset)") + " / " + c.x.value_or("(unset)"));
    ScopedEnv env;
    env.set("WAYLAND_DISPLAY", c.wayland);
    env.set("DISPLAY", c.x);
    EXPECT_EQ(DesktopUrlOpener::hasDesktopSession(), c.session);
  }
}

TEST_F(DesktopUrlOpenerTest, TheURLReachesTheDefaultHandlerOfItsScheme) {
  namespace fs = std::filesystem;
  // The desktop folders GIO reads, all private to this test: its handler is the only one there is.
  fs::path home = fs::path(dataDir()) / "desktop";
  fs::create_directories(home / "data" / "applications");
  fs::create_directories(home / "config");
  fs::path received = home / "received";
  fs::path handler = home / "handler.sh";
  std::ofstream(handler) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << received.string() << ".part'\nmv '"
                         << received.string() << ".part' '" << received.string() << "'\n";
  chmod(handler.c_str(), 0755);
  std::ofstream(home / "data" / "applications" / "zelvor-test-handler.desktop")
      << "[Desktop Entry]\nType=Application\nName=Zelvor test handler\nExec=" << handler.string()
      << " %u\nMimeType=x-scheme-handler/zelvortest;\nNoDisplay=true\n";
  std::ofstream(home / "config" / "mimeapps.list")
      << "[Default Applications]\nx-scheme-handler/zelvortest=zelvor-test-handler.desktop\n";
  ScopedEnv env;
  env.set("XDG_DATA_HOME", (home / "data").string());
  env.set("XDG_DATA_DIRS", (home / "data").string());
  env.set("XDG_CONFIG_HOME", (home / "config").string());
  env.set("XDG_CONFIG_DIRS", (home / "config").string());

  std::vector<std::string> lines;
  platform::Log::setSink([&lines](const std::string& line) { lines.push_back(line); });
  std::optional<bool> launched;
  const std::string url = "zelvortest://help/page?topic=7";
  DesktopUrlOpener::open(url, [&](bool ok) { launched = ok; });
  ASSERT_TRUE(runUntil([&] { return launched.has_value() && fs::exists(received); }, 10));
  EXPECT_TRUE(*launched);
  std::stringstream text;
  text << std::ifstream(received).rdbuf();
  EXPECT_EQ(text.str(), url);
  EXPECT_TRUE(lines.empty());

  // A scheme nothing handles: refused, one line that does not quote the address.
  launched.reset();
  DesktopUrlOpener::open("zelvor-nobody-handles-this://secret-path", [&](bool ok) { launched = ok; });
  ASSERT_TRUE(runUntil([&] { return launched.has_value(); }, 10));
  EXPECT_FALSE(*launched);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].find("secret-path"), std::string::npos);
  platform::Log::setSink(nullptr);
}
