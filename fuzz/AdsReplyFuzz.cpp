// Feeds arbitrary bytes to the reader of the ads service's reply: the break list, the breaks with their
// slots, creatives and beacons, and the manager's questions about them.

#include "playback/AdDataModel.h"
#include "playback/AdManager.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto reply = platform::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!reply) return 0;
  std::optional<platform::Value> breaks;
  try {
    breaks = AdDataModel::adBreaksOfReply(*reply);
  } catch (const std::exception&) {
    return 0;  // a reply that is not an object: the model reports it as a failure
  }
  if (!breaks) return 0;
  AdManager manager;
  manager.setAllAds(*breaks);
  size_t seen = 0;
  for (const auto& group : *manager.adsList()) {
    if (group->ads()) {
      for (const auto& slot : *group->ads()) seen += slot->adsData().size() + slot->adLabel().size();
    }
    seen += group->analytics()->startBeacons().size();
    // A cue at the break's time, given as the number the video record would carry.
    auto cue = AdCueModel::initWithDictionary(platform::Value{{"value", group->timePosition() * 1000}});
    cue->setType(group->adGroupType());
    if (manager.adGroupForAdCue(cue)) ++seen;
  }
  if (auto last = manager.getAdGroupsForIndex(~0ul)) manager.removedPlayedAdGroup(last);
  manager.markAdHasStarted(1);
  return seen == ~size_t{0};
}
