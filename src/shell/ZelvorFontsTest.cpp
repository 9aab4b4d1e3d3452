// Brand fonts: the weight tables, and the named fonts per brand and device.
#include "shell/BrandDeviceTest.h"
#include "shell/ZelvorFonts.h"

#include <functional>

namespace {

// Checks the font tables by switching brand and device through the base fixture and then asking
// for fonts again. The weight getters are tried first, then a sample of named fonts is compared by
// exact name and size, and last a longer list is only checked for being present. The fixture turns
// each font into a short text, so that a missing font can be compared and printed like any other.
// Each check has to call use before it asks for a font, because the result depends on the brand
// and device set at that moment.
class ZelvorFontsTest : public BrandDeviceTest {
 protected:
  // "name size" of a font, or "none".
  static std::string describe(const std::shared_ptr<ui::Font>& f) {
    // A null font is an expected result for some brands, so it gets a text of its own instead of
    // being dereferenced.
    if (!f) return "none";
    char size[16];
    // The %g format drops trailing zeros, so a size of 12.0 prints as 12 and matches the expected
    // texts. Its longest output for a double fits in the 16 bytes.
    std::snprintf(size, sizeof size, "%g", f->pointSize());
    return f->fontName() + " " + size;
  }
};

// Covers both ways a brand can treat a weight: give the same face for two weights, or give null.
// The tables rely on this, since named passes on whatever the getter returns.
TEST_F(ZelvorFontsTest, WeightsABrandLacksGiveNoFont) {
  use(1, false);
  // On brand 1 condensed demi-bold and condensed heavy both lead to the same heavy face, so a
  // table row using either one looks alike there.
  EXPECT_EQ(describe(ZelvorFonts::condensedDemiBoldFontWithSize(12)), "DINNextLTPro-HeavyCondensed 12");
  EXPECT_EQ(describe(ZelvorFonts::condensedHeavyFontWithSize(12)), "DINNextLTPro-HeavyCondensed 12");
  EXPECT_EQ(describe(ZelvorFonts::condensedBoldItalicFontWithSize(9)), "DINNextLTPro-BoldCondIta 9");
  EXPECT_EQ(describe(ZelvorFonts::condensedHeavyItalicFontWithSize(9)), "DINNextLTPro-HeavyCondIta 9");
  // Brand 0 has no plain bold and brand 2 no medium. The getters answer null instead of falling
  // back to a near weight.
  use(0, false);
  EXPECT_EQ(ZelvorFonts::boldFontWithSize(12), nullptr);
  use(2, false);
  EXPECT_EQ(ZelvorFonts::mediumFontWithSize(12), nullptr);
}

// Compares exact names and sizes for fonts chosen to cover the different kinds of row: a plain
// one, an empty one, one with its own tablet weight, one that is smaller on tablets, one with a
// fixed system font and one sized by the caller.
TEST_F(ZelvorFontsTest, NamedFontsFollowBrandAndDevice) {
  using Getter = std::function<std::shared_ptr<ui::Font>()>;
  struct Case {
    const char* name;
    // A std::function holds both the plain static methods and the lambdas that bind a size for the
    // methods that need one.
    Getter font;
    // A new case must fill all six cells. A cell left out would be a null pointer, and comparing a
    // std::string with that is undefined. A brand without the font is written as "none" twice.
    const char* expected[3][2];  // [brand][phone, tablet]
  } cases[] = {
      {"adDisclosureFont", ZelvorFonts::adDisclosureFont,
       {{"AvenirNext-Medium 10", "AvenirNext-Medium 14"},
        {"DINNextLTPro-Regular 10", "DINNextLTPro-Regular 14"},
        {"ZelvorSprigLightV 10", "ZelvorSprigLightV 14"}}},
      {"moreMenuItemFont", ZelvorFonts::moreMenuItemFont,
       {{"AvenirNextCondensed-Bold 18", "AvenirNextCondensed-Bold 18"}, {"none", "none"},
        {"ZelvorSprigRegularV 18", "ZelvorSprigRegularV 18"}}},
      {"liveShowNameLabelFont", ZelvorFonts::liveShowNameLabelFont,
       {{"AvenirNextCondensed-Bold 19", "AvenirNextCondensed-DemiBold 20"},
        {"DINNextLTPro-BoldCondensed 19", "DINNextLTPro-BoldCondIta 20"},
        {"ZelvorSprigLightV 13", "ZelvorSprigRegularV 20"}}},
      {"liveAirDateFont", ZelvorFonts::liveAirDateFont,
       {{"AvenirNextCondensed-Bold 17", "AvenirNextCondensed-Bold 15"},
        {"DINNextLTPro-BoldCondensed 17", "DINNextLTPro-BoldCondensed 15"},
        {"ZelvorSprigBoldV 17", "ZelvorSprigRegularV 15"}}},
      {"settingsFeedbackSubtitleLabelFont", ZelvorFonts::settingsFeedbackSubtitleLabelFont,
       {{"AvenirNext-DemiBold 18", "AvenirNext-DemiBold 29"},
        {"DINNextLTPro-MediumCond 20", "DINNextLTPro-MediumCond 29"},
        {"ZelvorSprigRegularV 20", "ZelvorSprigRegularV 30"}}},
      {"slideshowTitleFont", ZelvorFonts::slideshowTitleFont,
       {{"AvenirNextCondensed-DemiBold 16", "AvenirNextCondensed-DemiBold 20"},
        {"DINNextLTPro-BoldCondIta 18", "DINNextLTPro-HeavyCondIta 31"},
        {"ZelvorSprigRegularV 15", "ZelvorSprigRegularV 20"}}},
      {"upNextEpisodeDescriptionFont", ZelvorFonts::upNextEpisodeDescriptionFont,
       {{"AvenirNextCondensed-Medium 15", "AvenirNextCondensed-Medium 19"},
        {"DINNextLTPro-Regular 15", "DINNextLTPro-Regular 19"}, {"none", "none"}}},
      {"radioErrorLabelFont", ZelvorFonts::radioErrorLabelFont,
       {{"AvenirNextCondensed-Bold 12", "AvenirNextCondensed-Bold 12"}, {"none", "none"},
        {"ZelvorSprigRegularV 10", "ZelvorSprigRegularV 13"}}},
      {"chromecastDoneButtonFont", ZelvorFonts::chromecastDoneButtonFont,
       {{"HelveticaNeue-Light 17", "HelveticaNeue-Light 17"},
        {"HelveticaNeue-Light 17", "HelveticaNeue-Light 17"},
        {"HelveticaNeue-Light 17", "HelveticaNeue-Light 17"}}},
      {"airplayLabelFontWithFontSize", [] { return ZelvorFonts::airplayLabelFontWithFontSize(13); },
       {{"AvenirNextCondensed-Medium 13", "AvenirNextCondensed-Medium 13"},
        {"DINNextLTPro-BoldCondensed 13", "DINNextLTPro-BoldCondensed 13"},
        {"ZelvorSprigRegularV 13", "ZelvorSprigBoldV 13"}}},
      {"settingsAnswerFontWithSize", [] { return ZelvorFonts::settingsAnswerFontWithSize(11); },
       {{"AvenirNext-Regular 11", "AvenirNext-Regular 11"},
        {"DINNextLTPro-Regular 11", "DINNextLTPro-Regular 11"},
        {"ZelvorSprigLightV 11", "ZelvorSprigLightV 11"}}},
  };
  // Every case runs under each of the six pairs of brand and device, so the whole table of
  // expected texts is used.
  for (long brand : {0, 1, 2}) {
    for (bool tablet : {false, true}) {
      // Must come before the fonts are asked for: the cases store functions, not fonts, so each
      // call below reads the setting made here.
      use(brand, tablet);
      for (const auto& c : cases) {
        // The bool serves as the column index, with false as 0 for phone and true as 1 for tablet.
        // The case name and the pair are added to the message because all cases fail on this same
        // line. EXPECT lets the remaining cases run after a failure.
        EXPECT_EQ(describe(c.font()), c.expected[brand][tablet]) << c.name << " brand " << brand << " tablet " << tablet;
      }
      // The subtitle of the feedback form is the title's font on the third brand.
      if (brand == 2) {
        // Ties the two fonts to each other, whatever their values. The case list above fixes the
        // subtitle at 20 and 30. If the title's row changed, that case would fail while this check
        // still held.
        EXPECT_EQ(describe(ZelvorFonts::settingsFeedbackSubtitleLabelFont()),
                  describe(ZelvorFonts::settingsFeedbackTitleFont()));
      }
    }
  }
}

// Asks only whether a font comes back, so a wrong size or a wrong but existing weight passes here.
// A font with an empty row, such as moreMenuItemFont, does not belong in this list, because null
// is its right result for one brand.
TEST_F(ZelvorFontsTest, EveryNamedFontResolvesWhereItsBrandHasIt) {
  // A cell that names a weight must name one its brand has: a nil here would be a slip in the tables.
  std::vector<std::pair<const char*, std::function<std::shared_ptr<ui::Font>()>>> fonts = {
      {"tileMainLabelFont", ZelvorFonts::tileMainLabelFont}, {"tileSecondaryLabelFont", ZelvorFonts::tileSecondaryLabelFont},
      {"tileFlagLabelFont", ZelvorFonts::tileFlagLabelFont}, {"trayRowTitleFont", ZelvorFonts::trayRowTitleFont},
      {"tileEmptyCellFont", ZelvorFonts::tileEmptyCellFont}, {"noContentLabelFont", ZelvorFonts::noContentLabelFont},
      {"liveEpisodeNameLabelFont", ZelvorFonts::liveEpisodeNameLabelFont},
      {"liveShowDescriptionLabelFont", ZelvorFonts::liveShowDescriptionLabelFont},
      {"liveRatingLabelFont", ZelvorFonts::liveRatingLabelFont}, {"liveScheduleTileFont", ZelvorFonts::liveScheduleTileFont},
      {"livePlayerErrorMessageFont", ZelvorFonts::livePlayerErrorMessageFont},
      {"liveErrorTitleFont", ZelvorFonts::liveErrorTitleFont},
      {"liveScheduleErrorMessageFont", ZelvorFonts::liveScheduleErrorMessageFont},
      {"livePlayerLabelFont", ZelvorFonts::livePlayerLabelFont}, {"settingsCellFont", ZelvorFonts::settingsCellFont},
      {"settingsFeedbackLabelsFont", ZelvorFonts::settingsFeedbackLabelsFont},
      {"settingsFeedbackErrorLabelsFont", ZelvorFonts::settingsFeedbackErrorLabelsFont},
      {"settingsFeedbackTitleFont", ZelvorFonts::settingsFeedbackTitleFont},
      {"settingsFeedbackFieldsFont", ZelvorFonts::settingsFeedbackFieldsFont},
      {"settingsFeedbackButtonFont", ZelvorFonts::settingsFeedbackButtonFont},
      {"settingsVideoImageQualityButtonFont", ZelvorFonts::settingsVideoImageQualityButtonFont},
      {"settingsVideoImageQualityButtonGroupTitleFont", ZelvorFonts::settingsVideoImageQualityButtonGroupTitleFont},
      {"settingsVideoImageQualityTitleFont", ZelvorFonts::settingsVideoImageQualityTitleFont},
      {"settingsProfileMVPDFont", ZelvorFonts::settingsProfileMVPDFont},
      {"settingsProfileTitleFont", ZelvorFonts::settingsProfileTitleFont},
      {"settingsNavigationBarFont", ZelvorFonts::settingsNavigationBarFont},
      {"parentGateButtonFont", ZelvorFonts::parentGateButtonFont},
      {"contextMVPDHeaderLabelFont", ZelvorFonts::contextMVPDHeaderLabelFont},
      {"liveMVPDHeaderLabelFont", ZelvorFonts::liveMVPDHeaderLabelFont},
      {"settingsMVPDHeaderLabelFont", ZelvorFonts::settingsMVPDHeaderLabelFont},
      {"contextMVPDCellDistributorLabelFont", ZelvorFonts::contextMVPDCellDistributorLabelFont},
      {"liveMVPDCellDistributorLabelFont", ZelvorFonts::liveMVPDCellDistributorLabelFont},
      {"settingsMVPDCellDistributorLabelFont", ZelvorFonts::settingsMVPDCellDistributorLabelFont},
      {"mvpdFAQButtonTitleFont", ZelvorFonts::mvpdFAQButtonTitleFont}, {"mvpdFooterLabelFont", ZelvorFonts::mvpdFooterLabelFont},
      {"slideshowDescriptionFont", ZelvorFonts::slideshowDescriptionFont}, {"clearButtonFont", ZelvorFonts::clearButtonFont},
      {"upNextCountdownLabelFont", ZelvorFonts::upNextCountdownLabelFont},
      {"upNextDurationFont", ZelvorFonts::upNextDurationFont}, {"upNextEpisodeNameFont", ZelvorFonts::upNextEpisodeNameFont},
      {"moreProviderSearchBarFont", ZelvorFonts::moreProviderSearchBarFont},
      {"moreProviderHeaderFont", ZelvorFonts::moreProviderHeaderFont}, {"moreProviderCellFont", ZelvorFonts::moreProviderCellFont},
      {"launchErrorMessageFont", ZelvorFonts::launchErrorMessageFont},
      {"chromecastOverlayLabelFont", ZelvorFonts::chromecastOverlayLabelFont},
      {"chromecastOverlayButtonFont", ZelvorFonts::chromecastOverlayButtonFont},
      {"chromecastLiveShowFont", ZelvorFonts::chromecastLiveShowFont},
      {"chromecastLiveShowDetailFont", ZelvorFonts::chromecastLiveShowDetailFont},
      {"chromecastLiveCastingFont", ZelvorFonts::chromecastLiveCastingFont},
      {"defaultProfileFont", ZelvorFonts::defaultProfileFont},
      {"vodPlayerTimeLabelFontWithSize", [] { return ZelvorFonts::vodPlayerTimeLabelFontWithSize(12); }},
      {"settingsFooterFontWithSize", [] { return ZelvorFonts::settingsFooterFontWithSize(12); }},
      {"settingsQuestionFontWithSize", [] { return ZelvorFonts::settingsQuestionFontWithSize(12); }},
      {"parentGateDefaultFontWithSize", [] { return ZelvorFonts::parentGateDefaultFontWithSize(12); }},
      {"routeLabelFontWithFontSize", [] { return ZelvorFonts::routeLabelFontWithFontSize(12); }},
  };
  // Both devices are needed, because a row with a tablet weight calls a different getter on each.
  // A phone pass alone would miss a tablet weight that the brand does not have.
  for (long brand : {0, 1, 2})
    for (bool tablet : {false, true}) {
      use(brand, tablet);
      // The binding is by reference, so the stored functions are not copied on each pass. The
      // message names the font, which the null itself could not tell.
      for (auto& [name, font] : fonts) EXPECT_NE(font(), nullptr) << name << " brand " << brand << " tablet " << tablet;
    }
}

}  // namespace
