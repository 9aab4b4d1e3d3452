#pragma once
// zelvor's command line, read twice: by the program itself (main.cpp), which refuses a wrong one before it
// loads anything, and by the application (ZelvorProgram.cpp).

#include <map>
#include <string>

namespace app {

struct Options {
  std::string brand = "004";
  std::string device = "phone";
  std::string orientation = "portrait";
  std::string configUrl;   // empty: the embedded back end
  std::string dataDir;     // empty: the default data directory
  std::string screenshot;  // written when the program exits on its own
  std::string exitAfter;   // "", "main-view", "web-view" or a number of seconds
  std::string script;      // a script of taps; the program exits when it ends
  std::string openUrl;     // a link handed to the application at launch
  bool headless = false;   // no window even on a desktop
};

// The brands by generic number, with their resource folders.
const std::map<std::string, std::string>& brandFolders();
// False for a command line to refuse (usage() says what is allowed).
bool parseCommandLine(int argc, char** argv, Options& o);
void usage();

}  // namespace app
