// Colour constructors: hexadecimal text as the platform's scanner reads it, 24-bit numbers and the
// colour table's "R G B" entries.

#include "shell/MoreColors.h"
#include "testing/ZelvorTest.h"

namespace {

class MoreColorsTest : public ZelvorTest {};

TEST_F(MoreColorsTest, HexText) {
  struct Case {
    const char* text;
    std::optional<std::uint32_t> rgb;
  } cases[] = {
      {"#2C87D5", 0x2C87D5},  {"2C87D5", 0x2C87D5}, {"0x2C87D5", 0x2C87D5}, {"0X2c87d5", 0x2C87D5},
      {"  2C87D5", 0x2C87D5}, {"12G", 0x12},         {"FFF", 0x000FFF},     {"#", std::nullopt},
      {"", std::nullopt},     {"G12345", std::nullopt}, {"##12", std::nullopt}, {"123456789", 0xFFFFFF},
      {"red", std::nullopt},  {"0x", 0},
  };
  for (const auto& c : cases) {
    auto color = MoreColors::colorWithHexStringWithAlpha(c.text, 0.5);
    ASSERT_EQ(color.has_value(), c.rgb.has_value()) << c.text;
    if (c.rgb) {
      EXPECT_EQ(*color, ui::Color::fromRgb(*c.rgb, 0.5)) << c.text;
    }
  }
  EXPECT_EQ(MoreColors::colorWithRGBHexWithAlpha(0x12345678, 1), ui::Color::fromRgb(0x345678));
  EXPECT_EQ(MoreColors::vendorColorRedGreenBlueAlpha(255, 0, 51, 0.3), ui::Color::colorWithRedGreenBlueAlpha(1, 0, 0.2, 0.3));
}

TEST_F(MoreColorsTest, ColourTableEntries) {
  platform::Value table = {{"red", "255 0 0"},   {"padded", "  0 255 0 "}, {"double", "255  0 0"},
                           {"two", "255 0"},     {"number", 7},            {"decimals", "127.5 0 x"}};
  struct Case {
    const char* name;
    ui::Color color;
  } cases[] = {
      {"red", ui::Color::fromRgb(0xFF0000, 0.5)},
      {"padded", ui::Color::fromRgb(0x00FF00, 0.5)},
      {"double", ui::Color::whiteColor()},
      {"two", ui::Color::whiteColor()},
      {"number", ui::Color::whiteColor()},
      {"missing", ui::Color::whiteColor()},
      {"decimals", ui::Color::colorWithRedGreenBlueAlpha(0.5, 0, 0, 0.5)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MoreColors::colorWithNameWithAlphaInTable(table, c.name, 0.5), c.color) << c.name;
}

}  // namespace
