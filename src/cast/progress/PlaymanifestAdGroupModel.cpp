/*
 * Turns the JSON of an ad break into a group object with its ads. The group reads its own start
 * and end, then has an ad built from each usable entry under "adgroup", which may be an array or a
 * single object. Odd input raises no error: unreadable times become 0, and both factories return
 * an object, not null.
 */
#include "cast/progress/PlaymanifestAdGroupModel.h"

#include "cast/core/ChromecastTypes.h"

#include <cstdlib>

float playmanifestNumber(const platform::Value* v) {
  if (!v) return 0;
  if (v->is_number()) return static_cast<float>(v->get<double>());
  // strtof reads the leading number and ignores the rest: "12.5s" gives 12.5 and "abc" gives 0.
  if (v->is_string()) return std::strtof(v->get_ref<const std::string&>().c_str(), nullptr);
  return 0;
}


std::shared_ptr<PlaymanifestAdModel> PlaymanifestAdModel::adFromDataAtIndex(const platform::Value& data, long index) {
  auto ad = std::make_shared<PlaymanifestAdModel>();
  ad->rawData = data;
  ad->index = index;
  const platform::Value* creative = data.is_object() ? platform::find(data, "creative") : nullptr;
  if (creative && creative->is_object()) {
    auto* type = platform::find(*creative, "@type");
    // Only the exact text "bb" makes a bumper. A missing or non-text type counts as an ad.
    ad->adType = type && type->is_string() && type->get<std::string>() == "bb" ? 0 : 1;
    ad->startTime = playmanifestNumber(platform::find(*creative, "start"));
    ad->endTime = playmanifestNumber(platform::find(*creative, "end"));
  }
  return ad;
}

std::shared_ptr<PlaymanifestAdGroupModel> PlaymanifestAdGroupModel::adGroupFromData(const platform::Value& data) {
  auto g = std::make_shared<PlaymanifestAdGroupModel>();
  g->adGroupRawData = data;
  if (!data.is_object()) return g;
  g->startTime = playmanifestNumber(platform::find(data, "start"));
  g->endTime = playmanifestNumber(platform::find(data, "end"));
  g->totalDuration = g->endTime - g->startTime;
  if (auto* group = platform::find(data, "adgroup")) {
    if (group->is_array()) {
      for (std::size_t i = 0; i < group->size(); ++i) {
        const auto& entry = (*group)[i];
        // Entries that are not objects, or have no usable creative, are no ads.
        if (!entry.is_object() || chromecastIsEmpty(platform::find(entry, "creative"))) continue;
        // The index is the place in the manifest's array, not in adsList: if entry 1 of three is
        // skipped, the ads carry 0 and 2.
        g->adsList.push_back(PlaymanifestAdModel::adFromDataAtIndex(entry, static_cast<long>(i)));
      }
    } else if (group->is_object()) {
      g->adsList.push_back(PlaymanifestAdModel::adFromDataAtIndex(*group, 0));
    }
  }
  g->totalAds = static_cast<long>(g->adsList.size());
  return g;
}
