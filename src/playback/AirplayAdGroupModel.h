#pragma once
// One ad group of a stitched ad break, with its creative; also the reading of the services' break type
// texts that cues and stitched breaks share.

#include "platform/foundation/Value.h"
#include "playback/AdCueModel.h"
#include "playback/AirplayCreativeModel.h"

#include <memory>
#include <string>

class AirplayAdGroupModel {
 public:
  static std::shared_ptr<AirplayAdGroupModel> initWithDictionary(const platform::Value& dictionary);
  // Exact and case-sensitive: "bb:ad" and "bb" pre-roll, "pr" post-roll, "ad" mid-roll, "ec" end card;
  // anything else pre-roll.
  static AdGroupType adGroupTypeForString(const std::string& text);

  AdGroupType adGroupType() const { return adGroupType_; }
  // Null when the group has no creative object.
  const std::shared_ptr<AirplayCreativeModel>& creative() const { return creative_; }

 private:
  AdGroupType adGroupType_ = AdGroupTypePreRoll;
  std::shared_ptr<AirplayCreativeModel> creative_;
};
