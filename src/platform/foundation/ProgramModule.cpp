#include "platform/foundation/ProgramModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace platform {

namespace {

std::string programFolder() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string p(path, size_t(n));
  auto slash = p.rfind('/');
  return slash == std::string::npos ? "." : p.substr(0, slash);
}

}  // namespace

void* ProgramModule::entryPoint(const std::string& fileName, const char* entry, std::string& whyNot) {
  std::string path = programFolder() + "/" + fileName;
  // Local: the engine's libraries stay out of the way of anything loaded later.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* e = dlerror();
    whyNot = "the module " + fileName + " cannot be loaded (" + std::string(e ? e : path) +
             "); it is built beside the program";
    return nullptr;
  }
  void* function = dlsym(module, entry);
  if (!function) whyNot = path + " has no " + entry + ": not a module of this program";
  return function;
}

}  // namespace platform
