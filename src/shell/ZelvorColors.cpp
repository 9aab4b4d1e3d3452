/*
 * Picks the colour of each screen element for the running brand. A getter lists its candidates for
 * brand 1, brand 2 and other numbers, and byBrand() returns one of the three. C++ evaluates all
 * the arguments before the call, so the two unused candidates are built as well, including those
 * borrowed from other getters. Nothing is cached here: brand and idiom are asked for again on each
 * call, so a result reflects what they report at that moment, and a view holding an older colour
 * has to fetch it again after a change.
 */
#include "shell/ZelvorColors.h"

#include "config/ServiceCallDM.h"
#include "shell/DeviceUtility.h"

namespace {
// With alpha left out the colour is opaque. The optional return type matches that of the getters,
// so a helper and a getter can be the two branches of one ?: expression.
std::optional<ui::Color> hex(std::uint32_t rgb, double alpha = 1) { return ui::Color::fromRgb(rgb, alpha); }
std::optional<ui::Color> grey(double white, double alpha) { return ui::Color::colorWithWhiteAlpha(white, alpha); }
std::optional<ui::Color> white() { return ui::Color::whiteColor(); }
std::optional<ui::Color> black() { return ui::Color::blackColor(); }
// A transparent colour is still a value: it differs from std::nullopt, which means that no colour
// is given at all.
std::optional<ui::Color> clear() { return ui::Color::clearColor(); }
}  // namespace

// The colour of the running brand: brand 1, brand 2, or any other.
std::optional<ui::Color> ZelvorColors::byBrand(std::optional<ui::Color> first, std::optional<ui::Color> second,
                                               std::optional<ui::Color> other) {
  // Brand 0 has no case of its own. It shares the default branch with unexpected numbers, so those
  // get the brand 0 colour rather than an empty result.
  switch (brand()) {
    case 1:
      return first;
    case 2:
      return second;
    default:
      return other;
  }
}

long ZelvorColors::brand() { return ServiceCallDM::getBrand(); }

bool ZelvorColors::tablet() { return DeviceUtility::isTablet(); }

std::optional<ui::Color> ZelvorColors::defaultBackgroundColor() {
  return byBrand(hex(0xF2F2F2), hex(0xF2F2F2), hex(0xF2F2F2));
}

std::optional<ui::Color> ZelvorColors::hyperLinkColor() {
  return byBrand(hex(0x0051AE), hex(0x0051AE), hex(0xE9D867));
}

// The second number is the opacity: brand 1 lays its own tint over the content at 0.1, the other
// brands lay black at 0.2.
std::optional<ui::Color> ZelvorColors::defaultOverlayColor() {
  return byBrand(hex(0x520D9C, 0.1), hex(0x000000, 0.2), hex(0x000000, 0.2));
}

std::optional<ui::Color> ZelvorColors::defaultBrandColor() {
  return byBrand(hex(0x520D9C), hex(0x5EC0EC), hex(0x2C87D5));
}

std::optional<ui::Color> ZelvorColors::adDisclosureFontColor() {
  return byBrand(white(), hex(0x666666), hex(0x2C8AD3));
}

std::optional<ui::Color> ZelvorColors::moreMenuSeparatorColor() {
  return byBrand(hex(0xDCDCE3), hex(0x9DE0FF), hex(0xE5F1FD));
}

std::optional<ui::Color> ZelvorColors::gridViewHeaderFontColor() {
  return byBrand(black(), hex(0xE83234), black());
}

// Brand 1 gives no colour here, although it does give one for the menu's separator and background,
// so callers must handle the empty result.
std::optional<ui::Color> ZelvorColors::moreMenuItemTextColor() {
  return byBrand(std::nullopt, hex(0x63C0EC), hex(0x2C87D5));
}

// White on each brand, differing only in opacity: 0.9 on brand 2 and 0.97 elsewhere.
std::optional<ui::Color> ZelvorColors::moreMenuBackgroundColor() {
  return byBrand(grey(1, 0.97), grey(1, 0.9), grey(1, 0.97));
}

std::optional<ui::Color> ZelvorColors::tileBorderColor() {
  return byBrand(hex(0x08EE59), std::nullopt, std::nullopt);
}

