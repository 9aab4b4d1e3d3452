/*
 * Plays an item as a list of segments, one engine at a time, and converts between item time and
 * the time of the source that engine has open. Rate changes, seeks, new observers and backend
 * ticks lead to evaluate(), which fires whatever the item time has reached and asks the engine for
 * a wake-up at the next due time. Callbacks can seek or replace the item in the middle of this, so
 * code that runs them compares generation_ afterwards and stops when it has moved on.
 */
#include "platform/media/Player.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioSession.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace media {

namespace {
constexpr double kEpsilon = 1e-6;
constexpr std::int32_t kPlayerTimescale = 1000000000;

platform::Value errorValue(const platform::Error& e) {
  platform::Value v = platform::Value::object();
  v["domain"] = e.domain;
  v["code"] = e.code;
  v["description"] = e.localizedDescription();
  return v;
}
}  // namespace

std::shared_ptr<Player> Player::playerWithURL(const std::string& url) {
  return playerWithPlayerItem(PlayerItem::playerItemWithURL(url));
}

std::shared_ptr<Player> Player::playerWithPlayerItem(std::shared_ptr<PlayerItem> item) {
  // The item is attached after construction because replaceCurrentItemWithPlayerItem needs
  // weak_from_this() and shared_from_this(), which don't work inside a constructor.
  auto p = std::make_shared<Player>();
  p->replaceCurrentItemWithPlayerItem(std::move(item));
  return p;
}

Player::Player() {
  // Removed in the destructor, so the raw pointer never outlives the player.
  routeObserver_ = platform::NotificationCenter::defaultCenter()->addObserverForName(
      AVAudioSessionRouteChangeNotification, nullptr, [this](const platform::Notification&) { routeChanged(); });
  // The starting value for routeChanged(), which reports only a difference from it.
  externalActive_ = isExternalPlaybackActive();
}

Player::~Player() {
  platform::NotificationCenter::defaultCenter()->removeObserver(routeObserver_);
  if (engine_) engine_->close();
  if (item_) item_->player_.reset();
}

platform::Value Player::valueForKeyPath(const std::string& keyPath) const {
  if (keyPath == "rate") return rate_;
  if (keyPath == "externalPlaybackActive") return isExternalPlaybackActive();
  // The item is represented by its address, enough to tell one item from another without keeping
  // it alive.
  if (keyPath == "currentItem") return item_ ? platform::Value(reinterpret_cast<std::uintptr_t>(item_.get())) : platform::Value();
  if (keyPath == "currentItem.timedMetadata") {
    platform::Value v = platform::Value::array();
    if (item_)
      for (const auto& i : item_->timedMetadata()) v.push_back(i.toValue());
    return v;
  }
  return nullptr;
}

// Items and segments

void Player::detachItem() {
  // Clears what belongs to the item and its engine. Rate, volume and time observers belong to the
  // player and carry over to the next item; the new generation makes work already posted for the
  // old one drop out.
  if (engine_) engine_->close();
  engine_.reset();
  if (item_) item_->player_.reset();
  metadata_.clear();
  ready_ = false;
  ended_ = false;
  seeking_ = false;
  segment_ = 0;
  segmentOffset_ = 0;
  lastEvaluated_ = 0;
  firstFrameSeen_ = false;
  ++generation_;
}

void Player::replaceCurrentItemWithPlayerItem(std::shared_ptr<PlayerItem> item) {
  if (item == item_) return;
  platform::Value old = valueForKeyPath("currentItem");
  detachItem();
  if (item) {
    // An item has one player at a time. The other player must let go before player_ is set,
    // because its detachItem() resets that same pointer.
    if (auto other = item->player_.lock(); other && other.get() != this) other->replaceCurrentItemWithPlayerItem(nullptr);
    item->player_ = weak_from_this();
  }
  item_ = std::move(item);
  didChangeValueForKeyPath("currentItem", old);
  if (!item_) return;
  if (item_->segments_.empty()) {
    auto self = shared_from_this();
    auto gen = generation_;
    // Posted so that the caller gets the player back, and can add observers, before the failure is
    // reported. Another item set in the meantime changes the generation and cancels it.
    platform::RunLoop::main().post([self, gen] {
      if (self->generation_ == gen)
        self->engineDidFail(platform::Error::make("AVFoundationErrorDomain", -11800, "The item has no media"));
    });
    return;
  }
  openSegment(0, 0);
}

