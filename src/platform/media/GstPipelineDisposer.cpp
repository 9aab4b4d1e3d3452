#include "platform/media/GstPipelineDisposer.h"
#include "platform/foundation/ThreadName.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

namespace media {

namespace {

constexpr double kQuietSeconds = 0.15;   // no stream data for this long: no download in flight
constexpr double kMaxHoldSeconds = 3.0;  // a released pipeline is stopped this long after release at the latest
constexpr double kStuckSeconds = 5.0;    // a stop running this long is taken for hung
constexpr double kExitWaitSeconds = 5.0;

double disposerSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

struct Retired {
  GstElement* pipeline = nullptr;
  bool settled = false;
  double settledAt = 0;
  double releasedAt = 0;
  double lastMessageAt = 0;
  bool paused = false;  // not PLAYING
  std::function<double()> lastDataAt;
};

}  // namespace

struct GstPipelineDisposer::State {
  mutable std::mutex mutex;
  mutable std::condition_variable wake;     // new work, or exiting
  mutable std::condition_variable changed;  // a pipeline was stopped, or the thread ended
  std::list<Retired> pending;    // waiting to be stopped, while no thread works on them
  size_t outstanding = 0;        // handed over and not yet stopped
  bool exiting = false;
  std::uint64_t generation = 0;  // the live thread's; older threads were left behind
  double busySince = 0;          // when the live thread began its current stop (0: idle)
  bool threadDone = false;
};

namespace {

// Reads what the pipeline says about itself since release: prerolled, failed, ended, or still busy
// (any message). The messages are dropped so that the bus does not grow.
void drainBus(Retired& r, double now) {
  GstBus* bus = gst_element_get_bus(r.pipeline);
  if (!bus) return;
  while (GstMessage* m = gst_bus_pop(bus)) {
    r.lastMessageAt = now;  // buffering, state changes, stream updates: the pipeline is still busy
    GstMessageType t = GST_MESSAGE_TYPE(m);
    if (t == GST_MESSAGE_ERROR || t == GST_MESSAGE_EOS ||
        (t == GST_MESSAGE_ASYNC_DONE && GST_MESSAGE_SRC(m) == GST_OBJECT(r.pipeline))) {
      if (!r.settled) r.settledAt = now;
      r.settled = true;
    }
    gst_message_unref(m);
  }
  gst_object_unref(bus);
}

bool isDue(const Retired& r, double now, bool exiting) {
  if (exiting || now - r.releasedAt >= kMaxHoldSeconds) return true;
  if (!r.settled) return false;
  double last = r.lastDataAt ? r.lastDataAt() : 0;
  return now - std::max({r.settledAt, r.lastMessageAt, last}) >= kQuietSeconds;
}

void run(std::shared_ptr<GstPipelineDisposer::State> s, std::uint64_t generation) {
  platform::nameThisThread("media-dispose");
  std::list<Retired> mine;  // worked on without the lock; given back before every stop
  std::unique_lock lock(s->mutex);
  while (s->generation == generation) {
    if (s->exiting && s->pending.empty()) break;
    mine.splice(mine.end(), s->pending);
    bool exiting = s->exiting;
    lock.unlock();
    double now = disposerSeconds();
    auto due = mine.end();
    for (auto it = mine.begin(); it != mine.end(); ++it) {
      if (!it->paused) {
        // A released player shows and plays nothing; paused, the pipeline only prerolls and downloads.
        gst_element_set_state(it->pipeline, GST_STATE_PAUSED);
        it->paused = true;
      }
      drainBus(*it, now);
      if (due == mine.end() && isDue(*it, now, exiting)) due = it;
    }
    GstElement* p = nullptr;
    if (due != mine.end()) {
      p = due->pipeline;
      mine.erase(due);
    }
    lock.lock();
    s->pending.splice(s->pending.begin(), mine);
    if (!p) {
      if (!s->exiting) s->wake.wait_for(lock, std::chrono::milliseconds(20));
      continue;
    }
    s->busySince = now;
    lock.unlock();
    gst_element_set_state(p, GST_STATE_NULL);
    gst_object_unref(p);
    lock.lock();
    if (s->generation != generation) break;  // taken for hung meanwhile: a newer thread carries on
    s->busySince = 0;
    --s->outstanding;
    s->changed.notify_all();
  }
  if (s->generation == generation) s->threadDone = true;
  s->changed.notify_all();
}

}  // namespace

GstPipelineDisposer& GstPipelineDisposer::shared() {
  static GstPipelineDisposer disposer;
  return disposer;
}

GstPipelineDisposer::GstPipelineDisposer() : state_(std::make_shared<State>()) {
  std::thread(run, state_, state_->generation).detach();
}

GstPipelineDisposer::~GstPipelineDisposer() {
  std::unique_lock lock(state_->mutex);
  state_->exiting = true;
  state_->wake.notify_all();
  // The thread holds the state, so a thread still stuck when the process ends touches nothing freed.
  state_->changed.wait_for(lock, std::chrono::duration<double>(kExitWaitSeconds), [&] { return state_->threadDone; });
}

void GstPipelineDisposer::dispose(GstElement* pipeline, bool settled, bool playing, std::function<double()> lastDataAt) {
  if (!pipeline) return;
  double now = disposerSeconds();
  std::lock_guard lock(state_->mutex);
  if (state_->busySince > 0 && now - state_->busySince > kStuckSeconds) {
    // The stop under way hangs inside GStreamer: leave that thread (and that pipeline) behind and carry
    // on with a new one.
    ++state_->generation;
    --state_->outstanding;
    state_->busySince = 0;
    state_->threadDone = false;
    std::thread(run, state_, state_->generation).detach();
  }
  Retired r;
  r.pipeline = pipeline;
  r.settled = settled;
  r.paused = !playing;
  r.settledAt = now;
  r.releasedAt = now;
  r.lastDataAt = std::move(lastDataAt);
  state_->pending.push_back(std::move(r));
  ++state_->outstanding;
  state_->wake.notify_all();
}

size_t GstPipelineDisposer::pendingCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->outstanding;
}

bool GstPipelineDisposer::waitUntilIdle(double timeoutSeconds) const {
  std::unique_lock lock(state_->mutex);
  return state_->changed.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                  [&] { return state_->outstanding == 0; });
}

}  // namespace media