std::optional<ui::Color> ZelvorColors::tileBackgroundColor() {
  return byBrand(hex(0x520D9C), hex(0x63C0EC), hex(0x1C5197));
}

std::optional<ui::Color> ZelvorColors::noContentLabelColor() {
  return byBrand(hex(0x520D9C), hex(0x5EC0EC), hex(0x4A90E2));
}

std::optional<ui::Color> ZelvorColors::videoProgressIndicatorColor() {
  return byBrand(hex(0xEE6DA4), hex(0xE82A29), hex(0xFACD21));
}

// On brand 1 this is the tile border colour, 0x08EE59. On brands 2 and 0 tileBorderColor() still
// runs, yields nullopt and is dropped, so the result there is the literal, 0xE83234 or 0x2473CC.
std::optional<ui::Color> ZelvorColors::trayRowTitleDefaultBackgroundColor() {
  return byBrand(tileBorderColor(), hex(0xE83234), hex(0x2473CC));
}

// Pairs with the row title background: on brand 1 the text takes the tile background, 0x520D9C,
// over the border colour 0x08EE59, so a change to either tile colour alters the contrast here too.
std::optional<ui::Color> ZelvorColors::trayRowTitleDefaultColor() {
  return byBrand(tileBackgroundColor(), white(), white());
}

std::optional<ui::Color> ZelvorColors::tileSecondaryLabelColor() {
  return byBrand(tileBorderColor(), white(), hex(0xFACD21));
}

std::optional<ui::Color> ZelvorColors::tileFlagLabelColor() {
  return byBrand(tileBackgroundColor(), hex(0xE82A29), hex(0x2C87D5));
}

// Brand 1 returns clear() and not nullopt, so the flag explicitly gets a transparent background
// instead of falling back to a default.
std::optional<ui::Color> ZelvorColors::tileFlagBackgroundColor() {
  return byBrand(clear(), white(), white());
}

// The three slots hold the same expression, so the idiom decides first: white on a tablet, the
// brand colour on a phone. For brand 2 on a phone that is 0x5EC0EC.
std::optional<ui::Color> ZelvorColors::liveScreenShowInfoColor() {
  return byBrand(tablet() ? white() : defaultBrandColor(), tablet() ? white() : defaultBrandColor(), tablet() ? white() : defaultBrandColor());
}

// Differs from liveScreenShowInfoColor() in one case, brand 1 on a tablet, which gives 0x29EC61
// instead of white.
std::optional<ui::Color> ZelvorColors::liveScreenShowName() {
  return byBrand(tablet() ? hex(0x29EC61) : defaultBrandColor(), tablet() ? white() : defaultBrandColor(), tablet() ? white() : defaultBrandColor());
}

std::optional<ui::Color> ZelvorColors::liveScreenAltBackgroundColor() {
  return byBrand(hex(0x520D9C), hex(0x5EC0EC), hex(0x1C5197));
}

std::optional<ui::Color> ZelvorColors::liveScreenBackgroundColor() {
  return byBrand(hex(0x37F17B), hex(0x5EC0EC), hex(0x1C5197));
}

// Brand 2 ignores the idiom and stays at 0x666666; the others switch from black on a phone to
// white on a tablet.
std::optional<ui::Color> ZelvorColors::liveShowDescriptionLabelColor() {
  return byBrand(tablet() ? white() : black(), hex(0x666666), tablet() ? white() : black());
}

std::optional<ui::Color> ZelvorColors::settingsCellBackgroundColor() {
  return byBrand(hex(0xFFFFFF), hex(0xFFFFFF), hex(0xFFFFFF));
}

std::optional<ui::Color> ZelvorColors::settingsSeparatorColor() {
  return byBrand(hex(0x40F568), hex(0x5EC0EC), hex(0xDCEDFE));
}

std::optional<ui::Color> ZelvorColors::settingsNavBarBackgroundColor() {
  return byBrand(hex(0x520D9C), white(), white());
}

