/*
 * Turns one slot of an ad break into its label, type and list of creatives. Each creative is built
 * by AdObjectModel, and a missing or refused address there marks the whole slot as empty here.
 */
#include "playback/AdModel.h"

#include "playback/AdGroupModel.h"
#include "playback/PlaybackValues.h"

std::shared_ptr<AdModel> AdModel::initWithDictionaryAdGroupNum(const platform::Value& dictionary,
                                                               unsigned long adGroupNum) {
  auto slot = std::make_shared<AdModel>();
  slot->storeDictionaryAdGroupNum(dictionary, adGroupNum);
  return slot;
}

void AdModel::storeDictionaryAdGroupNum(const platform::Value& dictionary, unsigned long adGroupNum) {
  if (!dictionary.is_object()) return;
  adLabel_ = PlaybackValues::textField(platform::find(dictionary, "label")).value_or("");
  adType_ = PlaybackValues::textField(platform::find(dictionary, "type")).value_or("");
  std::vector<std::shared_ptr<AdObjectModel>> creatives;
  unsigned long position = 0;
  for (const platform::Value* element : AdGroupModel::elementsOf(platform::find(dictionary, "ad"))) {
    // The position advances for a refused creative too, so it stays equal to the index in
    // adsData_. One creative without an address among several is enough to set empty_, while a
    // slot with no creatives leaves it false.
    auto creative = AdObjectModel::initWithDictionaryAdGroupNumAdGroupAdPos(*element, adGroupNum, position++);
    if (creative->asset().empty()) empty_ = true;
    creatives.push_back(std::move(creative));
  }
  adsData_ = std::move(creatives);
}
