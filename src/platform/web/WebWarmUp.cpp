#include "platform/web/WebWarmUp.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadName.h"
#include "platform/web/DisplayServer.h"
#include "platform/web/WebEngine.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace web {

namespace {

struct WarmUp {
  WebWarmUp::State state = WebWarmUp::State::NotStarted;
  long pagesBefore = 0;  // pages the engine had made when the warm-up began
  WebEngine* engine = nullptr;
  bool spareMade = false;
  // The warm-up thread's work (the module's load), which exit waits for.
  std::mutex mutex;
  std::condition_variable loaded;
  bool threadStarted = false;  // set on the main thread before the thread starts
  bool threadDone = false;
};

WarmUp& warmUp() {
  static WarmUp* w = new WarmUp;  // never destroyed: the warm-up thread may outlive static destruction
  return *w;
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
  if (auto* engine = WebEngine::ifLoaded()) {
    w.pagesBefore = engine->pagesMade();
    engineLoaded(engine);
    return;
  }
  // A process that leaves while the thread still loads the module would run library constructors over a
  // type system that exit is taking down: leaving waits for the load (bounded, should it hang).
  w.threadStarted = true;
  std::atexit(finish);
  // The display server (an Xvfb when there is no DISPLAY) starts now, beside the module's load: each takes
  // about as long, and the engine's first view needs both.
  DisplayServer::prepare([] {});
  std::thread([] {
    platform::nameThisThread("web-warmup");
    WebEngine* engine = WebEngine::shared();
    platform::RunLoop::main().postFromAnyThread([engine] { engineLoaded(engine); });
    auto& wu = warmUp();
    {
      std::lock_guard lock(wu.mutex);
      wu.threadDone = true;
    }
    wu.loaded.notify_all();
  }).detach();
}

void WebWarmUp::finish() {
  auto& w = warmUp();
  std::unique_lock lock(w.mutex);
  if (!w.threadStarted) return;
  w.loaded.wait_for(lock, std::chrono::seconds(10), [&] { return w.threadDone; });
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
