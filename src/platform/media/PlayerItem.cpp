/*
 * Stores the state a player feeds into an item and tells observers about it. The setters take the
 * old value, write the new one and only then announce it, so an observer that reads the item back
 * finds the new state. Observers are served through valueForKeyPath, which turns the same fields
 * into plain values, while access-log entries go out as a notification.
 */
#include "platform/media/PlayerItem.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/media/Player.h"

namespace media {

std::shared_ptr<PlayerItem> PlayerItem::playerItemWithAsset(std::shared_ptr<Asset> asset) {
  return std::make_shared<PlayerItem>(std::move(asset));
}

std::shared_ptr<PlayerItem> PlayerItem::playerItemWithURL(const std::string& url) {
  return playerItemWithAsset(Asset::URLAssetWithURL(url));
}

PlayerItem::PlayerItem(std::shared_ptr<Asset> asset) : asset_(std::move(asset)) {
  // A composition may change after the item is made; the item plays what it held at this point.
  if (asset_) segments_ = asset_->segments();
}

MediaTime PlayerItem::currentTime() const {
  auto p = player_.lock();
  // Time is kept by the player, so it is passed on only while this item is its current one;
  // otherwise the result is invalid, not zero.
  if (!p || p->currentItem().get() != this) return MediaTime::invalid();
  return p->currentTime();
}

platform::Value PlayerItem::valueForKeyPath(const std::string& keyPath) const {
  if (keyPath == "status") return static_cast<long>(status_);
  if (keyPath == "duration") return duration_.seconds();
  if (keyPath == "playbackLikelyToKeepUp") return likelyToKeepUp_;
  if (keyPath == "playbackBufferEmpty") return bufferEmpty_;
  if (keyPath == "loadedTimeRanges") {
    platform::Value v = platform::Value::array();
    // Each range becomes a start and a length in seconds, not a start and an end: 2 s to 5 s gives
    // 2 and 3.
    for (const auto& r : loadedTimeRanges_) v.push_back({r.start.seconds(), r.duration.seconds()});
    return v;
  }
  if (keyPath == "timedMetadata") {
    platform::Value v = platform::Value::array();
    for (const auto& i : timedMetadata_) v.push_back(i.toValue());
    return v;
  }
  return nullptr;
}

void PlayerItem::setStatus(PlayerItemStatus status, std::optional<platform::Error> error) {
  // Stored before the status is announced, so an observer told of Failed can already read the
  // error. A call without an error keeps the earlier one.
  if (error) error_ = std::move(error);
  if (status == status_) return;
  platform::Value old = static_cast<long>(status_);
  status_ = status;
  didChangeValueForKeyPath("status", old);
}

void PlayerItem::setDuration(MediaTime d) {
  if (d == duration_ && d.flags == duration_.flags) return;
  platform::Value old = duration_.seconds();
  duration_ = d;
  didChangeValueForKeyPath("duration", old);
}

void PlayerItem::setBuffering(bool likely, bool empty) {
  // Each flag is announced on its own: during this first announcement bufferEmpty_ still has its
  // former value.
  if (likely != likelyToKeepUp_) {
    likelyToKeepUp_ = likely;
    didChangeValueForKeyPath("playbackLikelyToKeepUp", !likely);
  }
  if (empty != bufferEmpty_) {
    bufferEmpty_ = empty;
    didChangeValueForKeyPath("playbackBufferEmpty", !empty);
  }
}

void PlayerItem::setLoadedTimeRanges(std::vector<TimeRange> ranges) {
  platform::Value old = valueForKeyPath("loadedTimeRanges");
  loadedTimeRanges_ = std::move(ranges);
  didChangeValueForKeyPath("loadedTimeRanges", old);
}

void PlayerItem::setTimedMetadata(std::vector<MetadataItem> items) {
  platform::Value old = valueForKeyPath("timedMetadata");
  timedMetadata_ = std::move(items);
  didChangeValueForKeyPath("timedMetadata", old);
}

void PlayerItem::appendAccessLogEvent(const AccessLogEvent& e) {
  if (!accessLog_) accessLog_ = std::make_shared<AccessLog>();
  accessLog_->append(e);
  // shared_from_this needs an item owned by a shared_ptr, as the factory functions make it.
  platform::NotificationCenter::defaultCenter()->post(AVPlayerItemNewAccessLogEntryNotification, shared_from_this());
}

}  // namespace media