// Replaces the engine with one for the given segment and recomputes where that segment starts in
// item time. With segments of 10 s and 20 s, opening index 1 at offset 5 sets segmentOffset_ to
// 10; if its sourceStart is 3, the source opens at 8.
void Player::openSegment(size_t index, double offsetInSegment) {
  if (engine_) engine_->close();
  segment_ = index;
  segmentOffset_ = 0;
  for (size_t i = 0; i < index; ++i) segmentOffset_ += item_->segments_[i].duration;
  const auto& seg = item_->segments_[index];
  engine_ = MediaEngine::engineForURL(seg.url);
  engine_->setVolume(volume_, muted_);
  // An asset whose keys were just loaded has its source opened and prerolled already: the player of its
  // one source takes it over instead of opening the stream again.
  std::shared_ptr<PreparedSource> prepared;
  if (item_->segments_.size() == 1 && item_->asset()) prepared = item_->asset()->takePreparedSource(seg.url);
  engine_->openPrepared(seg.url, seg.sourceStart + offsetInSegment, weak_from_this(), std::move(prepared));
  engine_->setRate(rate_);
}

// Rate, volume, external playback

void Player::setRate(double rate) {
  if (rate == rate_) return;
  auto self = shared_from_this();
  platform::Value old = rate_;
  double pos = itemSeconds();
  rate_ = rate;
  // At the end of the item the engine isn't given the new rate; the seek that leaves the end
  // passes it on.
  if (engine_ && !ended_) engine_->setRate(rate);
  if (!std::isnan(pos)) lastEvaluated_ = pos;
  didChangeValueForKeyPath("rate", old);
  if (ready_) {
    // Playback started or stopped: periodic observers hear of it, as they do of a time jump.
    auto gen = generation_;
    platform::RunLoop::main().post([self, gen] {
      if (self->generation_ == gen && self->ready_) self->firePeriodic(true);
    });
  }
  evaluate();
}

void Player::setVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  // Without an engine the values are only stored, and openSegment() hands them to the next one.
  if (engine_) engine_->setVolume(volume_, muted_);
}

void Player::setMuted(bool muted) {
  muted_ = muted;
  if (engine_) engine_->setVolume(volume_, muted_);
}

void Player::setAllowsExternalPlayback(bool allows) {
  allowsExternalPlayback_ = allows;
  routeChanged();
}

bool Player::isExternalPlaybackActive() const {
  return allowsExternalPlayback_ && AudioSession::sharedInstance()->currentRoute().hasOutputOfPortType(AVAudioSessionPortAirPlay);
}

// Runs for route notifications and for changes of the permission alike. The cached value filters
// out calls that change nothing, and since it is a bool that has just flipped, the old value is
// !now.
void Player::routeChanged() {
  bool now = isExternalPlaybackActive();
  if (now == externalActive_) return;
  externalActive_ = now;
  didChangeValueForKeyPath("externalPlaybackActive", !now);
}

std::shared_ptr<const platform::Bitmap> Player::currentVideoFrame() const {
  return engine_ ? engine_->currentFrame() : nullptr;
}

// Time

double Player::itemSeconds() const {
  // NaN tells callers that there is no position yet; they test for it before storing or comparing
  // the result.
  if (!item_ || !ready_ || !engine_) return std::numeric_limits<double>::quiet_NaN();
  // After the end the position is the item's duration, wherever the engine stopped, so a boundary
  // placed exactly at the end is reached.
  if (ended_) {
    double d = item_->duration().seconds();
    if (std::isfinite(d)) return d;
  }
  const auto& seg = item_->segments_[segment_];
  double p = engine_->position();
  if (std::isnan(p)) return lastEvaluated_;
  // Source time to item time: with segmentOffset_ 10 and sourceStart 3, an engine position of 8 is
  // item time 15.
  return std::max(0.0, segmentOffset_ + (p - seg.sourceStart));
}

