/*
 * Builds a break from one parsed manifest object, reading its numbers and type and then handing
 * each ad group to its own model.
 */
#include "playback/AirplayAdBreakModel.h"

#include "playback/AdGroupModel.h"
#include "playback/PlaybackValues.h"

std::shared_ptr<AirplayAdBreakModel> AirplayAdBreakModel::initWithDictionary(const platform::Value& dictionary) {
  auto adBreak = std::make_shared<AirplayAdBreakModel>();
  // Anything but an object gives a break with the default fields: locked, not skipped and without
  // groups.
  if (!dictionary.is_object()) return adBreak;
  adBreak->number_ = PlaybackValues::int32Value(platform::find(dictionary, "@num"));
  adBreak->end_ = PlaybackValues::doubleValue(platform::find(dictionary, "end"));
  adBreak->start_ = PlaybackValues::doubleValue(platform::find(dictionary, "start"));
  const platform::Value* type = platform::find(dictionary, "@type");
  adBreak->adGroupType_ =
      AirplayAdGroupModel::adGroupTypeForString(type && type->is_string() ? type->get<std::string>() : std::string());
  // Needs both ends read first: 630 to 690 gives 60.
  adBreak->duration_ = adBreak->end_ - adBreak->start_;
  for (const platform::Value* element : AdGroupModel::elementsOf(platform::find(dictionary, "adgroup")))
    adBreak->adGroupList_.push_back(AirplayAdGroupModel::initWithDictionary(*element));
  return adBreak;
}
