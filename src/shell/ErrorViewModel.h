#pragma once
// One entry of the error table ("Errors.plist"), looked up by the decimal text of an error code, with
// defaults for missing texts.

#include "platform/foundation/Value.h"

#include <optional>
#include <string>

class ErrorViewModel {
 public:
  static ErrorViewModel initWithCode(long code);
  static std::optional<platform::Value> dictionaryWithCode(long code);

  long type = 0;
  std::string code;
  std::optional<std::string> title;
  std::string message;
  std::string failureReason;
  std::string cancelButtonTitle;
  std::optional<std::string> otherButtonTitle;
};
