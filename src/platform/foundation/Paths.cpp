#include "ZelvorSourceDir.h"
#include "platform/foundation/Paths.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace platform {

namespace {
std::mutex gMutex;
std::string gData;
std::string gResources;

std::string envOr(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : "";
}
}  // namespace

bool Paths::makeDirectories(const std::string& dir) {
  // Each folder made here is the owner's alone (0700, whatever the umask): other users of the machine
  // must not list, delete or plant files of the stores. Folders that exist already are left as they are.
  std::error_code ec;
  if (std::filesystem::is_directory(dir, ec)) return true;  // the usual case: one look, not one per folder
  std::filesystem::path path(dir);
  std::filesystem::path built;
  for (const auto& part : path) {
    built /= part;
    if (built.empty() || std::filesystem::is_directory(built, ec)) continue;
    if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST) return false;
    ::chmod(built.c_str(), 0700);  // mkdir applies the umask, which may take the owner's bits away
  }
  return std::filesystem::is_directory(dir, ec);
}

std::string Paths::dataDirectory() {
  std::lock_guard lock(gMutex);
  if (gData.empty()) {
    gData = envOr("ZELVOR_DATA_DIR");
    if (gData.empty()) {
      std::string xdg = envOr("XDG_DATA_HOME");
      gData = xdg.empty() ? envOr("HOME") + "/.local/share/zelvor" : xdg + "/zelvor";
    }
  }
  makeDirectories(gData);
  return gData;
}

void Paths::setDataDirectory(const std::string& dir) {
  std::lock_guard lock(gMutex);
  gData = dir;
}

std::string Paths::resourcesDirectory() {
  std::lock_guard lock(gMutex);
  if (gResources.empty()) {
    gResources = envOr("ZELVOR_RESOURCES_DIR");
    if (gResources.empty()) gResources = std::string(ZELVOR_SOURCE_DIR) + "/resources";
  }
  return gResources;
}

void Paths::setResourcesDirectory(const std::string& dir) {
  std::lock_guard lock(gMutex);
  gResources = dir;
}

}  // namespace platform
