#pragma once
// Colour constructors: from hexadecimal text, from a 24-bit number, from components on a 0 to 255 scale,
// and from a named entry of the application's colour table.

#include "platform/foundation/Value.h"
#include "platform/ui/Color.h"

#include <optional>
#include <string>
#include <string_view>

class MoreColors {
 public:
  // One leading "#" dropped; the rest read as a hexadecimal 32-bit number the way the platform's scanner
  // does (leading blanks skipped, optional "0x", stops at the first non-digit, too large reads as all
  // ones). nullopt when no digit can be read. There is no short form: "FFF" is 000FFF.
  static std::optional<ui::Color> colorWithHexStringWithAlpha(std::string_view text, double alpha);
  static ui::Color colorWithRGBHexWithAlpha(std::uint32_t hex, double alpha);
  static ui::Color vendorColorRedGreenBlueAlpha(double red, double green, double blue, double alpha);
  static ui::Color _vendorColorRedGreenBlueDenominatorAlpha(double red, double green, double blue, double denominator,
                                                           double alpha);
  // The colour table entry "R G B" (single blanks, 0 to 255); white when the entry is missing or malformed.
  static ui::Color colorWithNameWithAlpha(const std::string& name, double alpha);
  static ui::Color colorWithName(const std::string& name) { return colorWithNameWithAlpha(name, 1); }
  // The same reading over a given table (the application's table is read once at start).
  static ui::Color colorWithNameWithAlphaInTable(const platform::Value& table, const std::string& name, double alpha);
};
