/*
 * Fills an ad break from its dictionary, handing the nested slots and beacons to AdModel and
 * AnalyticsModel. The number is read before the slots because each slot is built with it.
 */
#include "playback/AdGroupModel.h"

#include "config/ValueReading.h"
#include "playback/PlaybackValues.h"

std::shared_ptr<AdGroupModel> AdGroupModel::initWithDictionary(const platform::Value& dictionary) {
  auto group = std::make_shared<AdGroupModel>();
  group->storeDictionary(dictionary);
  return group;
}

AdGroupType AdGroupModel::adGroupTypeForString(const std::string& text) {
  return AdCueModel::adGroupTypeForCueString(text);
}

// The pointers lead into the given value, so they hold only while it lives unchanged.
std::vector<const platform::Value*> AdGroupModel::elementsOf(const platform::Value* value) {
  std::vector<const platform::Value*> out;
  if (!value) return out;
  if (value->is_array()) {
    for (const auto& element : *value) out.push_back(&element);
  } else if (value->is_object()) {
    out.push_back(value);
  }
  return out;
}

void AdGroupModel::storeDictionary(const platform::Value& dictionary) {
  // Returns before the resets, so a value that is not an object leaves an already filled break as
  // it was.
  if (!dictionary.is_object()) return;
  isStarted_ = false;
  isWatched_ = false;
  num_ = static_cast<unsigned long>(ValueReading::integerValue(platform::find(dictionary, "num")));
  // A lone slot object is read as a list of one, as the ads request reads a lone break.
  std::vector<std::shared_ptr<AdModel>> slots;
  for (const platform::Value* element : elementsOf(platform::find(dictionary, "adgroup")))
    slots.push_back(AdModel::initWithDictionaryAdGroupNum(*element, num_));
  // A missing and an empty "adgroup" both end as nullopt, so a list that is present has at least
  // one slot.
  if (slots.empty()) ads_.reset();
  else ads_ = std::move(slots);
  const platform::Value* analytics = platform::find(dictionary, "analytics");
  analytics_ = AnalyticsModel::initWithDictionary(analytics ? *analytics : platform::Value());
  timePosition_ = PlaybackValues::doubleValue(platform::find(dictionary, "timePosition"));
  const platform::Value* type = ValueReading::present(dictionary, "type");
  // Without a text type the previous kind stays, which is pre-roll for a new break.
  if (type && type->is_string()) adGroupType_ = adGroupTypeForString(type->get_ref<const std::string&>());
}
