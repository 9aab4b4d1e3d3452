/*
 * Turns a cue dictionary into a cue whose time is in whole seconds and whose kind comes from its
 * text.
 */
#include "playback/AdCueModel.h"

#include "config/RecordValues.h"
#include "config/ValueReading.h"

#include <cstdint>
#include <limits>

AdGroupType AdCueModel::adGroupTypeForCueString(std::string_view text) {
  if (text == "ad") return AdGroupTypeMidRoll;
  if (text == "pr") return AdGroupTypePostRoll;
  if (text == "ec") return AdGroupTypeEndCard;
  return AdGroupTypePreRoll;
}

std::shared_ptr<AdCueModel> AdCueModel::initWithDictionary(const platform::Value& dictionary) {
  auto cue = std::make_shared<AdCueModel>();
  // The milliseconds are a 32-bit reading: larger values are clamped rather than wrapped.
  long ms = ValueReading::integerValue(RecordValues::at(dictionary, "value"));
  if (ms > std::numeric_limits<std::int32_t>::max()) ms = std::numeric_limits<std::int32_t>::max();
  if (ms < std::numeric_limits<std::int32_t>::min()) ms = std::numeric_limits<std::int32_t>::min();
  // Integer division drops the fraction toward zero, so 90999 gives 90 and -500 gives 0. AdManager
  // compares this whole second exactly with a break's time.
  cue->timestamp_ = ms / 1000;
  // Without a text type the cue keeps the field's default, pre-roll.
  if (const auto* type = RecordValues::at(dictionary, "type"); type && type->is_string())
    cue->type_ = adGroupTypeForCueString(type->get_ref<const std::string&>());
  return cue;
}
