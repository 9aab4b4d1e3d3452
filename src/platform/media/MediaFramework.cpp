#include "platform/media/MediaFramework.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadName.h"
#include "platform/media/MediaBackend.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace media {

namespace {

// Loading the backend, starting it and loading the plugins of a first play of a local clip happens once, on a
// thread of its own; players opened meanwhile start when it is done, so the main loop never waits for it. The
// plugins a first stream play adds (the HTTP source and the TLS stack under it, the HLS demuxer) are loaded
// once asked for (warmUp), on that thread or one of its own.
struct Framework {
  std::mutex mutex;
  std::condition_variable initialised;
  bool started = false;
  bool initDone = false;  // the backend is loaded and started (or missing)
  bool ready = false;     // and the plugins of a local clip are loaded
  bool streamingAsked = false;
  bool streamingLoaded = false;
  bool running = false;  // a thread loads something, or still hands its waiting work to the main loop
  std::vector<std::thread> threads;  // joined by shutDownFramework
  std::vector<std::function<void()>> waiting;  // main-thread work waiting for `ready`
};

Framework& framework() {
  static Framework* f = new Framework;  // never destroyed: the warm-up thread may outlive static destruction
  return *f;
}

// Loads the streaming plugins while they are asked for and not loaded, then ends the thread's work.
void loadStreamingWhileAsked(Framework& f, MediaBackend* backend) {
  std::unique_lock lock(f.mutex);
  while (f.streamingAsked && !f.streamingLoaded) {
    lock.unlock();
    if (backend) backend->loadStreamingPlugins();
    lock.lock();
    f.streamingLoaded = true;
  }
  f.running = false;
  lock.unlock();
  f.initialised.notify_all();
}

void startFrameworkLocked(Framework& f) {
  if (f.started) return;
  f.started = true;
  f.running = true;
  // A process that leaves while a thread still loads the backend or its plugins runs library constructors
  // again over a type system that exit is taking down (GObject aborts on "cannot register existing fundamental
  // type"): leaving waits for the thread (a second or so under load; bounded, should a plugin hang).
  std::atexit([] {
    Framework& fw = framework();
    std::unique_lock lock(fw.mutex);
    fw.initialised.wait_for(lock, std::chrono::seconds(10), [&] { return !fw.running; });
  });
  f.threads.emplace_back([&f] {
    platform::nameThisThread("media-init");
    MediaBackend* backend = MediaBackend::shared();
    if (backend) backend->start();
    {
      std::lock_guard lock(f.mutex);
      f.initDone = true;
    }
    f.initialised.notify_all();
    if (backend) backend->loadPlugins();
    std::vector<std::function<void()>> waiting;
    {
      std::lock_guard lock(f.mutex);
      f.ready = true;
      waiting.swap(f.waiting);
    }
    if (!waiting.empty())
      platform::RunLoop::main().postFromAnyThread([waiting] {
        for (const auto& w : waiting) w();
      });
    loadStreamingWhileAsked(f, backend);
  });
}

}  // namespace

void startFramework() {
  Framework& f = framework();
  std::lock_guard lock(f.mutex);
  startFrameworkLocked(f);
}

void warmUp() {
  Framework& f = framework();
  std::lock_guard lock(f.mutex);
  f.streamingAsked = true;
  if (!f.started) {
    startFrameworkLocked(f);  // its thread goes on to the streaming plugins
    return;
  }
  if (f.running || f.streamingLoaded) return;  // the running thread sees the request before it ends
  f.running = true;
  f.threads.emplace_back([&f] {
    platform::nameThisThread("media-init");
    loadStreamingWhileAsked(f, MediaBackend::shared());
  });
}

void shutDownFramework() {
  Framework& f = framework();
  std::vector<std::thread> threads;
  {
    std::unique_lock lock(f.mutex);
    if (!f.started) return;
    // Bounded, as at exit, should a plugin hang: its thread is then left to the end of the process.
    if (!f.initialised.wait_for(lock, std::chrono::seconds(10), [&] { return !f.running; })) return;
    threads.swap(f.threads);
  }
  for (auto& t : threads) t.join();
  if (MediaBackend* backend = MediaBackend::shared()) backend->shutDown();
}

bool isWarm() {
  Framework& f = framework();
  std::lock_guard lock(f.mutex);
  return f.ready && (!f.streamingAsked || f.streamingLoaded);
}

void whenFrameworkReady(std::function<void()> then) {
  Framework& f = framework();
  {
    std::lock_guard lock(f.mutex);
    if (!f.ready) {
      f.waiting.push_back(std::move(then));
      startFrameworkLocked(f);
      return;
    }
  }
  then();
}

void ensureFrameworkStarted() {
  Framework& f = framework();
  std::unique_lock lock(f.mutex);
  startFrameworkLocked(f);
  f.initialised.wait(lock, [&] { return f.initDone; });
}

}  // namespace media
