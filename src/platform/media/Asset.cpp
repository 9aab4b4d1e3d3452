/*
 * Tracks what is known about a media source and hands out its duration, tracks and playability. An
 * inspection, asynchronous or blocking, ends in applySourceInfo, which fills the status, error and
 * info members that the getters read. An asynchronous load may also leave an opened source behind
 * for one player to take. A composition skips inspection for itself and keeps a list of segments,
 * which inserting extends and removing trims, and its duration is their sum.
 */
#include "platform/media/Asset.h"

#include "platform/foundation/RunLoop.h"

#include <cmath>
#include <limits>

namespace media {

namespace {
// applySourceInfo and the Composition constructor both walk this list, so a key added here gets a
// status in either kind of asset.
const char* kKeys[] = {"duration", "tracks", "playable"};
// Ticks per second for durations built from the engine's seconds: 2.5 s becomes 2500/1000.
constexpr std::int32_t kAssetTimescale = 1000;
}  // namespace

std::string normalizedMediaURL(const std::string& urlOrPath) {
  if (!urlOrPath.empty() && urlOrPath[0] == '/') return "file://" + urlOrPath;
  return urlOrPath;
}

std::shared_ptr<Asset> Asset::URLAssetWithURL(const std::string& url) { return std::make_shared<Asset>(url); }

Asset::Asset(std::string url) : url_(normalizedMediaURL(url)) {}

// Writes *error only for a failed key with a recorded error; otherwise the caller's value stays
// untouched.
KeyValueStatus Asset::statusOfValueForKeyError(const std::string& key, platform::Error* error) const {
  auto it = status_.find(key);
  if (it == status_.end()) return KeyValueStatus::Unknown;
  if (error && it->second == KeyValueStatus::Failed) {
    auto e = errors_.find(key);
    if (e != errors_.end()) *error = e->second;
  }
  return it->second;
}

void Asset::applySourceInfo(const SourceInfo& info) {
  info_ = info;
  info_.prepared.reset();  // kept apart (takePreparedSource), never copied along with the keys
  for (const char* key : kKeys) {
    // An unsuccessful inspection fails every key, while a successful one that names a failing key
    // fails that key alone.
    if (!info.loaded || key == info.failingKey) {
      status_[key] = KeyValueStatus::Failed;
      // A failure that carries no error domain still gets a generic error, so a failed key has
      // something to report.
      errors_[key] = info.error.domain.empty() ? platform::Error::make("AVFoundationErrorDomain", -11800) : info.error;
    } else {
      status_[key] = KeyValueStatus::Loaded;
    }
  }
}

void Asset::loadValuesAsynchronouslyForKeysCompletionHandler(const std::vector<std::string>& keys,
                                                            std::function<void()> completion) {
  // Failed counts as done, so asking again does not retry a failed load; an empty key list is done
  // at once.
  bool allDone = true;
  for (const auto& k : keys) {
    auto st = statusOfValueForKeyError(k);
    if (st != KeyValueStatus::Loaded && st != KeyValueStatus::Failed) allDone = false;
  }
  if (allDone) {
    // Posted rather than called here, so a finished load still answers through the run loop.
    if (completion) platform::RunLoop::main().post(std::move(completion));
    return;
  }
  // Queued before the inspecting_ check, so a caller arriving during an inspection waits for that
  // one instead of starting another.
  if (completion) waiting_.push_back(std::move(completion));
  if (inspecting_) return;
  inspecting_ = true;
  // Loading is not Unknown: a getter called in the meantime finds "duration" marked, if it was
  // requested, and returns its fallback instead of starting a blocking inspection.
  for (const auto& k : keys) status_[k] = KeyValueStatus::Loading;
  // The completion keeps the asset alive until the answer arrives, as a loading request does.
  auto self = shared_from_this();
  MediaEngine::inspectURL(url_, [self](SourceInfo info) {
    self->inspecting_ = false;
    self->applySourceInfo(info);
    if (info.loaded && info.prepared) {
      self->prepared_ = std::move(info.prepared);
      // Real time: the stream behind it runs on the wall clock, whatever the application's clock does.
      std::weak_ptr<Asset> weak = self;
      // Weak pointers keep the timer from prolonging either life. The identity check below spares
      // a different source that a later load may have stored in the meantime.
      std::weak_ptr<PreparedSource> held = self->prepared_;
      platform::RunLoop::main().addRealTimeout(kPreparedSourceSeconds, [weak, held] {
        auto asset = weak.lock();
        if (asset && !held.expired() && asset->prepared_ == held.lock()) asset->prepared_.reset();
      });
    }
    info.prepared.reset();
    // The list is moved out first, because a completion may call the loader again and append to
    // waiting_ while this loop runs.
    auto waiting = std::move(self->waiting_);
    self->waiting_.clear();
    for (auto& w : waiting) w();
  });
}

void Asset::loadNowIfUnknown() const {
  // The "duration" status stands for all keys here, since applySourceInfo sets them together.
  if (statusOfValueForKeyError("duration") != KeyValueStatus::Unknown || url_.empty()) return;
  // Reading a key that was never loaded blocks until it is, as the platform does; local files take a
  // few milliseconds.
  const_cast<Asset*>(this)->applySourceInfo(inspectSourceSynchronously(url_));
}

MediaTime Asset::duration() const {
  loadNowIfUnknown();
  if (statusOfValueForKeyError("duration") != KeyValueStatus::Loaded) return MediaTime::invalid();
  // Infinite seconds mark a source without an end, which has no tick count to convert.
  if (std::isinf(info_.duration)) return MediaTime::indefinite();
  return MediaTime::makeWithSeconds(info_.duration, kAssetTimescale);
}

bool Asset::isPlayable() const {
  loadNowIfUnknown();
  return statusOfValueForKeyError("playable") == KeyValueStatus::Loaded && info_.playable;
}

std::vector<MediaTrack> Asset::tracks() const {
  loadNowIfUnknown();
  if (statusOfValueForKeyError("tracks") != KeyValueStatus::Loaded) return {};
  return info_.tracks;
}

std::vector<MediaTrack> Asset::tracksWithMediaType(const std::string& mediaType) const {
  std::vector<MediaTrack> out;
  for (const auto& t : tracks())
    if (t.mediaType == mediaType) out.push_back(t);
  return out;
}

// Compares with the normalized URL, so a bare path does not match. Moving the pointer out empties
// the member, which makes a second call return null.
std::shared_ptr<PreparedSource> Asset::takePreparedSource(const std::string& url) {
  if (url != url_) return nullptr;
  return std::move(prepared_);
}

// One segment covers the whole source. Its range has an invalid duration unless a finite one is
// loaded, and insertTimeRangeOfAssetAtTimeError then falls back to duration().
std::vector<Asset::Segment> Asset::segments() const {
  Segment s;
  s.url = url_;
  s.sourceStart = 0;
  s.duration = std::numeric_limits<double>::infinity();
  // Never loads: making a player item must not block on the network.
  bool loaded = statusOfValueForKeyError("duration") == KeyValueStatus::Loaded && std::isfinite(info_.duration);
  s.range = TimeRange::make(MediaTime::zero(), loaded ? MediaTime::makeWithSeconds(info_.duration, kAssetTimescale)
                                                      : MediaTime::invalid());
  return {s};
}

// Composition

std::shared_ptr<Composition> Composition::composition() { return std::make_shared<Composition>(); }

Composition::Composition() : Asset("") {
  // Marked loaded from the start, so status checks pass and the blocking load has nothing to do.
  for (const char* key : kKeys) status_[key] = KeyValueStatus::Loaded;
}

bool Composition::insertTimeRangeOfAssetAtTimeError(const TimeRange& range, const std::shared_ptr<Asset>& asset,
                                                    const MediaTime& at, platform::Error* error) {
  // Checked before anything changes, so a rejected call leaves the pieces as they were.
  if (!asset || !range.start.isNumeric() || !range.duration.isNumeric() || range.duration.value < 0) {
    if (error) *error = platform::Error::make("AVFoundationErrorDomain", -11800, "The operation could not be completed");
    return false;
  }
  if (asset->statusOfValueForKeyError("duration") != KeyValueStatus::Loaded &&
      !dynamic_cast<Composition*>(asset.get())) {
    SourceInfo info = inspectSourceSynchronously(asset->URL());
    if (!info.loaded) {
      if (error) *error = info.error;
      return false;
    }
    asset->applySourceInfo(info);
  }
  // Compositions of compositions flatten into their pieces.
  std::vector<Segment> sources = asset->segments();
  MediaTime cursor = MediaTime::zero();
  MediaTime wantStart = range.start, wantEnd = range.end();
  // Walks the sources on the asset's own timeline and keeps each overlap with the wanted range.
  // With two 10 s sources and a range of 8 to 13, the first gives its last 2 s and the second its
  // first 3 s. The list is a copy, so a composition can be inserted into itself.
  for (const auto& src : sources) {
    MediaTime srcDur = src.range.duration.isNumeric() ? src.range.duration : asset->duration();
    MediaTime pieceStart = cursor, pieceEnd = cursor + srcDur;
    cursor = pieceEnd;
    MediaTime from = pieceStart < wantStart ? wantStart : pieceStart;
    MediaTime to = wantEnd < pieceEnd ? wantEnd : pieceEnd;
    // No overlap: a source at 0 to 10 against a range from 12 gives from = 12 and to = 10.
    if (!(from < to)) continue;
    Segment s;
    s.url = src.url;
    s.range = TimeRange::make(src.range.start + (from - pieceStart), to - from);
    s.sourceStart = s.range.start.seconds();
    s.duration = s.range.duration.seconds();
    pieces_.push_back(s);
  }
  (void)at;  // appending at the end is the only placement clips use
  // The first asset that yields tracks describes the whole composition; later inserts leave them
  // alone.
  if (tracks_.empty()) tracks_ = asset->tracks();
  return true;
}

void Composition::removeTimeRange(const TimeRange& range) {
  if (range.isEmpty()) return;
  std::vector<Segment> kept;
  MediaTime cursor = MediaTime::zero();
  MediaTime cutStart = range.start, cutEnd = range.end();
  // Rebuilds the list, with cursor holding each piece's start in composition time. Each piece may
  // leave a part before the cut and a part after it: cutting 3 to 5 from a single 10 s piece
  // leaves 0 to 3 and 5 to 10.
  for (const auto& p : pieces_) {
    MediaTime pStart = cursor, pEnd = cursor + p.range.duration;
    cursor = pEnd;
    auto keep = [&](MediaTime from, MediaTime to) {  // composition times within this piece
      if (!(from < to)) return;
      Segment s = p;
      s.range = TimeRange::make(p.range.start + (from - pStart), to - from);
      s.sourceStart = s.range.start.seconds();
      s.duration = s.range.duration.seconds();
      kept.push_back(s);
    };
    // Both cut edges are clamped to the piece, so one wholly outside the cut survives through
    // exactly one of these calls, and one wholly inside it through neither.
    keep(pStart, cutStart < pEnd ? (cutStart < pStart ? pStart : cutStart) : pEnd);
    keep(cutEnd > pStart ? (cutEnd > pEnd ? pEnd : cutEnd) : pStart, pEnd);
  }
  pieces_ = std::move(kept);
}

void Composition::loadValuesAsynchronouslyForKeysCompletionHandler(const std::vector<std::string>&,
                                                                  std::function<void()> completion) {
  if (completion) platform::RunLoop::main().post(std::move(completion));
}

MediaTime Composition::duration() const {
  MediaTime total = MediaTime::zero();
  for (const auto& p : pieces_) total = total + p.range.duration;
  return total;
}

bool Composition::isPlayable() const { return !pieces_.empty(); }

std::vector<MediaTrack> Composition::tracks() const { return tracks_; }

}  // namespace media
