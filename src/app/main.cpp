// zelvor: the program. Reads its command line and refuses a wrong one before anything else is loaded, then
// loads the application (ZelvorProgram.cpp, the module zelvor-app.so beside the program) and runs it. The
// application and the libraries under it (the view toolkit, the network layer, fonts, locale data: some
// seventy shared libraries) cost about a hundred milliseconds and twenty megabytes to load and start; a
// command line that is refused costs none of it.

#include "app/CommandLine.h"
#include "platform/foundation/LeakSuppressions.h"
#include "platform/foundation/ProgramModule.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  app::Options options;
  if (!app::parseCommandLine(argc, argv, options)) {
    app::usage();
    return 2;
  }
  // Global: the engines it loads later (the web view's, the media backend) call back into the application.
  // Nothing else runs yet, so the plain loader will do (ProgramModule::entryPoint says why it does not later).
  std::string path = platform::ProgramModule::folder() + "/zelvor-app.so";
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
  auto run = module ? reinterpret_cast<int (*)(int, char**)>(dlsym(module, "zelvor_main")) : nullptr;
  if (!run) {
    const char* e = dlerror();
    std::fprintf(stderr, "zelvor: cannot load the application %s: %s\n", path.c_str(), e ? e : "no zelvor_main");
    return 1;
  }
  return run(argc, argv);
}
