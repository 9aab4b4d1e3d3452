#pragma once
// The now-playing information the system shows on its lock screen and in its controls. The program records
// what it publishes; the desktop bridge (DesktopMediaControls) and tests read it back and hear of changes.

#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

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

  // Called after every publication, on the publishing (main) thread.
  std::uint64_t addChangeObserver(std::function<void()> observer);
  void removeChangeObserver(std::uint64_t token);

 private:
  std::vector<std::pair<std::uint64_t, std::shared_ptr<std::function<void()>>>> observers_;
  std::uint64_t nextToken_ = 1;
  platform::Value info_;
  int updates_ = 0;
};

}  // namespace media
