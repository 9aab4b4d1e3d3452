// zelvor: the application. Parses the command line, picks the device profile and runs the main loop.

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Options {
  std::string device = "phone";
  std::string orientation = "portrait";
  double runFor = -1;  // seconds; negative runs until interrupted
};

void usage() {
  std::fprintf(stderr,
               "usage: zelvor [--device phone|tablet] [--orientation portrait|landscape] [--run-for SECONDS]\n");
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (a == "--device") {
      const char* v = value();
      if (!v || (std::string(v) != "phone" && std::string(v) != "tablet")) return false;
      o.device = v;
    } else if (a == "--orientation") {
      const char* v = value();
      if (!v || (std::string(v) != "portrait" && std::string(v) != "landscape")) return false;
      o.orientation = v;
    } else if (a == "--run-for") {
      const char* v = value();
      if (!v) return false;
      char* end = nullptr;
      o.runFor = std::strtod(v, &end);
      if (*end) return false;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) {
    usage();
    return 2;
  }
  bool tablet = o.device == "tablet";
  bool landscape = o.orientation == "landscape";
  double w = tablet ? 768 : 375, h = tablet ? 1024 : 667;
  if (landscape) std::swap(w, h);
  std::printf("zelvor %s\n", ZELVOR_VERSION);
  std::printf("device: %s, %s, %.0fx%.0f points at scale 2\n", tablet ? "tablet" : "phone", o.orientation.c_str(),
              w, h);
  std::fflush(stdout);

  auto& loop = platform::RunLoop::main();
  if (o.runFor >= 0) loop.postDelayed(o.runFor, [&loop] { loop.stop(); });
  loop.run();
  platform::Log::line("zelvor: run loop stopped");
  return 0;
}
