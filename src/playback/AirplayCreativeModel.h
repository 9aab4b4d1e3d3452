#pragma once
// The creative of a stitched ad group: its asset id at the stream-session service and where it sits in
// the stitched stream.

#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <string>

class AirplayCreativeModel {
 public:
  static std::shared_ptr<AirplayCreativeModel> initWithDictionary(const platform::Value& dictionary);

  const std::string& uplynkId() const { return uplynkId_; }
  double duration() const { return duration_; }
  double start() const { return start_; }
  double end() const { return end_; }
  const std::string& creativeType() const { return creativeType_; }
  std::int32_t creativeId() const { return creativeId_; }

 private:
  std::string uplynkId_;
  double duration_ = 0, start_ = 0, end_ = 0;
  std::string creativeType_;
  std::int32_t creativeId_ = 0;
};
