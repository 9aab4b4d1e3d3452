#include "platform/gst/GstPipelineDisposer.h"
#include "platform/foundation/ThreadName.h"
#include "platform/foundation/MemoryUse.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <list>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace media {

namespace {

constexpr double kQuietSeconds = 0.15;   // no stream data for this long: no download in flight
constexpr double kMaxHoldSeconds = 3.0;  // a released pipeline is stopped this long after release at the latest
// Released pipelines left to settle at once; beyond, the oldest is stopped at once, without waiting for
// it to settle. With their decoders kept shut, released pipelines settle within about a second, so only a
// storm of releases comes near it (about 30 pending at 60 releases a second); it stays well above that,
// because a pipeline stopped before it is quiet may keep its HTTP connection for good.
constexpr size_t kMaxHeld = 32;
constexpr size_t kMaxStops = 4;  // stops running at once, each on its own thread
constexpr double kStuckSeconds = 5.0;    // a stop running this long is taken for hung
constexpr double kExitWaitSeconds = 5.0;

double disposerSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// What reaches the decoders of a released pipeline: the first arrival tells that its demuxer is running.
struct Inputs {
  std::atomic<double> firstDataAt{0};
};

struct Retired {
  GstElement* pipeline = nullptr;
  bool settled = false;
  double settledAt = 0;
  double releasedAt = 0;
  double lastMessageAt = 0;
  bool paused = false;  // not PLAYING
  std::shared_ptr<Inputs> inputs;  // set once its decoders are shut
  std::function<double()> lastDataAt;
};

}  // namespace

struct GstPipelineDisposer::State {
  mutable std::mutex mutex;
  mutable std::condition_variable wake;     // new work, a stop done, or exiting
  mutable std::condition_variable changed;  // a pipeline was stopped, or the holding thread ended
  std::list<Retired> arrived;               // handed over, not yet seen by the holding thread
  std::list<GstElement*> due;               // to be stopped as soon as a stop may start
  std::map<std::uint64_t, double> stopping; // stops under way (id: since when), not yet taken for hung
  std::uint64_t nextStop = 0;
  size_t outstanding = 0;  // handed over and not yet stopped (hung stops no longer count)
  bool exiting = false;
  bool holderDone = false;
  // The threads, joined once done, so that none still runs when the process ends: the holding thread, and
  // the stops (by id) with those that have ended.
  std::thread holder;
  std::map<std::uint64_t, std::thread> stopThreads;
  std::vector<std::uint64_t> stopsEnded;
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
  // Media reaching the decoders means the demuxer runs: past the start that a stop must not cut into.
  double running = r.inputs ? r.inputs->firstDataAt.load() : 0;
  if (!r.settled && running == 0) return false;
  double settledAt = r.settled ? r.settledAt : running;
  double last = r.lastDataAt ? r.lastDataAt() : 0;
  return now - std::max({settledAt, r.lastMessageAt, last}) >= kQuietSeconds;
}

// Withholds what sets up a decoder (caps) or stands in for media (gaps) at decodebin3's inputs; the rest
// passes, and records when media first came.
GstPadProbeReturn withholdCaps(GstPad*, GstPadProbeInfo* info, gpointer data) {
  auto& inputs = **static_cast<std::shared_ptr<Inputs>*>(data);
  double zero = 0;
  inputs.firstDataAt.compare_exchange_strong(zero, disposerSeconds());
  GstEvent* event = (info->type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) ? GST_PAD_PROBE_INFO_EVENT(info) : nullptr;
  if (event && (GST_EVENT_TYPE(event) == GST_EVENT_CAPS || GST_EVENT_TYPE(event) == GST_EVENT_GAP))
    return GST_PAD_PROBE_DROP;
  return GST_PAD_PROBE_OK;
}

