#pragma once
// The configuration library's brands by generic brand number; the raw value is the brand name used in
// service paths.

#include <optional>
#include <string>

namespace clients {

struct RMQBrand {
  // nullopt when the library has no brand for the number.
  static std::optional<RMQBrand> brand(long genericBrand);
  std::string rawValue;
};

}  // namespace clients