// Brand 1 and brand 0 follow the default settings font, giving white and 0x2C87D5. Brand 2 departs
// from it: white here, while settingsDefaultFontColor() gives 0x5EC0EC.
std::optional<ui::Color> ZelvorColors::settingsFooterColor() {
  return byBrand(settingsDefaultFontColor(), white(), settingsDefaultFontColor());
}

std::optional<ui::Color> ZelvorColors::settingsDefaultFontColor() {
  return byBrand(white(), hex(0x5EC0EC), hex(0x2C87D5));
}

std::optional<ui::Color> ZelvorColors::settingsAnswerCellFontColor() {
  return byBrand(hex(0x520D9C), hex(0x5EC0EC), hex(0x4A90E2));
}

std::optional<ui::Color> ZelvorColors::settingsFeedbackTextFieldBackgroundColor() {
  return byBrand(hex(0xEDE7F4), hex(0xE0EEF9), hex(0x2C87D5, 0.15));
}

std::optional<ui::Color> ZelvorColors::settingsFeedbackErrorLabelColors() {
  return byBrand(hex(0xFF4F98), hex(0xE82A29), hex(0xD10016));
}

std::optional<ui::Color> ZelvorColors::settingsVideoImageQualityDisabledColor() {
  return byBrand(grey(0.561, 1), grey(0.561, 1), grey(0.561, 1));
}

// Brands 1 and 2 use their brand colour on a tablet and white on a phone. Brand 0 has the literal
// 0x2C87D5 on both; it equals the present brand colour, but does not follow a later change to
// defaultBrandColor().
std::optional<ui::Color> ZelvorColors::settingsVideoImageQualityTitleFontColor() {
  return byBrand(tablet() ? defaultBrandColor() : white(), tablet() ? defaultBrandColor() : white(), hex(0x2C87D5));
}

std::optional<ui::Color> ZelvorColors::parentGateCalendarPickerBackgroundColor() {
  return byBrand(hex(0x29EC61), hex(0x5EC0EC), hex(0x2C87D5));
}

std::optional<ui::Color> ZelvorColors::parentGateCalendarPickerFontColor() {
  return byBrand(hex(0x520D9C), white(), white());
}

std::optional<ui::Color> ZelvorColors::parentGateTextFontColor() {
  return byBrand(white(), white(), white());
}

std::optional<ui::Color> ZelvorColors::contextMVPDLabelFontColor() {
  return byBrand(white(), white(), white());
}

std::optional<ui::Color> ZelvorColors::liveMVPDHeaderLabelFontColor() {
  return byBrand(hex(0x520D9C), white(), hex(0x2C87D5));
}

std::optional<ui::Color> ZelvorColors::liveMVPDFooterLabelFontColor() {
  return byBrand(hex(0x520D9C), white(), hex(0x2C87D5));
}

std::optional<ui::Color> ZelvorColors::settingsMVPDLabelFontColor() {
  return byBrand(white(), white(), white());
}

std::optional<ui::Color> ZelvorColors::forwardBackCloseButtonsColor() {
  return byBrand(hex(0xFFFFFF), defaultBrandColor(), hex(0x4A90E2));
}

std::optional<ui::Color> ZelvorColors::slideshowBackgroundColor() {
  return byBrand(hex(0x520D9C), hex(0x5EC0EC), hex(0x1C5197));
}

// Both gradient colours share 0x1D1D1D and differ only in opacity, 0.8 here and 0 in the second,
// so the blend fades out without a shift of hue. Change the two together.
std::optional<ui::Color> ZelvorColors::slideshowGradientFirstColor() {
  return byBrand(hex(0x1D1D1D, 0.8), hex(0x1D1D1D, 0.8), hex(0x1D1D1D, 0.8));
}

std::optional<ui::Color> ZelvorColors::slideshowGradientSecondColor() {
  return byBrand(hex(0x1D1D1D, 0), hex(0x1D1D1D, 0), hex(0x1D1D1D, 0));
}

std::optional<ui::Color> ZelvorColors::slideshowTitleColor() {
  return byBrand(hex(0x08EE59), white(), white());
}

std::optional<ui::Color> ZelvorColors::slideshowDescriptionColor() {
  return byBrand(white(), white(), white());
}

std::optional<ui::Color> ZelvorColors::clearButtonBackgroundColor() {
  return byBrand(tileBorderColor(), white(), white());
}

