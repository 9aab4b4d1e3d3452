#pragma once
// The brand typefaces. Twelve weight tables map the network code ("004", "009", "008") to the PostScript
// name of one weight of that brand's face (empty: the brand has no such weight); the sized getters turn a
// table and a point size into a font of the running brand, and the named fonts choose weight and size per
// brand and device for one kind of text. A missing weight or an unknown face gives nullptr, and the view
// then keeps its default font.

#include "platform/ui/Font.h"

#include <map>
#include <memory>
#include <string>

class ZelvorFonts {
 public:
  using WeightTable = std::map<std::string, std::string>;

  static const WeightTable& regularFont();
  static const WeightTable& mediumFont();
  static const WeightTable& condensedMediumFont();
  static const WeightTable& condensedBoldFont();
  static const WeightTable& condensedRegularFont();
  static const WeightTable& boldFont();
  static const WeightTable& condensedDemiBoldFont();
  static const WeightTable& demiBoldFont();
  static const WeightTable& lightFont();
  static const WeightTable& condensedHeavyFont();
  static const WeightTable& heavyCondensedItalicFont();
  static const WeightTable& boldCondensedItalicFont();

  static std::shared_ptr<ui::Font> regularFontWithSize(double size);
  static std::shared_ptr<ui::Font> mediumFontWithSize(double size);
  static std::shared_ptr<ui::Font> condensedMediumFontWithSize(double size);
  static std::shared_ptr<ui::Font> condensedBoldFontWithSize(double size);
  static std::shared_ptr<ui::Font> condensedRegularFontWithSize(double size);
  static std::shared_ptr<ui::Font> boldFontWithSize(double size);
  static std::shared_ptr<ui::Font> condensedDemiBoldFontWithSize(double size);
  static std::shared_ptr<ui::Font> demiBoldFontWithSize(double size);
  static std::shared_ptr<ui::Font> lightFontWithSize(double size);
  static std::shared_ptr<ui::Font> condensedHeavyFontWithSize(double size);
  static std::shared_ptr<ui::Font> condensedHeavyItalicFontWithSize(double size);
  static std::shared_ptr<ui::Font> condensedBoldItalicFontWithSize(double size);

