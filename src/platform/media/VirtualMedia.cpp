/*
 * Registers made-up media under virtual URLs, answers inspections of them, and plays them through
 * an engine driven by run-loop timers. An engine copies its description in open, waits for the
 * ready timer, and from then on computes its position from the clock instead of storing it. Calls
 * that change the rate, position or tick end in schedule, which sets timers again for the nearest
 * media event and the tick. Listener calls may destroy the engine, so code that goes on after one
 * first checks the shared alive flag.
 */
#include "platform/media/VirtualMedia.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace media {

namespace {
constexpr const char* kScheme = "virtual://";
}

std::shared_ptr<VirtualMedia> VirtualMedia::shared() { return platform::Singletons::get<VirtualMedia>(); }

std::string VirtualMedia::registerMedia(const std::string& name, VirtualMediaDescription description) {
  // Registering a name again replaces its description; an engine that is already open keeps the
  // copy it took.
  media_[name] = std::move(description);
  return kScheme + name;
}

bool VirtualMedia::isVirtualURL(const std::string& url) { return url.rfind(kScheme, 0) == 0; }

const VirtualMediaDescription* VirtualMedia::find(const std::string& url) const {
  if (!isVirtualURL(url)) return nullptr;
  auto it = media_.find(url.substr(std::char_traits<char>::length(kScheme)));
  return it == media_.end() ? nullptr : &it->second;
}

MetadataItem VirtualMedia::textItem(const std::string& value) {
  MetadataItem i;
  i.keySpace = "org.id3";
  i.key = "TXXX";
  i.value = value;
  return i;
}

SourceInfo inspectVirtualURLSynchronously(const std::string& url) {
  SourceInfo info;
  const auto* d = VirtualMedia::shared()->find(url);
  if (!d) {
    info.error = platform::Error::make(platform::kUrlErrorDomain, -1100, "The requested URL was not found on this server.");
    return info;
  }
  if (d->openError) {
    info.error = *d->openError;
    return info;
  }
  info.loaded = true;
  info.duration = d->duration;
  info.playable = true;
  // Ids count only the tracks that exist: sound with metadata but no video gives "soun" 1 and
  // "meta" 2.
  int id = 1;
  if (d->hasVideo) info.tracks.push_back({id++, "vide"});
  if (d->hasAudio) info.tracks.push_back({id++, "soun"});
  if (!d->metadata.empty()) info.tracks.push_back({id++, "meta"});
  info.failingKey = d->failingKey;
  return info;
}

void inspectVirtualURL(const std::string& url, std::function<void(SourceInfo)> completion) {
  const auto* d = VirtualMedia::shared()->find(url);
  double delay = d ? d->inspectAfter : 0;
  // The result is fixed now and only its delivery waits, so a later registration under this name
  // does not alter it.
  SourceInfo info = inspectVirtualURLSynchronously(url);
  platform::RunLoop::main().postDelayed(delay, [info, completion] { completion(info); });
}

namespace {

// Plays a description against the run loop's clock. Position = base + (now - baseClock) * rate while
// playing; every future event (readiness, the end, an error, a stall, a tick) is a run-loop timer.
class VirtualEngine : public MediaEngine {
 public:
  // The flag is cleared for callbacks that are still on the stack: they hold their own pointer to
  // it and can read it after the engine is gone.
  ~VirtualEngine() override {
    *alive_ = false;
    close();
  }

  void open(const std::string& url, double startSeconds, std::weak_ptr<MediaEngineListener> listener) override {
    listener_ = std::move(listener);
    const auto* d = VirtualMedia::shared()->find(url);
    if (d) desc_ = *d;
    base_ = std::max(0.0, startSeconds);
    auto fail = [this](platform::Error e) {
      if (auto l = listener_.lock()) l->engineDidFail(e);
    };
    if (!d) {
      // Even a missing URL is reported from a timer, so the listener hears of the failure after
      // open has returned.
      oneShot(readyTimer_, 0, [fail] {
        fail(platform::Error::make(platform::kUrlErrorDomain, -1100, "The requested URL was not found on this server."));
      });
      return;
    }
    if (desc_.openError) {
      auto e = *desc_.openError;
      oneShot(readyTimer_, desc_.readyAfter, [fail, e] { fail(e); });
      return;
    }
    // The lambda holds its own copy of the flag pointer. Reading alive_ through this after a
    // listener call could touch a destroyed engine.
    oneShot(readyTimer_, desc_.readyAfter, [this, alive = alive_] {
      ready_ = true;
      // Playing time counts from readiness. If setRate(1) came at clock 0 and the engine is ready
      // at 0.1, the position would otherwise jump by 0.1.
      rebase();
      auto l = listener_.lock();
      if (!l) return;
      if (desc_.indicatedBitrate > 0) {
        AccessLogEvent e;
        e.URI = "virtual";
        e.indicatedBitrate = desc_.indicatedBitrate;
        e.observedBitrate = desc_.indicatedBitrate;
        l->engineDidLogAccess(e);
        if (!*alive) return;
      }
      deliverMetadataFrom(base_);
      if (!*alive) return;
      l->engineDidBecomeReady(desc_.duration);
      if (!*alive) return;
      if (desc_.hasVideo) l->engineDidRenderFirstFrame();
      if (!*alive) return;
      schedule();
    });
  }

