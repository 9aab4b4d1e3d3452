// Brand colours by brand and device idiom, and the getters that borrow another getter's colour.

#include "shell/BrandDeviceTest.h"
#include "shell/ZelvorColors.h"

namespace {

using ui::Color;
using Optional = std::optional<Color>;

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class ZelvorColorsTest : public BrandDeviceTest {};

// Runs one table of cases through one loop. Some rows hold the getter fixed and vary the brand,
// others vary the idiom: the second launch error gradient colour on brand 2 is expected opaque on
// a phone and at 0.7 on a tablet. Rows for borrowed colours state the final value, so "clear
// button 1" also fails if the tile border colour changes.
TEST_F(ZelvorColorsTest, ByBrandAndIdiom) {
  struct Case {
    const char* what;
    // The getters are static, so an ordinary function pointer is enough and no object is involved.
    Optional (*getter)();
    long brand;
    bool tablet;
    // An empty optional equals only another empty one, so a row expecting std::nullopt fails on a
    // transparent colour too.
    Optional expected;
  } cases[] = {
      {"overlay 0", &ZelvorColors::defaultOverlayColor, 0, false, Color::fromRgb(0, 0.2)},
      {"overlay 1", &ZelvorColors::defaultOverlayColor, 1, false, Color::fromRgb(0x520D9C, 0.1)},
      {"overlay 2", &ZelvorColors::defaultOverlayColor, 2, false, Color::fromRgb(0, 0.2)},
      {"border 0", &ZelvorColors::tileBorderColor, 0, false, std::nullopt},
      {"border 1", &ZelvorColors::tileBorderColor, 1, false, Color::fromRgb(0x08EE59)},
      {"tray title bg 0", &ZelvorColors::trayRowTitleDefaultBackgroundColor, 0, false, Color::fromRgb(0x2473CC)},
      {"tray title bg 1", &ZelvorColors::trayRowTitleDefaultBackgroundColor, 1, false, Color::fromRgb(0x08EE59)},
      {"secondary 2", &ZelvorColors::tileSecondaryLabelColor, 2, false, Color::whiteColor()},
      {"clear button 1", &ZelvorColors::clearButtonBackgroundColor, 1, false, Color::fromRgb(0x08EE59)},
      {"flag bg 1", &ZelvorColors::tileFlagBackgroundColor, 1, false, Color::clearColor()},
      {"live name 1 tablet", &ZelvorColors::liveScreenShowName, 1, true, Color::fromRgb(0x29EC61)},
      {"live name 0 tablet", &ZelvorColors::liveScreenShowName, 0, true, Color::whiteColor()},
      {"live name 2 phone", &ZelvorColors::liveScreenShowName, 2, false, Color::fromRgb(0x5EC0EC)},
      {"gradient 2 phone", &ZelvorColors::launchErrorGradientSecondColor, 2, false, Color::fromRgb(0x5EC0EC)},
      {"gradient 2 tablet", &ZelvorColors::launchErrorGradientSecondColor, 2, true, Color::fromRgb(0x5EC0EC, 0.7)},
      {"gradient 1 first", &ZelvorColors::launchErrorGradientFirstColor, 1, false, std::nullopt},
      {"gradient 1 second", &ZelvorColors::launchErrorGradientSecondColor, 1, true, std::nullopt},
      {"disabled grey", &ZelvorColors::settingsVideoImageQualityDisabledColor, 1, false,
       Color::colorWithWhiteAlpha(0.561, 1)},
      {"quality title 1 tablet", &ZelvorColors::settingsVideoImageQualityTitleFontColor, 1, true,
       Color::fromRgb(0x520D9C)},
      {"quality title 1 phone", &ZelvorColors::settingsVideoImageQualityTitleFontColor, 1, false, Color::whiteColor()},
      {"footer 1", &ZelvorColors::settingsFooterColor, 1, false, Color::whiteColor()},
      {"ad disclosure 0", &ZelvorColors::adDisclosureFontColor, 0, false, Color::fromRgb(0x2C8AD3)},
      {"cast tracker 2", &ZelvorColors::castTrackerColor, 2, false, Color::fromRgb(0x5FC0ED)},
      {"radio title 0", &ZelvorColors::radioTitleFontColor, 0, false, std::nullopt},
      {"up next episode 2", &ZelvorColors::upNextEpisodeNameColor, 2, false, Color::whiteColor()},
      {"more background 2", &ZelvorColors::moreMenuBackgroundColor, 2, false, Color::colorWithWhiteAlpha(1, 0.9)},
  };
  for (const auto& c : cases) {
    // Has to come before the getter is called, because the getter reads brand and idiom at that
    // moment.
    use(c.brand, c.tablet);
    // EXPECT_EQ lets the loop go on after a mismatch, and the label tells which row failed.
    EXPECT_EQ(c.getter(), c.expected) << c.what;
  }
}

}  // namespace
