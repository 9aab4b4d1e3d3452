// Colour constructors: hexadecimal text as the platform's scanner reads it, 24-bit numbers and the
// colour table's "R G B" entries.

#include "config/AppPropertiesFiles.h"
#include "shell/BrandDeviceTest.h"
#include "shell/MoreColors.h"
#include "shell/ZelvorColors.h"
#include "testing/ZelvorTest.h"

#include <cmath>
#include <map>

namespace {

// Turns colour text and numbers into ui::Color values and checks the results, first against
// literals and then against the brands' own getters. The literal tests hand their inputs straight
// to MoreColors without choosing a brand. The ColourTableTest cases depend on the brand and device
// chosen by use(brand, tablet), which has to run before a getter or a table lookup. The large test
// walks three brands, reads ZelvorColors on a tablet and on a phone, and derives from the two
// readings which names the table must hold.
class MoreColorsTest : public ZelvorTest {};

TEST_F(MoreColorsTest, HexText) {
  // Digits are taken up to the first character that is not hexadecimal, so "12G" gives 0x12, and
  // one "#" may stand in front but not two. "FFF" is the number 0x000FFF, not a shorthand with
  // doubled digits. "123456789" does not fit in 32 bits and is held at the largest value, whose
  // low 24 bits are 0xFFFFFF; wrapping round would have left 0x456789.
  struct Case {
    const char* text;
    // Empty means that no colour comes back at all, which is not the same as black: "0x" has no
    // digits after the prefix yet is expected to give 0.
    std::optional<std::uint32_t> rgb;
  } cases[] = {
      {"#2C87D5", 0x2C87D5},  {"2C87D5", 0x2C87D5}, {"0x2C87D5", 0x2C87D5}, {"0X2c87d5", 0x2C87D5},
      {"  2C87D5", 0x2C87D5}, {"12G", 0x12},         {"FFF", 0x000FFF},     {"#", std::nullopt},
      {"", std::nullopt},     {"G12345", std::nullopt}, {"##12", std::nullopt}, {"123456789", 0xFFFFFF},
      {"red", std::nullopt},  {"0x", 0},
  };
  for (const auto& c : cases) {
    auto color = MoreColors::colorWithHexStringWithAlpha(c.text, 0.5);
    // Stops the test on a mismatch, because the comparison below dereferences color on the
    // strength of c.rgb alone.
    ASSERT_EQ(color.has_value(), c.rgb.has_value()) << c.text;
    if (c.rgb) {
      EXPECT_EQ(*color, ui::Color::fromRgb(*c.rgb, 0.5)) << c.text;
    }
  }
  EXPECT_EQ(MoreColors::colorWithRGBHexWithAlpha(0x12345678, 1), ui::Color::fromRgb(0x345678));
  // The three components run from 0 to 255 and are divided by 255, so 51 becomes 0.2; alpha is
  // already a fraction and passes unchanged.
  EXPECT_EQ(MoreColors::vendorColorRedGreenBlueAlpha(255, 0, 51, 0.3), ui::Color::colorWithRedGreenBlueAlpha(1, 0, 0.2, 0.3));
}

TEST_F(MoreColorsTest, ColourTableEntries) {
  // An entry needs three parts between single spaces. Spaces at the ends are tolerated, but the
  // doubled one inside "255  0 0" spoils the entry, as do too few parts and a value that is not
  // text. Parts are read as decimals, so 127.5 / 255 gives 0.5, and the unreadable "x" counts as
  // 0.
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
  // The 0.5 reaches only colours that were found; the fallback is whiteColor() as it stands, not
  // white at half alpha.
  for (const auto& c : cases)
    EXPECT_EQ(MoreColors::colorWithNameWithAlphaInTable(table, c.name, 0.5), c.color) << c.name;
}

// The colour table of every brand holds, under the getter's name, each brand colour that is one opaque
// colour on every device; a name read from it gives the getter's colour.
class ColourTableTest : public BrandDeviceTest {};

TEST_F(ColourTableTest, EntriesAreTheBrandColoursOfTheirNames) {
  using Getter = std::optional<ui::Color> (*)();
  // The text must match the table's key exactly. When a brand's table gains a key, its getter has
  // to be added here too, or the count at the end falls short.
  const std::pair<const char*, Getter> getters[] = {
      {"defaultBackgroundColor", &ZelvorColors::defaultBackgroundColor},
      {"hyperLinkColor", &ZelvorColors::hyperLinkColor},
      {"defaultOverlayColor", &ZelvorColors::defaultOverlayColor},
      {"defaultBrandColor", &ZelvorColors::defaultBrandColor},
      {"adDisclosureFontColor", &ZelvorColors::adDisclosureFontColor},
      {"moreMenuSeparatorColor", &ZelvorColors::moreMenuSeparatorColor},
      {"gridViewHeaderFontColor", &ZelvorColors::gridViewHeaderFontColor},
      {"moreMenuItemTextColor", &ZelvorColors::moreMenuItemTextColor},
      {"moreMenuBackgroundColor", &ZelvorColors::moreMenuBackgroundColor},
      {"tileBorderColor", &ZelvorColors::tileBorderColor},
      {"tileBackgroundColor", &ZelvorColors::tileBackgroundColor},
      {"noContentLabelColor", &ZelvorColors::noContentLabelColor},
      {"videoProgressIndicatorColor", &ZelvorColors::videoProgressIndicatorColor},
      {"trayRowTitleDefaultBackgroundColor", &ZelvorColors::trayRowTitleDefaultBackgroundColor},
      {"trayRowTitleDefaultColor", &ZelvorColors::trayRowTitleDefaultColor},
      {"tileSecondaryLabelColor", &ZelvorColors::tileSecondaryLabelColor},
      {"tileFlagLabelColor", &ZelvorColors::tileFlagLabelColor},
      {"tileFlagBackgroundColor", &ZelvorColors::tileFlagBackgroundColor},
      {"liveScreenShowInfoColor", &ZelvorColors::liveScreenShowInfoColor},
      {"liveScreenShowName", &ZelvorColors::liveScreenShowName},
      {"liveScreenAltBackgroundColor", &ZelvorColors::liveScreenAltBackgroundColor},
      {"liveScreenBackgroundColor", &ZelvorColors::liveScreenBackgroundColor},
      {"liveShowDescriptionLabelColor", &ZelvorColors::liveShowDescriptionLabelColor},
      {"settingsCellBackgroundColor", &ZelvorColors::settingsCellBackgroundColor},
      {"settingsSeparatorColor", &ZelvorColors::settingsSeparatorColor},
      {"settingsNavBarBackgroundColor", &ZelvorColors::settingsNavBarBackgroundColor},
      {"settingsFooterColor", &ZelvorColors::settingsFooterColor},
      {"settingsDefaultFontColor", &ZelvorColors::settingsDefaultFontColor},
      {"settingsAnswerCellFontColor", &ZelvorColors::settingsAnswerCellFontColor},
      {"settingsFeedbackTextFieldBackgroundColor", &ZelvorColors::settingsFeedbackTextFieldBackgroundColor},
      {"settingsFeedbackErrorLabelColors", &ZelvorColors::settingsFeedbackErrorLabelColors},
      {"settingsVideoImageQualityDisabledColor", &ZelvorColors::settingsVideoImageQualityDisabledColor},
      {"settingsVideoImageQualityTitleFontColor", &ZelvorColors::settingsVideoImageQualityTitleFontColor},
      {"parentGateCalendarPickerBackgroundColor", &ZelvorColors::parentGateCalendarPickerBackgroundColor},
      {"parentGateCalendarPickerFontColor", &ZelvorColors::parentGateCalendarPickerFontColor},
      {"parentGateTextFontColor", &ZelvorColors::parentGateTextFontColor},
      {"contextMVPDLabelFontColor", &ZelvorColors::contextMVPDLabelFontColor},
      {"liveMVPDHeaderLabelFontColor", &ZelvorColors::liveMVPDHeaderLabelFontColor},
      {"liveMVPDFooterLabelFontColor", &ZelvorColors::liveMVPDFooterLabelFontColor},
      {"settingsMVPDLabelFontColor", &ZelvorColors::settingsMVPDLabelFontColor},
      {"forwardBackCloseButtonsColor", &ZelvorColors::forwardBackCloseButtonsColor},
      {"slideshowBackgroundColor", &ZelvorColors::slideshowBackgroundColor},
      {"slideshowGradientFirstColor", &ZelvorColors::slideshowGradientFirstColor},
      {"slideshowGradientSecondColor", &ZelvorColors::slideshowGradientSecondColor},
      {"slideshowTitleColor", &ZelvorColors::slideshowTitleColor},
      {"slideshowDescriptionColor", &ZelvorColors::slideshowDescriptionColor},
      {"clearButtonBackgroundColor", &ZelvorColors::clearButtonBackgroundColor},
      {"upNextCircleCenterColor", &ZelvorColors::upNextCircleCenterColor},
      {"upNextCircleRingStartColor", &ZelvorColors::upNextCircleRingStartColor},
      {"clearButtonTextColor", &ZelvorColors::clearButtonTextColor},
      {"upNextCircleRingEndColor", &ZelvorColors::upNextCircleRingEndColor},
      {"upNextDurationColor", &ZelvorColors::upNextDurationColor},
      {"upNextShowNameColor", &ZelvorColors::upNextShowNameColor},
      {"upNextEpisodeNameColor", &ZelvorColors::upNextEpisodeNameColor},
      {"upNextEpisodeDescriptionColor", &ZelvorColors::upNextEpisodeDescriptionColor},
      {"moreProviderFontColor", &ZelvorColors::moreProviderFontColor},
      {"launchErrorMessageFontColor", &ZelvorColors::launchErrorMessageFontColor},
      {"launchErrorGradientFirstColor", &ZelvorColors::launchErrorGradientFirstColor},
      {"launchErrorGradientSecondColor", &ZelvorColors::launchErrorGradientSecondColor},
      {"airplayOverlayBackgroundColor", &ZelvorColors::airplayOverlayBackgroundColor},
      {"backgroundEndCard", &ZelvorColors::backgroundEndCard},
      {"radioTitleFontColor", &ZelvorColors::radioTitleFontColor},
      {"radioDescriptionFontColor", &ZelvorColors::radioDescriptionFontColor},
      {"radioErrorFontColor", &ZelvorColors::radioErrorFontColor},
      {"castTrackerColor", &ZelvorColors::castTrackerColor},
      {"expandedControlsBackgroundColor", &ZelvorColors::expandedControlsBackgroundColor},
      {"chromecastLiveDetailsColor", &ZelvorColors::chromecastLiveDetailsColor},
      {"defaultProfileFontColor", &ZelvorColors::defaultProfileFontColor}};
  // Rounding may leave tiny differences between a divided table component and a getter's, so 1e-9
  // is allowed, far less than one step of 1/255, about 0.0039. Alpha is compared exactly.
  auto near = [](const ui::Color& a, const ui::Color& b) {
    return std::abs(a.red - b.red) < 1e-9 && std::abs(a.green - b.green) < 1e-9 && std::abs(a.blue - b.blue) < 1e-9 &&
           a.alpha == b.alpha;
  };
  for (long brand = 0; brand < 3; ++brand) {
    use(brand, true);
    std::map<std::string, std::optional<ui::Color>> onTablet;
    for (const auto& [name, getter] : getters) onTablet[name] = getter();
    // The switch to the phone comes after the tablet readings and before the table is fetched, so
    // the table and the phone colours belong to the same selection.
    use(brand, false);
    const platform::Value& table = AppPropertiesFiles::colorsProperties();
    ASSERT_TRUE(table.is_object()) << brand;
    size_t entries = 0;
    for (const auto& [name, getter] : getters) {
      SCOPED_TRACE(std::string(name) + " of brand " + std::to_string(brand));
      auto phone = getter();
      // An "R G B" entry has room neither for alpha nor for a second device, so a half-transparent
      // colour, or one that differs on a tablet, must stay out of the table. Testing phone first
      // keeps the dereference valid.
      bool oneOpaqueColour = phone && phone->alpha == 1 && onTablet[name] == phone;
      EXPECT_EQ(table.contains(name), oneOpaqueColour);
      // The expectation above does not stop the loop, so an entry whose getter gives nothing can
      // get this far and must be skipped before *phone is read.
      if (!table.contains(name) || !phone) continue;
      ++entries;
      EXPECT_TRUE(near(MoreColors::colorWithName(name), *phone));
    }
    // Catches keys without a getter in the list, which the loop never looks up: with 41 keys and
    // 40 matched names the counts differ.
    EXPECT_EQ(entries, table.size()) << "every entry is named after a brand colour";
  }
}

TEST_F(ColourTableTest, NamedColourAndMissingName) {
  use(1, false);
  EXPECT_EQ(MoreColors::colorWithName("defaultBrandColor"), ui::Color::fromRgb(0x520D9C));
  EXPECT_EQ(MoreColors::colorWithNameWithAlpha("tileBorderColor", 0.4), ui::Color::fromRgb(0x08EE59, 0.4));
  EXPECT_EQ(MoreColors::colorWithName("noSuchColour"), ui::Color::whiteColor());
  // The same name is looked up again under another brand: defaultBrandColor changes from 0x520D9C
  // to 0x5EC0EC, so a table kept from the previous brand would fail here.
  use(2, false);
  EXPECT_EQ(MoreColors::colorWithName("defaultBrandColor"), ui::Color::fromRgb(0x5EC0EC));
  EXPECT_EQ(MoreColors::colorWithName("tileBorderColor"), ui::Color::whiteColor()) << "none for this brand";
}

}  // namespace
