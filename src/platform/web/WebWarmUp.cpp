#include "platform/web/WebWarmUp.h"

#include "platform/foundation/RunLoop.h"
#include "platform/web/WebEngine.h"

namespace web {

namespace {

struct WarmUp {
  WebWarmUp::State state = WebWarmUp::State::NotStarted;
  long pagesBefore = 0;  // pages the engine had made when the warm-up began
  WebEngine* engine = nullptr;
  bool spareMade = false;
};

WarmUp& warmUp() {
  static WarmUp w;
  return w;
}

// Each step checks that no web view came first: one that did has made its own page.
bool stillFirst(WebEngine* engine) {
  auto& w = warmUp();
  if (engine->pagesMade() == w.pagesBefore) return true;
  w.state = WebWarmUp::State::Skipped;
  return false;
}

void makeSparePage(WebEngine* engine) {
  if (!stillFirst(engine)) return;
  warmUp().spareMade = true;
  engine->makeSparePage([](bool ok) {
    auto& w = warmUp();
    if (w.state == WebWarmUp::State::Preparing) w.state = ok ? WebWarmUp::State::Ready : WebWarmUp::State::Failed;
  });
}

void openDisplay(WebEngine* engine) {
  if (!stillFirst(engine)) return;
  if (!engine->ensureDisplay()) {
    warmUp().state = WebWarmUp::State::Failed;
    return;
  }
  // The spare page in a turn of its own: opening the display and making the engine's first view are the two
  // longest steps on the main loop.
  platform::RunLoop::main().post([engine] { makeSparePage(engine); });
}

void engineLoaded(WebEngine* engine) {
  auto& w = warmUp();
  if (!engine) {
    w.state = WebWarmUp::State::Failed;
    return;
  }
  w.state = WebWarmUp::State::Preparing;
  w.engine = engine;
  if (!stillFirst(engine)) return;
  engine->prepareDisplay([engine] { openDisplay(engine); });
}

}  // namespace

void WebWarmUp::start() {
  auto& w = warmUp();
  if (w.state != State::NotStarted) return;
  w.state = State::LoadingEngine;
  WebEngine* engine = WebEngine::ifLoaded();
  if (engine) w.pagesBefore = engine->pagesMade();
  else engine = WebEngine::shared();  // made at once: its process starts with the display's preparation
  engineLoaded(engine);
}

WebWarmUp::State WebWarmUp::state() {
  auto& w = warmUp();
  bool taken = w.spareMade && !w.engine->hasSparePage();
  if (taken && (w.state == State::Preparing || w.state == State::Ready)) return State::Used;
  return w.state;
}

void WebWarmUp::resetForTesting() {
  auto& w = warmUp();
  w.state = State::NotStarted;
  w.pagesBefore = 0;
  w.engine = nullptr;
  w.spareMade = false;
}

}  // namespace web