  // Named fonts: one kind of text each, by brand and (for many) by device. The message of the maintenance
  // and start-up error screens:
  static std::shared_ptr<ui::Font> launchErrorMessageFont();
  static std::shared_ptr<ui::Font> adDisclosureFont();
  static std::shared_ptr<ui::Font> moreMenuItemFont();
  static std::shared_ptr<ui::Font> tileMainLabelFont();
  static std::shared_ptr<ui::Font> tileSecondaryLabelFont();
  static std::shared_ptr<ui::Font> tileFlagLabelFont();
  static std::shared_ptr<ui::Font> trayRowTitleFont();
  static std::shared_ptr<ui::Font> tileEmptyCellFont();
  static std::shared_ptr<ui::Font> noContentLabelFont();
  static std::shared_ptr<ui::Font> liveShowNameLabelFont();
  static std::shared_ptr<ui::Font> liveEpisodeNameLabelFont();
  static std::shared_ptr<ui::Font> liveShowDescriptionLabelFont();
  static std::shared_ptr<ui::Font> liveRatingLabelFont();
  static std::shared_ptr<ui::Font> liveAirDateFont();
  static std::shared_ptr<ui::Font> liveScheduleTileFont();
  static std::shared_ptr<ui::Font> livePlayerErrorMessageFont();
  static std::shared_ptr<ui::Font> liveErrorTitleFont();
  static std::shared_ptr<ui::Font> liveScheduleErrorMessageFont();
  static std::shared_ptr<ui::Font> livePlayerLabelFont();
  static std::shared_ptr<ui::Font> settingsCellFont();
  static std::shared_ptr<ui::Font> settingsFeedbackLabelsFont();
  static std::shared_ptr<ui::Font> settingsFeedbackErrorLabelsFont();
  static std::shared_ptr<ui::Font> settingsFeedbackTitleFont();
  static std::shared_ptr<ui::Font> settingsFeedbackFieldsFont();
  static std::shared_ptr<ui::Font> settingsFeedbackButtonFont();
  static std::shared_ptr<ui::Font> settingsVideoImageQualityButtonFont();
  static std::shared_ptr<ui::Font> settingsVideoImageQualityButtonGroupTitleFont();
  static std::shared_ptr<ui::Font> settingsVideoImageQualityTitleFont();
  static std::shared_ptr<ui::Font> settingsProfileMVPDFont();
  static std::shared_ptr<ui::Font> settingsProfileTitleFont();
  static std::shared_ptr<ui::Font> settingsNavigationBarFont();
  static std::shared_ptr<ui::Font> parentGateButtonFont();
  static std::shared_ptr<ui::Font> contextMVPDHeaderLabelFont();
  static std::shared_ptr<ui::Font> liveMVPDHeaderLabelFont();
  static std::shared_ptr<ui::Font> settingsMVPDHeaderLabelFont();
  static std::shared_ptr<ui::Font> contextMVPDCellDistributorLabelFont();
  static std::shared_ptr<ui::Font> liveMVPDCellDistributorLabelFont();
  static std::shared_ptr<ui::Font> settingsMVPDCellDistributorLabelFont();
  static std::shared_ptr<ui::Font> mvpdFAQButtonTitleFont();
  static std::shared_ptr<ui::Font> mvpdFooterLabelFont();
  static std::shared_ptr<ui::Font> slideshowTitleFont();
  static std::shared_ptr<ui::Font> slideshowDescriptionFont();
  static std::shared_ptr<ui::Font> clearButtonFont();
  static std::shared_ptr<ui::Font> upNextCountdownLabelFont();
  static std::shared_ptr<ui::Font> upNextDurationFont();
  static std::shared_ptr<ui::Font> upNextEpisodeNameFont();
  static std::shared_ptr<ui::Font> upNextEpisodeDescriptionFont();
  static std::shared_ptr<ui::Font> moreProviderSearchBarFont();
  static std::shared_ptr<ui::Font> moreProviderHeaderFont();
  static std::shared_ptr<ui::Font> moreProviderCellFont();
  static std::shared_ptr<ui::Font> radioTitleLabelFont();
  static std::shared_ptr<ui::Font> radioDescriptionMusicLabelFont();
  static std::shared_ptr<ui::Font> radioErrorLabelFont();
  static std::shared_ptr<ui::Font> chromecastOverlayLabelFont();
  static std::shared_ptr<ui::Font> chromecastOverlayButtonFont();
  static std::shared_ptr<ui::Font> chromecastLiveShowFont();
  static std::shared_ptr<ui::Font> chromecastLiveShowDetailFont();
  static std::shared_ptr<ui::Font> chromecastLiveCastingFont();
  static std::shared_ptr<ui::Font> defaultProfileFont();
  static std::shared_ptr<ui::Font> vodPlayerTimeLabelFontWithSize(double size);
  static std::shared_ptr<ui::Font> settingsFooterFontWithSize(double size);
  static std::shared_ptr<ui::Font> settingsQuestionFontWithSize(double size);
  static std::shared_ptr<ui::Font> settingsAnswerFontWithSize(double size);
  static std::shared_ptr<ui::Font> parentGateDefaultFontWithSize(double size);
  static std::shared_ptr<ui::Font> airplayLabelFontWithFontSize(double fontSize);
  static std::shared_ptr<ui::Font> routeLabelFontWithFontSize(double fontSize);
  static std::shared_ptr<ui::Font> chromecastCastingCellTitleLabelFont();
  static std::shared_ptr<ui::Font> chromecastCastingCellSubtitleLabelFont();
  static std::shared_ptr<ui::Font> chromecastIdleCellLabelFont();
  static std::shared_ptr<ui::Font> chromecastDeviceCellTitleFont();
  static std::shared_ptr<ui::Font> chromecastDeviceCellDetailFont();
  static std::shared_ptr<ui::Font> chromecastDoneButtonFont();
  static std::shared_ptr<ui::Font> chromecastHeaderFont();
  static std::shared_ptr<ui::Font> chromecastFooterFont();
  static std::shared_ptr<ui::Font> settingsFeedbackSubtitleLabelFont();

 private:
  static std::shared_ptr<ui::Font> fontFromTable(const WeightTable& table, double size);

  // One brand's cell of a named font: the weight and size on a phone, the size (and, when it differs, the
  // weight) on a tablet. No weight: the brand has no such font.
  using Getter = std::shared_ptr<ui::Font> (*)(double);
  struct Spec {
    Getter weight = nullptr;
    double phone = 0;
    double tablet = 0;
    Getter tabletWeight = nullptr;
  };
  // specs[brand]; sized() uses the caller's size instead of the cell's.
  static std::shared_ptr<ui::Font> named(const Spec (&specs)[3]);
  static std::shared_ptr<ui::Font> sized(const Spec (&specs)[3], double size);
  static long brandIndex();
};