void quietenPad(GstPad* pad, const std::shared_ptr<Inputs>& inputs) {
  if (GST_PAD_DIRECTION(pad) != GST_PAD_SINK) return;
  gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_DATA_DOWNSTREAM, withholdCaps, new std::shared_ptr<Inputs>(inputs),
                    [](gpointer p) { delete static_cast<std::shared_ptr<Inputs>*>(p); });
}

// A released pipeline opens no decoder: its decoding bin never learns the caps of its inputs. Decoders
// are costly to open, and GStreamer's libav elements open and close them one at a time across the whole
// process: released pipelines still prerolling held up every stop (waiting for that lock) and every new
// player's start for seconds, so that in a storm of releases they piled up by the hundred. Without caps,
// its first media fails the pipeline (not negotiated; the HLS demuxer reports "Internal data stream
// error.") and the demuxer winds its downloads down by itself: it settles and goes quiet within about a
// second, with no connection left open.
std::shared_ptr<Inputs> quieten(GstElement* pipeline) {
  auto inputs = std::make_shared<Inputs>();
  GstIterator* it = gst_bin_iterate_recurse(GST_BIN(pipeline));
  GValue v = G_VALUE_INIT;
  while (gst_iterator_next(it, &v) == GST_ITERATOR_OK) {
    auto* element = GST_ELEMENT(g_value_get_object(&v));
    GstElementFactory* f = gst_element_get_factory(element);
    if (f && std::strcmp(GST_OBJECT_NAME(f), "decodebin3") == 0) {
      GstIterator* pads = gst_element_iterate_sink_pads(element);
      GValue p = G_VALUE_INIT;
      while (gst_iterator_next(pads, &p) == GST_ITERATOR_OK) {
        quietenPad(GST_PAD(g_value_get_object(&p)), inputs);
        g_value_reset(&p);
      }
      g_value_unset(&p);
      gst_iterator_free(pads);
      // and the inputs it makes later
      g_signal_connect_data(element, "pad-added",
                            G_CALLBACK(+[](GstElement*, GstPad* pad, gpointer d) {
                              quietenPad(pad, *static_cast<std::shared_ptr<Inputs>*>(d));
                            }),
                            new std::shared_ptr<Inputs>(inputs),
                            GClosureNotify(+[](gpointer d, GClosure*) { delete static_cast<std::shared_ptr<Inputs>*>(d); }),
                            GConnectFlags(0));
    }
    g_value_reset(&v);
  }
  g_value_unset(&v);
  gst_iterator_free(it);
  return inputs;
}

void stop(std::shared_ptr<GstPipelineDisposer::State> s, std::uint64_t id, GstElement* pipeline) {
  platform::nameThisThread("media-stop");
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  // The pipeline's frames and queues went back to the arenas of its streaming threads: return them.
  platform::releaseFreeMemory();
  std::lock_guard lock(s->mutex);
  if (s->stopping.erase(id) > 0) --s->outstanding;  // else taken for hung meanwhile, and counted then
  s->stopsEnded.push_back(id);  // joined by the next startStops: nothing of this thread needs the lock again
  s->changed.notify_all();
  s->wake.notify_all();
}

// Starts the stops that may start now: at most kMaxStops at once, a hung one no longer counting (its
// thread and pipeline are left behind). Called with the lock held.
void startStops(const std::shared_ptr<GstPipelineDisposer::State>& s, double now) {
  for (std::uint64_t id : s->stopsEnded) {
    auto t = s->stopThreads.find(id);
    if (t == s->stopThreads.end()) continue;
    t->second.join();
    s->stopThreads.erase(t);
  }
  s->stopsEnded.clear();
  for (auto it = s->stopping.begin(); it != s->stopping.end();) {
    if (now - it->second > kStuckSeconds) {
      if (auto t = s->stopThreads.find(it->first); t != s->stopThreads.end()) {
        t->second.detach();  // hung: left behind with its pipeline
        s->stopThreads.erase(t);
      }
      it = s->stopping.erase(it);
      --s->outstanding;
      s->changed.notify_all();
    } else {
      ++it;
    }
  }
  while (s->stopping.size() < kMaxStops && !s->due.empty()) {
    GstElement* p = s->due.front();
    s->due.pop_front();
    std::uint64_t id = ++s->nextStop;
    s->stopping[id] = now;
    s->stopThreads.emplace(id, std::thread(stop, s, id, p));
  }
}

