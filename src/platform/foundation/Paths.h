#pragma once
// Where the application keeps its files: the data directory (stores, caches) and the resources folder.

#include <string>

namespace platform {

class Paths {
 public:
  // $ZELVOR_DATA_DIR, else $XDG_DATA_HOME/zelvor, else ~/.local/share/zelvor. Made on first use (0700).
  static std::string dataDirectory();
  static void setDataDirectory(const std::string& dir);
  // $ZELVOR_RESOURCES_DIR, else the resources/ folder of the source tree.
  static std::string resourcesDirectory();
  static void setResourcesDirectory(const std::string& dir);
  // Makes the directory and its parents, each made with mode 0700; true when it exists afterwards.
  static bool makeDirectories(const std::string& dir);
};

}  // namespace platform
