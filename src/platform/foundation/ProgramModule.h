#pragma once
// A module of the program: a shared library built beside the executable (zelvor-web.so, zelvor-media.so) that
// holds an engine kept out of the program's start, loaded the first time it is needed. The module calls back
// into the program, which exports its own namespaces for it (cmake/program-exports.map).

#include <string>

namespace platform {

class ProgramModule {
 public:
  // Loads <folder of the running program>/<fileName> and returns its extern "C" function `entry`; null with
  // whyNot set when the file is missing, does not load, or lacks the entry. Any thread.
  static void* entryPoint(const std::string& fileName, const char* entry, std::string& whyNot);
};

}  // namespace platform