// The holding thread: pauses released pipelines, keeps their decoders shut, and lets them settle before
// they are stopped. It never stops one itself (a stop can hang), and calls GStreamer only outside the
// lock.
void hold(std::shared_ptr<GstPipelineDisposer::State> s) {
  platform::nameThisThread("media-dispose");
  std::list<Retired> held;  // oldest first
  std::unique_lock lock(s->mutex);
  for (;;) {
    held.splice(held.end(), s->arrived);
    bool exiting = s->exiting;
    if (exiting && held.empty()) break;
    lock.unlock();
    double now = disposerSeconds();
    std::list<GstElement*> due;
    for (auto it = held.begin(); it != held.end();) {
      if (!it->inputs) it->inputs = quieten(it->pipeline);
      if (!it->paused) {
        // A released player shows and plays nothing; paused, the pipeline only prerolls and downloads.
        gst_element_set_state(it->pipeline, GST_STATE_PAUSED);
        it->paused = true;
      }
      drainBus(*it, now);
      // Beyond the bound, the oldest go at once: every pipeline held keeps its threads and sockets.
      if (isDue(*it, now, exiting) || held.size() > kMaxHeld) {
        due.push_back(it->pipeline);
        it = held.erase(it);
      } else {
        ++it;
      }
    }
    lock.lock();
    s->due.splice(s->due.end(), due);
    startStops(s, now);
    if (!s->exiting) s->wake.wait_for(lock, std::chrono::milliseconds(20));
  }
  s->holderDone = true;
  s->changed.notify_all();
}

}  // namespace

GstPipelineDisposer& GstPipelineDisposer::shared() {
  // Never destroyed: the pipeline worker's threads may still hand a pipeline over while the process ends,
  // after every static object has gone. The end's wait is the guard's, destroyed with the other statics.
  static GstPipelineDisposer* disposer = new GstPipelineDisposer;
  struct ExitWait {
    ~ExitWait() { disposer->finishAtExit(); }
  };
  static ExitWait exitWait;
  return *disposer;
}

GstPipelineDisposer::GstPipelineDisposer() : state_(std::make_shared<State>()) {
  state_->holder = std::thread(hold, state_);
}

void GstPipelineDisposer::finishAtExit() {
  std::unique_lock lock(state_->mutex);
  state_->exiting = true;
  state_->wake.notify_all();
  // The threads hold the state, so a stop still stuck when the process ends touches nothing freed.
  bool done = state_->changed.wait_for(lock, std::chrono::duration<double>(kExitWaitSeconds), [&] {
    startStops(state_, disposerSeconds());
    return state_->holderDone && state_->outstanding == 0;
  });
  startStops(state_, disposerSeconds());  // joins the stops that ended last
  // The holding thread ends once nothing is held; a stop that hangs leaves its thread (and the holder
  // waiting for it) to the end of the process.
  if (done && state_->holder.joinable()) {
    std::thread holder = std::move(state_->holder);
    lock.unlock();
    holder.join();
  }
}

void GstPipelineDisposer::dispose(GstElement* pipeline, bool settled, bool playing, std::function<double()> lastDataAt) {
  if (!pipeline) return;
  double now = disposerSeconds();
  Retired r;
  r.pipeline = pipeline;
  r.settled = settled;
  r.paused = !playing;
  r.settledAt = now;
  r.releasedAt = now;
  r.lastDataAt = std::move(lastDataAt);
  std::lock_guard lock(state_->mutex);
  state_->arrived.push_back(std::move(r));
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
