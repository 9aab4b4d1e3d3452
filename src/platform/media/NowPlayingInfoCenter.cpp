#include "platform/media/NowPlayingInfoCenter.h"

#include "platform/foundation/Singletons.h"

namespace media {

std::shared_ptr<NowPlayingInfoCenter> NowPlayingInfoCenter::defaultCenter() {
  return platform::Singletons::get<NowPlayingInfoCenter>();
}

void NowPlayingInfoCenter::setNowPlayingInfo(platform::Value info) {
  info_ = std::move(info);
  ++updates_;
}

}  // namespace media
