#pragma once
// One piece of media as a player plays it: its status, duration, buffering state, timed metadata and
// access log. An item belongs to at most one player at a time; the player drives all of its state.
//
// Observable key paths: "status", "duration", "playbackLikelyToKeepUp", "playbackBufferEmpty",
// "loadedTimeRanges", "timedMetadata". Notifications (object: the item): the end, failure-to-end,
// stall and new-access-log names below.

#include "platform/foundation/Error.h"
#include "platform/media/Asset.h"
#include "platform/media/KeyValueObservable.h"
#include "platform/media/MetadataItem.h"

#include <memory>
#include <optional>
#include <vector>

namespace media {

inline constexpr const char* AVPlayerItemDidPlayToEndTimeNotification = "AVPlayerItemDidPlayToEndTimeNotification";
inline constexpr const char* AVPlayerItemFailedToPlayToEndTimeNotification =
    "AVPlayerItemFailedToPlayToEndTimeNotification";
inline constexpr const char* AVPlayerItemFailedToPlayToEndTimeErrorKey = "AVPlayerItemFailedToPlayToEndTimeErrorKey";
inline constexpr const char* AVPlayerItemPlaybackStalledNotification = "AVPlayerItemPlaybackStalledNotification";
inline constexpr const char* AVPlayerItemNewAccessLogEntryNotification = "AVPlayerItemNewAccessLogEntryNotification";

enum class PlayerItemStatus : long { Unknown = 0, ReadyToPlay = 1, Failed = 2 };

class AccessLog {
 public:
  const std::vector<AccessLogEvent>& events() const { return events_; }
  void append(const AccessLogEvent& e) { events_.push_back(e); }

 private:
  std::vector<AccessLogEvent> events_;
};

class Player;

class PlayerItem : public KeyValueObservable, public std::enable_shared_from_this<PlayerItem> {
 public:
  static std::shared_ptr<PlayerItem> playerItemWithAsset(std::shared_ptr<Asset> asset);
  static std::shared_ptr<PlayerItem> playerItemWithURL(const std::string& url);
  explicit PlayerItem(std::shared_ptr<Asset> asset);

  std::shared_ptr<Asset> asset() const { return asset_; }
  PlayerItemStatus status() const { return status_; }
  const std::optional<platform::Error>& error() const { return error_; }
  // Invalid until the item is ready; indefinite for live streams.
  MediaTime duration() const { return duration_; }
  MediaTime currentTime() const;
  bool isPlaybackLikelyToKeepUp() const { return likelyToKeepUp_; }
  bool isPlaybackBufferEmpty() const { return bufferEmpty_; }
  const std::vector<TimeRange>& loadedTimeRanges() const { return loadedTimeRanges_; }
  // The metadata of the instant reached last (replaced as playback passes the next one).
  const std::vector<MetadataItem>& timedMetadata() const { return timedMetadata_; }
  // nullptr until the first access-log entry.
  std::shared_ptr<const AccessLog> accessLog() const { return accessLog_; }
  std::shared_ptr<Player> player() const { return player_.lock(); }

 private:
  friend class Player;
  platform::Value valueForKeyPath(const std::string& keyPath) const override;
  void setStatus(PlayerItemStatus status, std::optional<platform::Error> error = std::nullopt);
  void setDuration(MediaTime d);
  void setBuffering(bool likely, bool empty);
  void setLoadedTimeRanges(std::vector<TimeRange> ranges);
  void setTimedMetadata(std::vector<MetadataItem> items);
  void appendAccessLogEvent(const AccessLogEvent& e);

  std::shared_ptr<Asset> asset_;
  std::vector<Asset::Segment> segments_;  // fixed when the item is made
  PlayerItemStatus status_ = PlayerItemStatus::Unknown;
  std::optional<platform::Error> error_;
  MediaTime duration_;
  bool likelyToKeepUp_ = false;
  bool bufferEmpty_ = true;
  std::vector<TimeRange> loadedTimeRanges_;
  std::vector<MetadataItem> timedMetadata_;
  std::shared_ptr<AccessLog> accessLog_;
  // The player holds the item; the item only points back.
  std::weak_ptr<Player> player_;
};

}  // namespace media
