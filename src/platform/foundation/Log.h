#pragma once
// Console lines, no levels. Never pass tokens, keys, cookies, request parameters or identity values.

#include <functional>
#include <string>
#include <string_view>

namespace platform {

class Log {
 public:
  static void line(std::string_view text);
  static void linef(const char* format, ...) __attribute__((format(printf, 1, 2)));
  // Tests capture the console; an empty function restores standard error.
  static void setSink(std::function<void(const std::string&)> sink);
};

}  // namespace platform