  void setRate(double rate) override {
    // The time played so far is folded in at the old rate before the new one applies. From base 2
    // at rate 1, three seconds later the base becomes 5; at rate 2 one more second then gives 7.
    base_ = position();
    baseClock_ = now();
    rate_ = rate;
    schedule();
  }

  // With key frames every 2 seconds, an inexact seek to 5 lands on 4 and one to 6 stays at 6. The
  // small 1e-9 keeps a quotient just under a whole number from falling back a full interval.
  void seek(double seconds, bool accurate, std::function<void(bool)> done) override {
    // An inexact seek starts at a key frame, as a decoder can only start there without decoding its way in.
    if (!accurate && desc_.keyFrameInterval > 0 && std::isfinite(seconds))
      seconds = std::floor(seconds / desc_.keyFrameInterval + 1e-9) * desc_.keyFrameInterval;
    base_ = std::clamp(seconds, 0.0, std::isfinite(desc_.duration) ? desc_.duration : seconds);
    baseClock_ = now();
    ended_ = false;
    // A seek still waiting is told false at once. Its timer is replaced below, so only the newest
    // seek can report true.
    if (pendingSeek_) pendingSeek_(false);
    pendingSeek_ = std::move(done);
    deliverMetadataFrom(base_);
    // Seeks finish on the next turn of the loop, as real ones finish asynchronously.
    oneShot(seekTimer_, 0, [this, alive = alive_] {
      // The callback is moved out and the member cleared before the call, so the callback may
      // start another seek. In that case the new pendingSeek_ makes schedule set no timers until
      // that seek finishes too.
      auto done = std::move(pendingSeek_);
      pendingSeek_ = nullptr;
      if (done) done(true);
      if (*alive) schedule();
    });
  }

  // Elapsed time counts from the later of baseClock_ and stallEnd_. With base 4, rate 1 and a
  // stall from clock 10 to 13, clock 12 still gives 4 and clock 15 gives 6.
  double position() const override {
    double p = base_;
    // During a stall the position stands still until the stall ends.
    if (ready_ && rate_ != 0 && !ended_) p += std::max(0.0, now() - std::max(baseClock_, stallEnd_)) * rate_;
    if (std::isfinite(desc_.duration)) p = std::min(p, desc_.duration);
    return std::max(0.0, p);
  }

  void setVolume(double, bool) override {}

  std::shared_ptr<const platform::Bitmap> currentFrame() const override {
    if (!ready_ || !desc_.hasVideo) return nullptr;
    // A flat grey frame whose shade follows the position, enough for screenshots of layouts.
    auto b = std::make_shared<platform::Bitmap>();
    b->width = 16;
    b->height = 9;
    b->stride = 64;
    // The shade runs from 28 to 227 in ten steps a second and starts over every 20 seconds;
    // position 1.5 gives 43.
    std::uint8_t shade = std::uint8_t(int(position() * 10) % 200 + 28);
    b->pixels.assign(size_t(b->stride) * b->height, 0);
    for (size_t i = 0; i < b->pixels.size(); i += 4) {
      b->pixels[i] = b->pixels[i + 1] = b->pixels[i + 2] = shade;
      b->pixels[i + 3] = 255;
    }
    return b;
  }

  void scheduleTick(double sourceSeconds) override {
    tickAt_ = sourceSeconds;
    schedule();
  }

  void close() override {
    for (auto* t : {&readyTimer_, &eventTimer_, &tickTimer_, &seekTimer_})
      if (*t) (*t)->invalidate();
    // A seek still waiting is dropped without its callback being called.
    pendingSeek_ = nullptr;
    listener_.reset();
  }

 private:
  static double now() { return platform::RunLoop::main().now(); }

  void rebase() { baseClock_ = now(); }

