#include "platform/web/WebEngine.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/ProgramModule.h"

#include <string>

namespace web {

namespace {

// Set at the start of main() by a program that links the engine in.
WebEngine* (*linkedIn)() = nullptr;

struct Loaded {
  bool tried = false;
  WebEngine* engine = nullptr;
  std::string whyNot;
};

Loaded& loaded() {
  static Loaded l;
  return l;
}

WebEngine* loadModule(std::string& whyNot) {
  auto factory = reinterpret_cast<WebEngine* (*)()>(
      platform::ProgramModule::entryPoint("zelvor-web.so", "zelvor_web_engine", whyNot));
  return factory ? factory() : nullptr;
}

}  // namespace

void WebEngine::setLinkedIn(WebEngine* (*factory)()) { linkedIn = factory; }

WebEngine* WebEngine::shared() {
  auto& l = loaded();
  if (!l.tried) {
    l.tried = true;
    l.engine = linkedIn ? linkedIn() : loadModule(l.whyNot);
    if (!l.engine) platform::Log::linef("web: %s", l.whyNot.c_str());
  }
  return l.engine;
}

const std::string& WebEngine::whyNot() { return loaded().whyNot; }

}  // namespace web
