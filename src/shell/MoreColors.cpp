/*
 * Turns hexadecimal text, packed numbers and 0 to 255 components into colours. Hexadecimal text
 * ends in the packed-number function, and a named table entry ends in the component one, which
 * scales by a denominator. Unreadable hexadecimal text gives nullopt, whereas a table entry that
 * is missing, not a string or not in three parts gives white, which a caller cannot tell from a
 * real white.
 */
#include "shell/MoreColors.h"

#include "config/AppPropertiesFiles.h"

#include <cctype>
#include <cstdlib>
#include <vector>

std::optional<ui::Color> MoreColors::colorWithHexStringWithAlpha(std::string_view text, double alpha) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  // The prefix is skipped only when a digit follows it. A bare "0x" therefore reads as the digit 0
  // and gives black, not nullopt.
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') && i + 2 < text.size() &&
      std::isxdigit(static_cast<unsigned char>(text[i + 2])))
    i += 2;
  std::uint64_t value = 0;
  bool any = false;
  for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
    any = true;
    char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    unsigned digit = c <= '9' ? static_cast<unsigned>(c - '0') : static_cast<unsigned>(c - 'a' + 10);
    // Growth stops once the value passes 32 bits, so long input cannot overflow the 64-bit number:
    // "100000000" ends at 0x100000000 and is then lowered to 0xFFFFFFFF.
    if (value <= 0xFFFFFFFFull) value = value * 16 + digit;
  }
  if (!any) return std::nullopt;
  if (value > 0xFFFFFFFFull) value = 0xFFFFFFFFull;
  return colorWithRGBHexWithAlpha(static_cast<std::uint32_t>(value), alpha);
}

ui::Color MoreColors::colorWithRGBHexWithAlpha(std::uint32_t hex, double alpha) {
  // The mask drops the top byte, so "80FF0000" is plain red and its 80 does not act as alpha;
  // opacity comes only from the parameter.
  return ui::Color::fromRgb(hex & 0xFFFFFF, alpha);
}

ui::Color MoreColors::vendorColorRedGreenBlueAlpha(double red, double green, double blue, double alpha) {
  return _vendorColorRedGreenBlueDenominatorAlpha(red, green, blue, 255, alpha);
}

ui::Color MoreColors::_vendorColorRedGreenBlueDenominatorAlpha(double red, double green, double blue,
                                                                double denominator, double alpha) {
  return ui::Color::colorWithRedGreenBlueAlpha(red / denominator, green / denominator, blue / denominator, alpha);
}

ui::Color MoreColors::colorWithNameWithAlpha(const std::string& name, double alpha) {
  return colorWithNameWithAlphaInTable(AppPropertiesFiles::colorsProperties(), name, alpha);
}

ui::Color MoreColors::colorWithNameWithAlphaInTable(const platform::Value& table, const std::string& name,
                                                    double alpha) {
  const platform::Value* entry = table.is_object() ? platform::find(table, name) : nullptr;
  if (!entry || !entry->is_string()) return ui::Color::whiteColor();
  std::string_view text = entry->get_ref<const std::string&>();
  auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  // Cut at every single blank: two blanks in a row make an empty part, so the entry is not three numbers.
  std::vector<std::string> parts{""};
  // "255 0 10" gives three parts, but with two blanks before the 10 it gives "255", "0", "" and
  // "10", four parts, and so white.
  for (char c : text) {
    if (blank(c)) parts.emplace_back();
    else parts.back() += c;
  }
  if (parts.size() != 3) return ui::Color::whiteColor();
  double rgb[3];
  for (int k = 0; k < 3; ++k) rgb[k] = std::strtod(parts[static_cast<size_t>(k)].c_str(), nullptr);
  return vendorColorRedGreenBlueAlpha(rgb[0], rgb[1], rgb[2], alpha);
}
