#include "platform/web/WebEngine.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/ProgramModule.h"
#include "platform/web/RemoteWebEngine.h"

#include <unistd.h>

#include <mutex>
#include <string>

namespace web {

namespace {

// Set at the start of main() by a program that links the engine in.
WebEngine* (*linkedIn)() = nullptr;

struct Loaded {
  std::mutex mutex;
  bool tried = false;
  WebEngine* engine = nullptr;
  std::string whyNot;
};

Loaded& loaded() {
  static Loaded* l = new Loaded;  // never destroyed: the warm-up thread may use it during exit
  return *l;
}

// The program's engine runs in the host program beside it (RemoteWebEngine.h).
WebEngine* hostEngine(std::string& whyNot) {
  std::string path = platform::ProgramModule::folder() + "/" + kWebHostProgram;
  if (access(path.c_str(), X_OK) != 0) {
    whyNot = "the web engine's program " + path + " is missing";
    return nullptr;
  }
  return makeRemoteWebEngine(path);
}

}  // namespace

void WebEngine::setLinkedIn(WebEngine* (*factory)()) { linkedIn = factory; }

WebEngine* WebEngine::shared() {
  auto& l = loaded();
  std::lock_guard lock(l.mutex);
  if (!l.tried) {
    l.tried = true;
    l.engine = linkedIn ? linkedIn() : hostEngine(l.whyNot);
    if (!l.engine) platform::Log::linef("web: %s", l.whyNot.c_str());
  }
  return l.engine;
}

WebEngine* WebEngine::ifLoaded() {
  auto& l = loaded();
  std::lock_guard lock(l.mutex);
  return l.engine;
}

const std::string& WebEngine::whyNot() {
  auto& l = loaded();
  std::lock_guard lock(l.mutex);
  return l.whyNot;
}

}  // namespace web
