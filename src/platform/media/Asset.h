#pragma once
// A piece of media: a URL asset (a file or a stream), or a composition of time ranges of other assets.
// The keys "duration", "tracks" and "playable" are loaded on request and asynchronously; until then
// their status is unknown and reading them gives the defaults.

#include "platform/foundation/Error.h"
#include "platform/media/MediaEngine.h"
#include "platform/media/MediaTime.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace media {

enum class KeyValueStatus : long { Unknown = 0, Loading = 1, Loaded = 2, Failed = 3, Cancelled = 4 };

class Asset : public std::enable_shared_from_this<Asset> {
 public:
  // A URL ("file:///...", "http://...", "virtual://name") or an absolute file path.
  static std::shared_ptr<Asset> URLAssetWithURL(const std::string& url);
  explicit Asset(std::string url);
  virtual ~Asset() = default;

  const std::string& URL() const { return url_; }

  KeyValueStatus statusOfValueForKeyError(const std::string& key, platform::Error* error = nullptr) const;
  // Loads the keys once; the completion runs on the main thread after every key is loaded or failed.
  virtual void loadValuesAsynchronouslyForKeysCompletionHandler(const std::vector<std::string>& keys,
                                                               std::function<void()> completion);

  // Reading one of these before its key was loaded loads it first (blocking); invalid when it failed,
  // indefinite for a live stream.
  virtual MediaTime duration() const;
  virtual bool isPlayable() const;
  virtual std::vector<MediaTrack> tracks() const;
  std::vector<MediaTrack> tracksWithMediaType(const std::string& mediaType) const;

  // A piece of a source, as a player plays it.
  struct Segment {
    std::string url;
    double sourceStart = 0;
    double duration = 0;  // infinity: to the source's end
    TimeRange range;      // the same piece as exact media times (compositions)
  };
  // The sources a player item plays, in order, fixed when the item is made.
  virtual std::vector<Segment> segments() const;

  // The source the key loading opened, for the first player that plays this asset's `url` (once: a second
  // player opens its own). Null when there is none: never loaded asynchronously, already taken, or let go
  // because no player came for it within kPreparedSourceSeconds.
  std::shared_ptr<PreparedSource> takePreparedSource(const std::string& url);
  // How long a loaded asset keeps its opened source for a player: a paused live stream falls behind the
  // live edge while it waits, and its pipeline holds threads and a connection.
  static constexpr double kPreparedSourceSeconds = 5;

 // Records what inspecting the source gave, as a finished load does.
  void applySourceInfo(const SourceInfo& info);

 protected:
  void loadNowIfUnknown() const;
  std::string url_;
  std::map<std::string, KeyValueStatus> status_;
  std::map<std::string, platform::Error> errors_;
  SourceInfo info_;
  bool inspecting_ = false;
  std::vector<std::function<void()>> waiting_;
  std::shared_ptr<PreparedSource> prepared_;
};

// A mutable composition: time ranges of assets laid end to end.
class Composition : public Asset {
 public:
  static std::shared_ptr<Composition> composition();
  Composition();

  // Appends the asset's range at the given time (only the end of the composition is supported, which is
  // what clips need). The asset's duration must be loaded or loadable; it is inspected synchronously when
  // it is not (a local file: a few milliseconds). False with an error when the asset cannot be read.
  bool insertTimeRangeOfAssetAtTimeError(const TimeRange& range, const std::shared_ptr<Asset>& asset,
                                         const MediaTime& at, platform::Error* error = nullptr);
  // Cuts the range out; what follows it moves up.
  void removeTimeRange(const TimeRange& range);

  void loadValuesAsynchronouslyForKeysCompletionHandler(const std::vector<std::string>& keys,
                                                       std::function<void()> completion) override;
  MediaTime duration() const override;
  bool isPlayable() const override;
  std::vector<MediaTrack> tracks() const override;
  std::vector<Segment> segments() const override { return pieces_; }

 private:
  std::vector<Segment> pieces_;
  std::vector<MediaTrack> tracks_;
};

// Inspects a source on the calling thread (used for compositions and by the asynchronous load).
SourceInfo inspectSourceSynchronously(const std::string& url);
// "file://" URL for an absolute path; URLs are returned unchanged.
std::string normalizedMediaURL(const std::string& urlOrPath);

}  // namespace media
