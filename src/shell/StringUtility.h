#pragma once
// Text helpers: the slug of a title, a count with its unit, the digits-only test and the token test.

#include <string>
#include <string_view>

class StringUtility {
 public:
  static std::string URLifyString(std::string_view text);
  static std::string getDurationStringForTimeUnitValue(const std::string& unit, long value);
  static bool isStringNumeric(std::string_view text);
  // Valid: not empty after trimming white space, and neither "null" nor "(null)" (compared untrimmed).
  static bool isValidJWTToken(std::string_view token);
  static bool isValidUtf8(std::string_view text);
  static std::string trim(std::string_view text);
};