MediaTime Player::currentTime() const {
  if (!item_) return MediaTime::invalid();
  if (!ready_) return MediaTime::zero();
  return MediaTime::makeWithSeconds(itemSeconds(), kPlayerTimescale);
}

// True while item time moves forward by normal playback. evaluate() schedules wake-ups only then,
// so whatever makes this true again has to call evaluate().
bool Player::advancing() const { return ready_ && !ended_ && !seeking_ && rate_ > 0 && engine_; }

void Player::seekToTime(const MediaTime& time) { seekToTimeCompletionHandler(time, nullptr); }

void Player::seekToTimeCompletionHandler(const MediaTime& time, std::function<void(bool)> completion) {
  // The default tolerance lets the backend land on a key frame, as a plain seek may.
  seekItem(time.seconds(), false, std::move(completion));
}

void Player::seekToTimeToleranceBeforeToleranceAfter(const MediaTime& time, const MediaTime& before,
                                                     const MediaTime& after) {
  seekToTimeToleranceBeforeToleranceAfterCompletionHandler(time, before, after, nullptr);
}

void Player::seekToTimeToleranceBeforeToleranceAfterCompletionHandler(const MediaTime& time, const MediaTime& before,
                                                                      const MediaTime& after,
                                                                      std::function<void(bool)> completion) {
  bool exact = before.isNumeric() && after.isNumeric() && before.seconds() == 0 && after.seconds() == 0;
  seekItem(time.seconds(), exact, std::move(completion));
}

void Player::seekItem(double seconds, bool accurate, std::function<void(bool)> completion) {
  auto self = shared_from_this();
  if (!item_ || !engine_ || std::isnan(seconds)) {
    // Posted rather than called directly, so the completion doesn't run before the seek call has
    // returned.
    if (completion) platform::RunLoop::main().post([completion] { completion(false); });
    return;
  }
  double total = 0;
  for (const auto& s : item_->segments_) total += s.duration;
  seconds = std::max(0.0, seconds);
  double d = item_->duration().seconds();
  // The target is capped only when the duration is finite; otherwise it has no upper limit here.
  if (std::isfinite(d)) seconds = std::min(seconds, d);
  // Supersedes a seek still under way: its finish step sees a different generation, leaves the
  // player's state alone and reports false.
  ++generation_;
  auto gen = generation_;
  // Metadata read ahead belongs to the old position and would otherwise come out at the wrong
  // moment.
  metadata_.clear();
  if (ended_) {
    // Leaving the end: the backend follows the player's rate again.
    ended_ = false;
    engine_->setRate(rate_);
  }
  // Find the segment that holds the target.
  size_t idx = 0;
  double offset = 0;
  // With segments of 10 s and 20 s, a target of 12 passes the first and lands 2 s into the second.
  // A target of exactly 10 also belongs to the second, while 30 stays in the last because there is
  // no segment after it.
  while (idx + 1 < item_->segments_.size() && std::isfinite(item_->segments_[idx].duration) &&
         seconds >= offset + item_->segments_[idx].duration) {
    offset += item_->segments_[idx].duration;
    ++idx;
  }
  (void)total;
  // Moving lastEvaluated_ to the new position keeps the boundaries that were jumped over from
  // firing. The generation is compared again after firePeriodic() and after the completion, since
  // either may start another seek.
  auto finish = [self, gen, completion](bool finished) {
    if (self->generation_ == gen) {
      self->seeking_ = false;
      double pos = self->itemSeconds();
      if (!std::isnan(pos)) self->lastEvaluated_ = pos;
      if (self->ready_) self->firePeriodic(true);
    }
    if (completion) completion(finished && self->generation_ == gen);
    if (self->generation_ == gen) self->evaluate();
  };
  seeking_ = true;
  if (idx != segment_) {
    // The new engine opens directly at the target, so it needs no seek of its own. The finish step
    // is posted, which keeps the completion asynchronous on this path too.
    openSegment(idx, seconds - offset);
    platform::RunLoop::main().post([finish] { finish(true); });
    return;
  }
  engine_->seek(item_->segments_[idx].sourceStart + (seconds - offset), accurate, finish);
}

// Observers

