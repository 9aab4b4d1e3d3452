// Feeds arbitrary bytes from a receiver through the frame reader, in two pieces, and every message it cuts
// through the parsers of the media namespace and of the custom channel, and the ad list of a play manifest
// carried as a receiver's custom data.

#include "cast/core/ChromecastChannelController.h"
#include "cast/progress/ChromecastVideoAdController.h"
#include "platform/cast/CastFrame.h"
#include "platform/cast/MediaControlChannel.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cast::FrameReader reader;
  const char* bytes = reinterpret_cast<const char*>(data);
  reader.append(bytes, size / 2);
  reader.append(bytes + size / 2, size - size / 2);
  cast::Message m;
  auto media = std::make_shared<cast::MediaControlChannel>();
  auto custom = std::make_shared<ChromecastChannelController>();
  while (reader.next(m) == cast::FrameReader::Status::Message) {
    media->didReceiveTextMessage(m.payload);
    custom->didReceiveTextMessage(m.payload);
    if (auto& st = media->mediaStatus(); st && st->mediaInformation) {
      auto* pm = platform::find(st->mediaInformation->customData, "playmanifest");
      auto ads = ChromecastVideoAdController::initWithPlaymanifestData(pm ? *pm : platform::Value());
      ads->monitoringAdPlaybackAtTime(ads->timePassedWithAdsAtTime(10));
      (void)ads->adjustedVideoPosition(30);
    }
  }
  return 0;
}
