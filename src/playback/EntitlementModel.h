#pragma once
// The entitlement reply: the stream session, the service's system record and, when the viewer may not play
// the stream, the service's error (domain "com.Zelvor.Parser.ErrorDomain", the numeric "@code" as code and
// the "@code" text as description).

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "playback/SystemModel.h"
#include "playback/UplynkModel.h"

#include <memory>
#include <optional>

inline constexpr const char* kParserErrorDomain = "com.Zelvor.Parser.ErrorDomain";

class EntitlementModel {
 public:
  // Throws std::invalid_argument for a value of the wrong kind where a record belongs and for an "errors"
  // record whose error has no "@code".
  static std::shared_ptr<EntitlementModel> initWithDictionary(const platform::Value& dictionary);

  const std::shared_ptr<UplynkModel>& uplynk() const { return uplynk_; }
  const std::shared_ptr<SystemModel>& system() const { return system_; }
  const std::optional<platform::Error>& error() const { return error_; }

 private:
  std::shared_ptr<UplynkModel> uplynk_;
  std::shared_ptr<SystemModel> system_;
  std::optional<platform::Error> error_;
};
