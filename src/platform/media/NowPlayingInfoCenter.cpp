/*
 * Stores the last published value and calls the observers after each publication without
 * arguments, so they read nowPlayingInfo() themselves.
 */
#include "platform/media/NowPlayingInfoCenter.h"

#include "platform/foundation/Singletons.h"

namespace media {

std::shared_ptr<NowPlayingInfoCenter> NowPlayingInfoCenter::defaultCenter() {
  return platform::Singletons::get<NowPlayingInfoCenter>();
}

void NowPlayingInfoCenter::setNowPlayingInfo(platform::Value info) {
  info_ = std::move(info);
  ++updates_;
  auto observers = observers_;  // an observer may remove itself
  // The copy shares ownership of the functions, so an observer removed during this pass still
  // runs; one added now waits for the next publication.
  for (auto& [token, observer] : observers) (*observer)();
}

std::uint64_t NowPlayingInfoCenter::addChangeObserver(std::function<void()> observer) {
  observers_.emplace_back(nextToken_, std::make_shared<std::function<void()>>(std::move(observer)));
  return nextToken_++;
}

void NowPlayingInfoCenter::removeChangeObserver(std::uint64_t token) {
  std::erase_if(observers_, [&](const auto& o) { return o.first == token; });
}

}  // namespace media
