#pragma once
// The now-playing information the system shows on its lock screen and in its controls. No desktop
// bridge exists yet: the program records what it publishes, and tests (or a bridge) read it back.

#include "platform/foundation/Value.h"

#include <memory>

namespace media {

inline constexpr const char* MPMediaItemPropertyTitle = "title";
inline constexpr const char* MPMediaItemPropertyArtist = "artist";
inline constexpr const char* MPMediaItemPropertyArtwork = "artwork";

class NowPlayingInfoCenter {
 public:
  static std::shared_ptr<NowPlayingInfoCenter> defaultCenter();

  // null when nothing was published; an empty dictionary clears what the system shows.
  const platform::Value& nowPlayingInfo() const { return info_; }
  void setNowPlayingInfo(platform::Value info);
  int updateCount() const { return updates_; }

 private:
  platform::Value info_;
  int updates_ = 0;
};

}  // namespace media
