#pragma once
// The fields of one geolocation reply, as texts taken from the reply as it stands.

#include "platform/foundation/Value.h"

#include <memory>
#include <string>

class GeolocationModel {
 public:
  static std::shared_ptr<GeolocationModel> initWithDictionary(const platform::Value& reply);
  // Throws std::invalid_argument when the reply is not a dictionary.
  void storeDictionary(const platform::Value& reply);

  std::string userId, serverTimestamp, timestamp, ip, proxy, xff, zip, city, country, state, errorMessage;
  platform::Value allowed;  // a boolean or a text, as served
};
