/*
 * Declares the colour getters as static functions without parameters that return an optional by
 * value. That shared signature lets a plain function pointer refer to whichever getter is wanted,
 * which a table of cases can use. Callers see only the getters; the brand lookup, the idiom lookup
 * and the choice between candidates are private. A new colour needs a declaration here and a
 * definition that passes its three candidates to byBrand().
 */
#pragma once
// The brand colours: one getter per coloured element of the screens, chosen by the brand number (0, 1,
// 2) and, for a few, by the device idiom. A getter without a colour for the brand gives nullopt, and the
// view then keeps its default.

#include "platform/ui/Color.h"

#include <optional>

// The class holds no data, so no instance is needed and the getters can be called in any order.
class ZelvorColors {
 public:
  static std::optional<ui::Color> defaultBackgroundColor();
  static std::optional<ui::Color> hyperLinkColor();
  static std::optional<ui::Color> defaultOverlayColor();
  // Also the source for several other getters, among them the live screen colours on a phone, the
  // brand 2 navigation buttons and the provider font on brands 1 and 0; a change here reaches them
  // all.
  static std::optional<ui::Color> defaultBrandColor();
  static std::optional<ui::Color> adDisclosureFontColor();
  static std::optional<ui::Color> moreMenuSeparatorColor();
  static std::optional<ui::Color> gridViewHeaderFontColor();
  static std::optional<ui::Color> moreMenuItemTextColor();
  static std::optional<ui::Color> moreMenuBackgroundColor();
  // Has a value on brand 1 only. The getters that borrow it do so in their brand 1 slot; in
  // another slot it would leave the element without a colour.
  static std::optional<ui::Color> tileBorderColor();
  // Has a value on each brand, but the getters that borrow it use it for text on brand 1 only.
  static std::optional<ui::Color> tileBackgroundColor();
  static std::optional<ui::Color> noContentLabelColor();
  static std::optional<ui::Color> videoProgressIndicatorColor();
  static std::optional<ui::Color> trayRowTitleDefaultBackgroundColor();
  static std::optional<ui::Color> trayRowTitleDefaultColor();
  static std::optional<ui::Color> tileSecondaryLabelColor();
  static std::optional<ui::Color> tileFlagLabelColor();
  static std::optional<ui::Color> tileFlagBackgroundColor();
  static std::optional<ui::Color> liveScreenShowInfoColor();
  // Returns the colour of the show's name, not the name itself.
  static std::optional<ui::Color> liveScreenShowName();
  static std::optional<ui::Color> liveScreenAltBackgroundColor();
  static std::optional<ui::Color> liveScreenBackgroundColor();
  static std::optional<ui::Color> liveShowDescriptionLabelColor();
  static std::optional<ui::Color> settingsCellBackgroundColor();
  static std::optional<ui::Color> settingsSeparatorColor();
  static std::optional<ui::Color> settingsNavBarBackgroundColor();
  static std::optional<ui::Color> settingsFooterColor();
  static std::optional<ui::Color> settingsDefaultFontColor();
  static std::optional<ui::Color> settingsAnswerCellFontColor();
  static std::optional<ui::Color> settingsFeedbackTextFieldBackgroundColor();
  static std::optional<ui::Color> settingsFeedbackErrorLabelColors();
  static std::optional<ui::Color> settingsVideoImageQualityDisabledColor();
  static std::optional<ui::Color> settingsVideoImageQualityTitleFontColor();
  static std::optional<ui::Color> parentGateCalendarPickerBackgroundColor();
  static std::optional<ui::Color> parentGateCalendarPickerFontColor();
  static std::optional<ui::Color> parentGateTextFontColor();
  static std::optional<ui::Color> contextMVPDLabelFontColor();
  static std::optional<ui::Color> liveMVPDHeaderLabelFontColor();
  static std::optional<ui::Color> liveMVPDFooterLabelFontColor();
  static std::optional<ui::Color> settingsMVPDLabelFontColor();
  static std::optional<ui::Color> forwardBackCloseButtonsColor();
  static std::optional<ui::Color> slideshowBackgroundColor();
  static std::optional<ui::Color> slideshowGradientFirstColor();
  static std::optional<ui::Color> slideshowGradientSecondColor();
  static std::optional<ui::Color> slideshowTitleColor();
  static std::optional<ui::Color> slideshowDescriptionColor();
  static std::optional<ui::Color> clearButtonBackgroundColor();
  static std::optional<ui::Color> upNextCircleCenterColor();
  static std::optional<ui::Color> upNextCircleRingStartColor();
  static std::optional<ui::Color> clearButtonTextColor();
  static std::optional<ui::Color> upNextCircleRingEndColor();
  // Episode name and description take their colour from this one.
  static std::optional<ui::Color> upNextDurationColor();
  static std::optional<ui::Color> upNextShowNameColor();
  static std::optional<ui::Color> upNextEpisodeNameColor();
  static std::optional<ui::Color> upNextEpisodeDescriptionColor();
  static std::optional<ui::Color> moreProviderFontColor();
  static std::optional<ui::Color> launchErrorMessageFontColor();
  // Both launch error gradient colours are empty on brand 1, so a caller can skip the gradient
  // there and need not handle half a pair.
  static std::optional<ui::Color> launchErrorGradientFirstColor();
  static std::optional<ui::Color> launchErrorGradientSecondColor();
  static std::optional<ui::Color> airplayOverlayBackgroundColor();
  static std::optional<ui::Color> backgroundEndCard();
  static std::optional<ui::Color> radioTitleFontColor();
  static std::optional<ui::Color> radioDescriptionFontColor();
  static std::optional<ui::Color> radioErrorFontColor();
  static std::optional<ui::Color> castTrackerColor();
  static std::optional<ui::Color> expandedControlsBackgroundColor();
  static std::optional<ui::Color> chromecastLiveDetailsColor();
  static std::optional<ui::Color> defaultProfileFontColor();

 private:
  // Read on each getter call; 1 and 2 are the only numbers told apart.
  static long brand();
  // The order is brand 1, brand 2, then the rest, so the brand 0 colour comes last and not first.
  // With moreMenuSeparatorColor() brand 0 gets 0xE5F1FD, the third argument.
  static std::optional<ui::Color> byBrand(std::optional<ui::Color> first, std::optional<ui::Color> second,
                                          std::optional<ui::Color> other);
  // Splits devices into tablet and everything else, so a phone is simply the false case.
  static bool tablet();
};
