/*
 * Answers questions about the display by passing each one to the process's engine; with no engine
 * there is no display, and the reason given is why the engine could not be had.
 */
#include "platform/web/WebDisplay.h"

#include "platform/web/WebEngine.h"

namespace web {

namespace {
const std::string kNone;
}

bool Display::ensure() {
  auto* engine = WebEngine::shared();
  return engine && engine->ensureDisplay();
}

const std::string& Display::reason() {
  auto* engine = WebEngine::shared();
  return engine ? engine->displayReason() : WebEngine::whyNot();
}

const std::string& Display::name() {
  auto* engine = WebEngine::shared();
  return engine ? engine->displayName() : kNone;
}

bool Display::startedOwnServer() {
  auto* engine = WebEngine::shared();
  return engine && engine->startedOwnDisplay();
}

}  // namespace web