TimeObserverToken Player::addPeriodicTimeObserverForIntervalUsingBlock(const MediaTime& interval,
                                                                       std::function<void(MediaTime)> block) {
  Observer o;
  o.token = nextToken_++;
  o.periodic = true;
  o.interval = interval.seconds();
  // The negated test also catches NaN. With an infinite interval the observer still fires on
  // starts, stops and seeks, but not because time has passed.
  if (!(o.interval > 0)) o.interval = std::numeric_limits<double>::infinity();
  double pos = itemSeconds();
  o.lastFired = std::isnan(pos) ? 0 : pos;
  o.periodicBlock = std::make_shared<std::function<void(MediaTime)>>(std::move(block));
  observers_.push_back(o);
  if (advancing()) {
    auto self = shared_from_this();
    auto token = o.token;
    // The lookup by token skips an observer removed before this runs. The block is held by its own
    // pointer and the loop ends after the call, because the block may change observers_ and
    // invalidate the iteration.
    platform::RunLoop::main().post([self, token] {
      for (auto& ob : self->observers_)
        if (ob.token == token && ob.periodic) {
          double p = self->itemSeconds();
          ob.lastFired = std::isnan(p) ? 0 : p;
          auto block = ob.periodicBlock;
          (*block)(self->currentTime());
          break;
        }
    });
  }
  evaluate();
  return o.token;
}

TimeObserverToken Player::addBoundaryTimeObserverForTimesUsingBlock(const std::vector<MediaTime>& times,
                                                                     std::function<void()> block) {
  Observer o;
  o.token = nextToken_++;
  o.periodic = false;
  for (const auto& t : times)
    if (t.isNumeric()) o.times.push_back(t.seconds());
  // evaluate() takes the first time still ahead as the next wake-up and stops looking, so it
  // relies on this order.
  std::sort(o.times.begin(), o.times.end());
  o.boundaryBlock = std::make_shared<std::function<void()>>(std::move(block));
  observers_.push_back(o);
  evaluate();
  return o.token;
}

void Player::removeTimeObserver(TimeObserverToken token) {
  observers_.erase(std::remove_if(observers_.begin(), observers_.end(), [&](const Observer& o) { return o.token == token; }),
                   observers_.end());
}

void Player::firePeriodic(bool) {
  double pos = itemSeconds();
  // Tokens are collected first and looked up again one by one, because a block may add or remove
  // observers while this runs.
  std::vector<TimeObserverToken> tokens;
  for (const auto& o : observers_)
    if (o.periodic) tokens.push_back(o.token);
  auto self = shared_from_this();
  for (auto token : tokens) {
    auto it = std::find_if(observers_.begin(), observers_.end(), [&](const Observer& o) { return o.token == token; });
    if (it == observers_.end()) continue;
    // Restarts the interval from here: an interval of 5 fired early at 7 is next due at 12, not at
    // 10.
    it->lastFired = std::isnan(pos) ? 0 : pos;
    auto block = it->periodicBlock;
    (*block)(currentTime());
  }
}

