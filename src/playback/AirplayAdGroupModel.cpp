/*
 * Reads one ad group and its creative from a parsed object, and leaves the meaning of type texts
 * to AdCueModel so that cues and groups agree.
 */
#include "playback/AirplayAdGroupModel.h"

std::shared_ptr<AirplayAdGroupModel> AirplayAdGroupModel::initWithDictionary(const platform::Value& dictionary) {
  auto group = std::make_shared<AirplayAdGroupModel>();
  if (!dictionary.is_object()) return group;
  const platform::Value* type = platform::find(dictionary, "@type");
  group->adGroupType_ = adGroupTypeForString(type && type->is_string() ? type->get<std::string>() : std::string());
  // A creative that is not an object leaves the pointer null, which callers must check.
  if (const platform::Value* creative = platform::find(dictionary, "creative"); creative && creative->is_object())
    group->creative_ = AirplayCreativeModel::initWithDictionary(*creative);
  return group;
}

AdGroupType AirplayAdGroupModel::adGroupTypeForString(const std::string& text) {
  return AdCueModel::adGroupTypeForCueString(text);
}
