#pragma once
// A module of the program: a shared library built beside the executable, loaded the first time it is needed
// (the application itself, zelvor-app.so, once the command line is accepted; the media engine zelvor-media.so;
// the desktop window's and sound server's modules). A module calls back into the application, which exports its
// own namespaces for it (cmake/program-exports.map).

#include <climits>
#include <string>

#include <unistd.h>

namespace platform {

class ProgramModule {
 public:
  // Loads <folder of the running program>/<fileName> and returns its extern "C" function `entry`; null with
  // whyNot set when the file is missing, does not load, or lacks the entry. Any thread. The module's symbols
  // stay its own.
  //
  // Loading goes through GLib's module lock: the libraries of the web engine call GLib's module loader from
  // their constructors, that is under the dynamic loader's lock, while GStreamer loads its plugins on other
  // threads with the two locks taken the other way round. Taking GLib's first, as GStreamer does, cannot
  // deadlock.
  static void* entryPoint(const std::string& fileName, const char* entry, std::string& whyNot);

  // The folder of the running program (where its modules are).
  static std::string folder() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    std::string p(path, size_t(n));
    auto slash = p.rfind('/');
    return slash == std::string::npos ? "." : p.substr(0, slash);
  }
};

}  // namespace platform