  void oneShot(std::shared_ptr<platform::Timer>& slot, double delay, std::function<void()> f) {
    // Each slot holds one live timer, so the old one must be stopped before its pointer is
    // overwritten.
    if (slot) slot->invalidate();
    slot = platform::Timer::scheduled(delay, false, [f](platform::Timer&) { f(); }, platform::RunLoopMode::Common);
  }

  // Hands over all items from that time onward at once, each with its media time, not when
  // playback reaches them. It loops over a copy because the listener may destroy the engine and
  // desc_ with it.
  void deliverMetadataFrom(double from) {
    auto l = listener_.lock();
    if (!l) return;
    auto alive = alive_;
    auto all = desc_.metadata;
    for (const auto& [t, items] : all)
      if (t + 1e-9 >= from) {
        l->engineDidReadMetadata(items, t);
        if (!*alive) return;
      }
  }

  // The next event of the media itself (end, error, stall) and the player's tick.
  void schedule() {
    if (eventTimer_) eventTimer_->invalidate();
    if (tickTimer_) tickTimer_->invalidate();
    // While not ready, paused, ended or seeking, no timers are left running; whatever ends that
    // state has to call schedule again.
    if (!ready_ || rate_ <= 0 || ended_ || pendingSeek_) return;
    double pos = position();
    // The kinds are 0 for the end, 1 for the play error and 2 for the stall, as mediaEvent reads
    // them.
    struct Next { double at; int kind; };
    std::vector<Next> events;
    if (std::isfinite(desc_.duration)) events.push_back({desc_.duration, 0});
    if (desc_.playError && desc_.errorAt >= pos) events.push_back({desc_.errorAt, 1});
    if (desc_.stallAt >= 0 && desc_.stallAt >= pos && !stalled_) events.push_back({desc_.stallAt, 2});
    if (!events.empty()) {
      // On a tie min_element keeps the first entry, so the end wins over an error or a stall at
      // the same media time.
      auto e = *std::min_element(events.begin(), events.end(), [](const Next& a, const Next& b) { return a.at < b.at; });
      oneShot(eventTimer_, std::max(0.0, (e.at - pos) / rate_), [this, e, alive = alive_] {
        if (*alive) mediaEvent(e.kind);
      });
    }
    // Infinity means no tick is wanted. A tick behind the position is not armed but stays stored,
    // so a seek back before it can arm it again.
    if (tickAt_ >= pos - 1e-9 && std::isfinite(tickAt_)) {
      double when = std::max(0.0, (tickAt_ - pos) / rate_);
      oneShot(tickTimer_, when, [this] {
        // Cleared before the call so that the listener can ask for its next tick from inside
        // engineTick without losing it.
        tickAt_ = std::numeric_limits<double>::infinity();
        if (auto l = listener_.lock()) l->engineTick();
      });
    }
  }

  void mediaEvent(int kind) {
    auto l = listener_.lock();
    if (!l) return;
    if (kind == 0) {
      // Sets the exact duration, as the timer may fire slightly off it. Once ended_ is set, a new
      // rate does not restart playback; only a seek clears it.
      base_ = desc_.duration;
      ended_ = true;
      l->engineDidReachEnd();
    } else if (kind == 1) {
      // Must come before the rate is zeroed, or the time played since baseClock_ would be lost.
      base_ = position();
      rate_ = 0;
      l->engineDidFail(*desc_.playError);
    } else {
      // Set before schedule runs again, because stallAt may equal the current position and would
      // fire at once. Nothing resets it, so an engine stalls once even after seeking back.
      stalled_ = true;
      if (desc_.stallFor > 0) {
        base_ = position();
        baseClock_ = now();
        stallEnd_ = now() + desc_.stallFor;
      }
      auto alive = alive_;
      l->engineDidStall();
      if (*alive) schedule();
    }
  }

  // Cleared when the engine goes, so that a timer whose listener call replaced the engine stops there.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  VirtualMediaDescription desc_;
  std::weak_ptr<MediaEngineListener> listener_;
  bool ready_ = false;
  bool ended_ = false;
  bool stalled_ = false;
  // Minus infinity lies before every clock value, so position() counts from baseClock_ until a
  // stall sets it.
  double stallEnd_ = -std::numeric_limits<double>::infinity();
  double rate_ = 0;
  double base_ = 0;
  double baseClock_ = 0;
  double tickAt_ = std::numeric_limits<double>::infinity();
  std::function<void(bool)> pendingSeek_;
  std::shared_ptr<platform::Timer> readyTimer_, eventTimer_, tickTimer_, seekTimer_;
};

}  // namespace

std::unique_ptr<MediaEngine> makeVirtualEngine() { return std::make_unique<VirtualEngine>(); }

}  // namespace media