void Player::evaluate() {
  if (!item_ || !ready_ || !engine_) return;
  auto self = shared_from_this();
  // Remembered so that a callback which seeks or replaces the item ends this pass; pos would then
  // describe a position that no longer counts.
  auto gen = generation_;
  double pos = itemSeconds();
  if (std::isnan(pos)) return;

  // ended_ is let in because engineDidReachEnd() sets it before the last pass, when advancing() is
  // already false.
  if (advancing() || ended_) {
    // Boundaries passed by normal playback, in time order.
    struct Due { double t; TimeObserverToken token; };
    std::vector<Due> due;
    for (const auto& o : observers_)
      if (!o.periodic)
        for (double t : o.times)
          if (t > lastEvaluated_ + kEpsilon && t <= pos + kEpsilon) due.push_back({t, o.token});
    // A stable sort keeps observers with the same time in the order they were added.
    std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.t < b.t; });
    for (const auto& d : due) {
      auto it = std::find_if(observers_.begin(), observers_.end(), [&](const Observer& o) { return o.token == d.token; });
      if (it == observers_.end()) continue;
      auto block = it->boundaryBlock;
      (*block)();
      if (generation_ != gen) return;
    }
    // Periodic observers whose interval has run out.
    std::vector<TimeObserverToken> tokens;
    for (const auto& o : observers_)
      if (o.periodic && pos + kEpsilon >= o.lastFired + o.interval) tokens.push_back(o.token);
    for (auto token : tokens) {
      auto it = std::find_if(observers_.begin(), observers_.end(), [&](const Observer& o) { return o.token == token; });
      if (it == observers_.end()) continue;
      it->lastFired = pos;
      auto block = it->periodicBlock;
      (*block)(currentTime());
      if (generation_ != gen) return;
    }
  }
  lastEvaluated_ = pos;

  // Timed metadata is delivered when playback reaches it, however early the backend read it.
  while (!metadata_.empty() && metadata_.front().time <= pos + kEpsilon && !seeking_) {
    // The group leaves the queue before anyone is told, so an evaluate() started from a callback
    // can't deliver it a second time.
    auto items = std::move(metadata_.front().items);
    metadata_.erase(metadata_.begin());
    platform::Value old = valueForKeyPath("currentItem.timedMetadata");
    item_->setTimedMetadata(std::move(items));
    if (generation_ != gen) return;
    didChangeValueForKeyPath("currentItem.timedMetadata", old);
    if (generation_ != gen) return;
  }

  // While paused, seeking or ended no wake-up is requested; setRate() and the end of a seek
  // evaluate again.
  if (!advancing()) return;
  // The end of a composition's piece.
  const auto& seg = item_->segments_[segment_];
  double segEnd = segmentOffset_ + seg.duration;
  // A segment may stop before its source does, so its end is found here by time and handled like
  // an end reported by the engine.
  if (std::isfinite(seg.duration) && pos + kEpsilon >= segEnd) {
    engineDidReachEnd();
    return;
  }
  // Finds the earliest of the segment's end, the next periodic call, the next boundary and the
  // next metadata group. One tick is enough, as each pass works out the next.
  double next = std::numeric_limits<double>::infinity();
  if (std::isfinite(seg.duration)) next = segEnd;
  for (const auto& o : observers_) {
    if (o.periodic) next = std::min(next, o.lastFired + o.interval);
    else
      for (double t : o.times)
        if (t > pos + kEpsilon) { next = std::min(next, t); break; }
  }
  if (!metadata_.empty()) next = std::min(next, metadata_.front().time);
  // Back from item time to source time, the reverse of itemSeconds(): with segmentOffset_ 10 and
  // sourceStart 3, item time 15 is source time 8.
  if (std::isfinite(next)) engine_->scheduleTick(seg.sourceStart + (next - segmentOffset_));
}

// Backend events

void Player::engineDidBecomeReady(double durationSeconds) {
  if (!item_) return;
  auto self = shared_from_this();
  auto gen = generation_;
  if (ready_) {  // the next piece of a composition
    evaluate();
    return;
  }
  ready_ = true;
  MediaTime d;
  // Segments with their own lengths decide the duration, whatever the source reports: a 20 s cut
  // from a 60 s file gives 20 s. Only a single open-ended segment uses the engine's value, where
  // infinity becomes indefinite.
  if (item_->segments_.size() > 1 || std::isfinite(item_->segments_[0].duration)) {
    d = MediaTime::zero();
    for (const auto& s : item_->segments_) d = d + s.range.duration;
  } else if (std::isinf(durationSeconds)) {
    d = MediaTime::indefinite();
  } else {
    d = MediaTime::makeWithSeconds(durationSeconds, kPlayerTimescale);
  }
  // Status comes last, so whoever reacts to ReadyToPlay finds duration, loaded ranges and
  // buffering already set. The check after each setter stops the rest if the generation changed
  // inside it.
  item_->setDuration(d);
  if (generation_ != gen) return;
  if (d.isNumeric()) item_->setLoadedTimeRanges({TimeRange::make(MediaTime::zero(), d)});
  if (generation_ != gen) return;
  item_->setBuffering(true, false);
  if (generation_ != gen) return;
  item_->setStatus(PlayerItemStatus::ReadyToPlay);
  if (generation_ != gen) return;
  // Boundaries count from the starting position, so playback that begins at 30 s doesn't fire one
  // at 10 s.
  lastEvaluated_ = std::max(0.0, itemSeconds());
  if (rate_ != 0) firePeriodic(true);
  if (generation_ != gen) return;
  evaluate();
}

