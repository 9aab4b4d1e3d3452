#pragma once
// One ad cue of an on-demand video: when the player should stop for a break, and of which kind.

#include "platform/foundation/Value.h"

#include <memory>
#include <string_view>

// The kind of an ad break or cue.
enum AdGroupType : unsigned long {
  AdGroupTypePreRoll = 0,
  AdGroupTypeMidRoll = 1,
  AdGroupTypePostRoll = 2,
  AdGroupTypeEndCard = 3,
};

class AdCueModel {
 public:
  static std::shared_ptr<AdCueModel> initWithDictionary(const platform::Value& dictionary);
  // The cue reading of a "type" text: "bb:ad" and "bb" pre-roll, "ad" mid-roll, "pr" post-roll, "ec"
  // end card; anything else pre-roll.
  static AdGroupType adGroupTypeForCueString(std::string_view text);

  bool isLocked() const { return locked_; }
  void setLocked(bool v) { locked_ = v; }
  // Whole seconds.
  long timestamp() const { return timestamp_; }
  void setTimestamp(long v) { timestamp_ = v; }
  AdGroupType type() const { return type_; }
  void setType(AdGroupType v) { type_ = v; }

 private:
  bool locked_ = true;
  long timestamp_ = 0;
  AdGroupType type_ = AdGroupTypePreRoll;
};
