#pragma once
// One television provider of the provider list.

#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

class DistributorDataModel {
 public:
  static std::shared_ptr<DistributorDataModel> initWithDictionary(const platform::Value& dictionary);

  std::optional<std::string> name, distributorId, tier, link, mainThumbURL, selectorThumbURL;
  platform::Value dictionary;
};
