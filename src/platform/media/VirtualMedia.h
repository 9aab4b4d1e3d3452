#pragma once
// Media that exists only in the program: "virtual://<name>" URLs play descriptions registered here,
// timed by the run loop's clock. Tests of player logic use it with the manual clock, so an item of
// an hour plays in a few milliseconds of real time.

#include "platform/foundation/Error.h"
#include "platform/media/MediaEngine.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace media {

struct VirtualMediaDescription {
  double duration = 10;          // seconds; infinity for a live stream
  double readyAfter = 0.1;       // clock seconds from opening to ready
  double inspectAfter = 0.05;    // clock seconds an asset's key loading takes
  bool hasVideo = true;
  bool hasAudio = true;
  std::optional<platform::Error> openError;   // the item fails instead of becoming ready
  std::optional<platform::Error> playError;   // fails at errorAt seconds of media time
  double errorAt = 0;
  double stallAt = -1;                        // media time of a stall notice (negative: none)
  double stallFor = 0;                        // clock seconds the position then stands still (infinity: for good)
  std::string failingKey;                     // an asset key whose loading fails
  double indicatedBitrate = 0;                // access-log entry at ready when positive
  double keyFrameInterval = 0;                // seconds between key frames: an inexact seek lands on the
                                              // one at or before its target (0: every frame is one)
  std::vector<std::pair<double, std::vector<MetadataItem>>> metadata;  // (media time, items)
};

class VirtualMedia {
 public:
  static std::shared_ptr<VirtualMedia> shared();
  // Returns the URL to play it with.
  std::string registerMedia(const std::string& name, VirtualMediaDescription description);
  const VirtualMediaDescription* find(const std::string& url) const;
  static bool isVirtualURL(const std::string& url);
  // A text item of key space "org.id3" (TXXX), as timed metadata of streams carries it.
  static MetadataItem textItem(const std::string& value);

 private:
  std::map<std::string, VirtualMediaDescription> media_;
};

std::unique_ptr<MediaEngine> makeVirtualEngine();
void inspectVirtualURL(const std::string& url, std::function<void(SourceInfo)> completion);
SourceInfo inspectVirtualURLSynchronously(const std::string& url);

}  // namespace media
