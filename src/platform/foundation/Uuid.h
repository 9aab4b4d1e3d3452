#pragma once
// Universally unique identifiers: random (version 4) ones and their upper-case text form.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct Uuid {
  std::array<std::uint8_t, 16> bytes{};

  // A new random identifier (version 4, variant 10xx), from the system's random source.
  static Uuid random();
  // Reads "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" in either case; nullopt for any other text.
  static std::optional<Uuid> fromString(std::string_view text);

  // Upper-case text with hyphens, e.g. "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
  std::string uuidString() const;

  bool operator==(const Uuid&) const = default;
};

}  // namespace platform
