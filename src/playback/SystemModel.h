#pragma once
// The "system" part of an entitlement: the brand and device the service answered for, its build and the
// caller's address as the service saw it.

#include "platform/foundation/Value.h"

#include <memory>
#include <string>

class SystemModel {
 public:
  // Throws std::invalid_argument when the value is neither a dictionary nor null.
  static std::shared_ptr<SystemModel> initWithDictionary(const platform::Value& dictionary);

  int brand() const { return brand_; }
  const std::string& device() const { return device_; }
  int build() const { return build_; }
  const std::string& ipAddress() const { return ipAddress_; }

 private:
  int brand_ = 0;
  std::string device_;
  int build_ = 0;
  std::string ipAddress_;
};
