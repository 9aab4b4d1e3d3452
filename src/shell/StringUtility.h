#pragma once
// Text helpers.

#include <string>
#include <string_view>

class StringUtility {
 public:
  // A token is valid when it is not empty after trimming white space and is neither "null" nor "(null)".
  static bool isValidJWTToken(std::string_view token);
  static bool isValidUtf8(std::string_view text);
  static std::string trim(std::string_view text);
};
