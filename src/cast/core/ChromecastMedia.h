#pragma once
// What the receiver shows, as the poll last saw it.

#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

class ChromecastMedia {
 public:
  static std::shared_ptr<ChromecastMedia> initWithPlaymanifestData(const platform::Value& data);

  std::optional<std::string> title;     // the show
  std::optional<std::string> subTitle;  // the episode
  std::optional<std::string> imageURL;
  bool liveStream = false;
  platform::Value playmanifestData;  // {"analytics": ..., "playmanifest": ...} as the receiver reports it
  double streamDuration = 0;
  double streamPosition = 0;
  long mediaType = 0;  // 1 live, 0 on demand

  bool isLiveStream() const { return liveStream; }
  // "live" for the live channel, else the play manifest's "video" → "@id".
  std::optional<std::string> videoId() const;
  bool isEqual(const ChromecastMedia& other) const;
};