// Only brand 1 gives a colour, partly see-through at 0.45, while the ring's start and end colours
// have a value on each brand.
std::optional<ui::Color> ZelvorColors::upNextCircleCenterColor() {
  return byBrand(hex(0x8E66B4, 0.45), std::nullopt, std::nullopt);
}

std::optional<ui::Color> ZelvorColors::upNextCircleRingStartColor() {
  return byBrand(white(), white(), white());
}

std::optional<ui::Color> ZelvorColors::clearButtonTextColor() {
  return byBrand(tileBackgroundColor(), hex(0x5EC0EC), hex(0x2473CC));
}

std::optional<ui::Color> ZelvorColors::upNextCircleRingEndColor() {
  return byBrand(hex(0x21F047), hex(0xE82A29), hex(0x2B87D5));
}

std::optional<ui::Color> ZelvorColors::upNextDurationColor() {
  return byBrand(white(), white(), white());
}

std::optional<ui::Color> ZelvorColors::upNextShowNameColor() {
  return byBrand(hex(0x08EE59), hex(0xE82A29), hex(0xFACD21));
}

// All slots defer to upNextDurationColor(), which keeps the duration, episode name and episode
// description in one colour.
std::optional<ui::Color> ZelvorColors::upNextEpisodeNameColor() {
  return byBrand(upNextDurationColor(), upNextDurationColor(), upNextDurationColor());
}

std::optional<ui::Color> ZelvorColors::upNextEpisodeDescriptionColor() {
  return byBrand(upNextDurationColor(), upNextDurationColor(), upNextDurationColor());
}

std::optional<ui::Color> ZelvorColors::moreProviderFontColor() {
  return byBrand(defaultBrandColor(), white(), defaultBrandColor());
}

std::optional<ui::Color> ZelvorColors::launchErrorMessageFontColor() {
  return byBrand(white(), white(), white());
}

std::optional<ui::Color> ZelvorColors::launchErrorGradientFirstColor() {
  return byBrand(std::nullopt, hex(0x5EC0EC), hex(0x2C87D5));
}

// On a brand 2 phone this equals the first gradient colour, 0x5EC0EC, so the gradient looks flat;
// on a tablet the opacity drops to 0.7. Brand 0 blends from 0x2C87D5 to 0x2A66D5 on both devices.
std::optional<ui::Color> ZelvorColors::launchErrorGradientSecondColor() {
  return byBrand(std::nullopt, tablet() ? hex(0x5EC0EC, 0.7) : hex(0x5EC0EC), hex(0x2A66D5));
}

std::optional<ui::Color> ZelvorColors::airplayOverlayBackgroundColor() {
  return byBrand(hex(0x520D9C), hex(0x5EC0EC), hex(0x1C5197));
}

std::optional<ui::Color> ZelvorColors::backgroundEndCard() {
  return byBrand(black(), black(), black());
}

// The three radio getters give a colour on brand 2 only; brands 1 and 0 get nullopt from each.
std::optional<ui::Color> ZelvorColors::radioTitleFontColor() {
  return byBrand(std::nullopt, hex(0x666666), std::nullopt);
}

std::optional<ui::Color> ZelvorColors::radioDescriptionFontColor() {
  return byBrand(std::nullopt, hex(0xE82A29), std::nullopt);
}

std::optional<ui::Color> ZelvorColors::radioErrorFontColor() {
  return byBrand(std::nullopt, hex(0xE82A29), std::nullopt);
}

std::optional<ui::Color> ZelvorColors::castTrackerColor() {
  return byBrand(hex(0x44A675), hex(0x5FC0ED), hex(0xA36BCE));
}

std::optional<ui::Color> ZelvorColors::expandedControlsBackgroundColor() {
  return byBrand(hex(0x520D9C), hex(0x5FC0ED), hex(0x1C5197));
}

std::optional<ui::Color> ZelvorColors::chromecastLiveDetailsColor() {
  return byBrand(white(), white(), white());
}

std::optional<ui::Color> ZelvorColors::defaultProfileFontColor() {
  return byBrand(black(), hex(0x666666), black());
}
