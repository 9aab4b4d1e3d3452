/*
 * Reads the arguments once, left to right, writing each accepted value straight into the caller's
 * Options and stopping at the first one it cannot accept. The keys of the brand table are also the
 * values --brand allows, while the usage text lists them separately, so a new brand needs both
 * changed. Parsing prints nothing itself.
 */
#include "app/CommandLine.h"

#include <cstdio>
#include <cstdlib>

namespace app {

namespace {

bool isNumber(const std::string& s) {
  // Without this an empty text would pass: strtod reads nothing, returns 0 and leaves end on the
  // terminator.
  if (s.empty()) return false;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  // The whole text must be used up: "2.5" passes, "5s" stops at the s, "-1" is below zero.
  return *end == '\0' && v >= 0;
}

}  // namespace

const std::map<std::string, std::string>& brandFolders() {
  static const std::map<std::string, std::string> folders{{"004", "zev"}, {"009", "zqv"}, {"008", "zsp"}};
  return folders;
}

void usage() {
  std::fprintf(stderr,
               "usage: zelvor [--brand 004|009|008] [--device phone|tablet] [--orientation portrait|landscape]\n"
               "              [--config-url URL] [--data-dir DIR] [--screenshot FILE.png] [--headless]\n"
               "              [--exit-after main-view|web-view|SECONDS | --script FILE] [--open-url URL]\n"
               "With DISPLAY or WAYLAND_DISPLAY set, the application opens in a window unless --headless,\n"
               "--script or --exit-after is given.\n");
}

// After a refusal, o keeps the values accepted before it; a repeated option keeps its last value.
bool parseCommandLine(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--headless") {
      o.headless = true;
      continue;
    }
    if (i + 1 >= argc) return false;
    // Taken as the value even if it looks like an option: "--script --headless" names a script
    // called "--headless".
    std::string v = argv[++i];
    if (a == "--brand" && brandFolders().count(v)) o.brand = v;
    else if (a == "--device" && (v == "phone" || v == "tablet")) o.device = v;
    else if (a == "--orientation" && (v == "portrait" || v == "landscape")) o.orientation = v;
    else if (a == "--config-url" && !v.empty()) o.configUrl = v;
    else if (a == "--data-dir" && !v.empty()) o.dataDir = v;
    else if (a == "--screenshot" && !v.empty()) o.screenshot = v;
    else if (a == "--exit-after" && (v == "main-view" || v == "web-view" || isNumber(v))) o.exitAfter = v;
    else if (a == "--script" && !v.empty()) o.script = v;
    else if (a == "--open-url" && !v.empty()) o.openUrl = v;
    else return false;
  }
  // A script decides when the program ends.
  return o.script.empty() || o.exitAfter.empty();
}

}  // namespace app