void Player::engineDidFail(const platform::Error& error) {
  if (!item_) return;
  auto self = shared_from_this();
  // Kept locally because an observer of the status or rate may replace the current item, and the
  // notification must still name the one that failed.
  auto item = item_;
  bool wasReady = ready_;
  // Pending seeks then report false, and posted periodic calls are dropped.
  ++generation_;
  if (engine_) engine_->setRate(0);
  item->setStatus(PlayerItemStatus::Failed, error);
  if (rate_ != 0) {
    platform::Value old = rate_;
    rate_ = 0;
    didChangeValueForKeyPath("rate", old);
  }
  // A failure before the item was ready shows only in its status; the notification is for playback
  // that could already run.
  if (wasReady) {
    platform::Value info = platform::Value::object();
    info[AVPlayerItemFailedToPlayToEndTimeErrorKey] = errorValue(error);
    platform::NotificationCenter::defaultCenter()->post(AVPlayerItemFailedToPlayToEndTimeNotification, item, info);
  }
}

void Player::engineDidReachEnd() {
  if (!item_ || ended_) return;
  auto self = shared_from_this();
  // The end of any segment but the last only moves on to the next one; rate and notifications stay
  // untouched.
  if (segment_ + 1 < item_->segments_.size()) {
    openSegment(segment_ + 1, 0);
    return;
  }
  if (!ready_) return;
  auto gen = generation_;
  // Set before evaluate() so that the position reads as the full duration and advancing() is
  // false, which keeps that pass from coming back here or scheduling a tick.
  ended_ = true;
  evaluate();  // boundaries and intervals that end exactly at the end
  if (generation_ != gen) return;
  auto item = item_;
  if (rate_ != 0) {
    platform::Value old = rate_;
    // The rate drops to 0 before the notification, so an observer that seeks back and plays again
    // isn't stopped afterwards.
    rate_ = 0;
    if (engine_) engine_->setRate(0);
    didChangeValueForKeyPath("rate", old);
    if (generation_ != gen) return;
  }
  platform::NotificationCenter::defaultCenter()->post(AVPlayerItemDidPlayToEndTimeNotification, item);
}

void Player::engineDidReadMetadata(std::vector<MetadataItem> items, double sourceSeconds) {
  if (!item_ || items.empty()) return;
  const auto& seg = item_->segments_[segment_];
  double t = segmentOffset_ + (sourceSeconds - seg.sourceStart);
  MediaTime mt = MediaTime::makeWithSeconds(t, kPlayerTimescale);
  for (auto& i : items) i.time = mt;
  // Keeps the queue sorted, since evaluate() looks only at the front. upper_bound places a group
  // behind others of the same time, so they come out in order of arrival.
  auto at = std::upper_bound(metadata_.begin(), metadata_.end(), t,
                             [](double v, const PendingMetadata& m) { return v < m.time; });
  metadata_.insert(at, PendingMetadata{t, std::move(items)});
  evaluate();
}

void Player::engineBufferingChanged(bool likelyToKeepUp, bool bufferEmpty) {
  // Reports before readiness are ignored; engineDidBecomeReady() sets the first buffering state
  // itself.
  if (item_ && ready_) item_->setBuffering(likelyToKeepUp, bufferEmpty);
}

void Player::engineDidStall() {
  if (!item_) return;
  auto item = item_;
  item->setBuffering(false, true);
  platform::NotificationCenter::defaultCenter()->post(AVPlayerItemPlaybackStalledNotification, item);
}

void Player::engineDidLogAccess(const AccessLogEvent& event) {
  if (item_) item_->appendAccessLogEvent(event);
}

void Player::engineDidRenderFirstFrame() {
  // The flag is reset in detachItem() alone, so seeks and later segments of the same item don't
  // call the handler again.
  if (firstFrameSeen_) return;
  firstFrameSeen_ = true;
  if (firstFrameHandler_) firstFrameHandler_();
}

void Player::engineTick() {
  // A block run by evaluate() may release the last outside reference to the player; this one keeps
  // it alive until the call is over.
  auto self = shared_from_this();
  evaluate();
}

}  // namespace media
