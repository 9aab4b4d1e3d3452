#pragma once
// One television provider of the provider list: an entry of the distributors reply ("@id", "@tier", "name",
// "link"."$", and the logos under "thumbnails"."thumbnail", read only when that is a list).

#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

class DistributorDataModel {
 public:
  static std::shared_ptr<DistributorDataModel> initWithDictionary(const platform::Value& dictionary);

  std::optional<std::string> idName, name, mainThumbURL, selectorThumbURL, tier, link;
  platform::Value rawData;
  // The same values under the names the playback facade has used since before the sign-in existed.
  std::optional<std::string> distributorId;
  platform::Value dictionary;
};
