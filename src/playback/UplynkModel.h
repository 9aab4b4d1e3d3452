#pragma once
// The stream-session part of an entitlement: the session service's host, the session id and the session
// key that the callers append to the stream address after "?".

#include "platform/foundation/Value.h"

#include <memory>
#include <string>

class UplynkModel {
 public:
  // Throws std::invalid_argument when the value is neither a dictionary nor null.
  static std::shared_ptr<UplynkModel> initWithDictionary(const platform::Value& dictionary);

  const std::string& host() const { return host_; }
  const std::string& sid() const { return sid_; }
  const std::string& sessionKey() const { return sessionKey_; }

 private:
  std::string host_, sid_, sessionKey_;
};
