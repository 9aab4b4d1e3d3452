// The named fonts: weight and size per brand and device for each kind of text on the screens.
#include "config/ServiceCallDM.h"
#include "shell/DeviceUtility.h"
#include "shell/ZelvorFonts.h"

namespace {

// Turns each kind of text into a font by way of a three-row table, one row per brand, holding a
// weight and its phone and tablet sizes. Each font method writes its table in place and passes it
// to named, or to sized when the caller brings the size. Both pick the row with brandIndex, ask
// whether the device is a tablet, and call the weight getter that the row points to. Nothing is
// kept between calls, so a change of brand shows at the next call. Callers must expect null, since
// a row may be empty. A few Chromecast fonts bypass the tables and name a system font directly.
constexpr auto R = &ZelvorFonts::regularFontWithSize;
constexpr auto M = &ZelvorFonts::mediumFontWithSize;
constexpr auto CM = &ZelvorFonts::condensedMediumFontWithSize;
constexpr auto CB = &ZelvorFonts::condensedBoldFontWithSize;
constexpr auto CR = &ZelvorFonts::condensedRegularFontWithSize;
// A row may only name a weight that its brand has, because the getter itself returns null
// otherwise. Bold gives null on brand 0 and medium gives null on brand 2, so B stays out of the
// first row and M out of the third. The third row uses nothing but R, B and L.
constexpr auto B = &ZelvorFonts::boldFontWithSize;
constexpr auto CDB = &ZelvorFonts::condensedDemiBoldFontWithSize;
constexpr auto DB = &ZelvorFonts::demiBoldFontWithSize;
constexpr auto L = &ZelvorFonts::lightFontWithSize;
constexpr auto CH = &ZelvorFonts::condensedHeavyFontWithSize;
constexpr auto CHI = &ZelvorFonts::condensedHeavyItalicFontWithSize;
constexpr auto CBI = &ZelvorFonts::condensedBoldItalicFontWithSize;

}  // namespace

// Keeps the result within 0 to 2, so that it can index a three-row table without a further check.
// Any other brand number counts as the third brand: -1 and 7 both give 2.
long ZelvorFonts::brandIndex() {
  long brand = ServiceCallDM::getBrand();
  return brand >= 0 && brand <= 2 ? brand : 2;
}

// The array reference fixes the length at three: a fourth row does not compile, while a row left
// off the end becomes an empty one and gives null for that brand. The row order is the brand
// number, so swapping rows swaps brands without an error.
std::shared_ptr<ui::Font> ZelvorFonts::named(const Spec (&specs)[3]) {
  const Spec& s = specs[brandIndex()];
  // An empty row, written {}, has a null weight and means that this brand has no such font.
  // Without this test the call below would go through a null pointer.
  if (!s.weight) return nullptr;
  bool tablet = DeviceUtility::isTablet();
  // The fourth value of a row is optional and replaces the weight on tablets only. Without it,
  // both devices share the first weight and differ just in size.
  Getter weight = tablet && s.tabletWeight ? s.tabletWeight : s.weight;
  return weight(tablet ? s.tablet : s.phone);
}

// Works as named does, but the caller's size wins and the two sizes in the row are never read. The
// device still matters, because it can switch the weight.
std::shared_ptr<ui::Font> ZelvorFonts::sized(const Spec (&specs)[3], double size) {
  const Spec& s = specs[brandIndex()];
  if (!s.weight) return nullptr;
  Getter weight = DeviceUtility::isTablet() && s.tabletWeight ? s.tabletWeight : s.weight;
  return weight(size);
}

// On a phone of brand 0 this is medium at 10, and on a tablet medium at 14. Brand 2 gets light at
// the same two sizes.
std::shared_ptr<ui::Font> ZelvorFonts::adDisclosureFont() { return named({{M, 10, 14}, {R, 10, 14}, {L, 10, 14}}); }
// The middle row is empty, so brand 1 gets null on both devices and the caller has to cope with
// that.
std::shared_ptr<ui::Font> ZelvorFonts::moreMenuItemFont() { return named({{CB, 18, 18}, {}, {R, 18, 18}}); }
std::shared_ptr<ui::Font> ZelvorFonts::tileMainLabelFont() { return named({{CDB, 16, 21}, {M, 15, 15}, {R, 18, 18}}); }
std::shared_ptr<ui::Font> ZelvorFonts::tileSecondaryLabelFont() { return named({{CB, 12, 15}, {B, 12, 12}, {R, 12, 12}}); }
std::shared_ptr<ui::Font> ZelvorFonts::tileFlagLabelFont() { return named({{CDB, 14, 18}, {CH, 18, 18}, {R, 16, 16}}); }
std::shared_ptr<ui::Font> ZelvorFonts::trayRowTitleFont() { return named({{CB, 20, 20}, {CH, 20, 20}, {B, 20, 20}}); }
std::shared_ptr<ui::Font> ZelvorFonts::tileEmptyCellFont() { return named({{CM, 14, 19}, {R, 14, 18}, {R, 14, 18}}); }
std::shared_ptr<ui::Font> ZelvorFonts::noContentLabelFont() { return named({{CM, 18, 24}, {CM, 18, 24}, {R, 18, 26}}); }
// Here the tablet changes weight as well as size. Brand 1 goes from condensed bold at 19 to
// condensed bold italic at 20, and brand 2 from light at 13 to regular at 20.
std::shared_ptr<ui::Font> ZelvorFonts::liveShowNameLabelFont() { return named({{CB, 19, 20, CDB}, {CB, 19, 20, CBI}, {L, 13, 20, R}}); }
std::shared_ptr<ui::Font> ZelvorFonts::liveEpisodeNameLabelFont() { return named({{CDB, 23, 30, CB}, {CB, 23, 30}, {R, 20, 30, B}}); }
std::shared_ptr<ui::Font> ZelvorFonts::liveShowDescriptionLabelFont() { return named({{R, 13, 21, CM}, {R, 13, 21}, {L, 12, 12}}); }
std::shared_ptr<ui::Font> ZelvorFonts::liveRatingLabelFont() { return named({{CB, 19, 18, CM}, {CB, 15, 18, R}, {L, 12, 18, R}}); }
// The tablet size is not always the larger one: this text is 17 on a phone and 15 on a tablet for
// every brand.
std::shared_ptr<ui::Font> ZelvorFonts::liveAirDateFont() { return named({{CB, 17, 15}, {CB, 17, 15}, {B, 17, 15, R}}); }
std::shared_ptr<ui::Font> ZelvorFonts::liveScheduleTileFont() { return named({{CDB, 15, 15}, {M, 15, 15}, {R, 15, 15}}); }
std::shared_ptr<ui::Font> ZelvorFonts::livePlayerErrorMessageFont() { return named({{R, 14, 22}, {CB, 14, 22}, {R, 14, 25}}); }
std::shared_ptr<ui::Font> ZelvorFonts::liveErrorTitleFont() { return named({{CB, 32, 43}, {CB, 32, 43}, {B, 32, 43}}); }
std::shared_ptr<ui::Font> ZelvorFonts::liveScheduleErrorMessageFont() { return named({{CM, 18, 23}, {CM, 18, 23}, {R, 18, 23}}); }
std::shared_ptr<ui::Font> ZelvorFonts::livePlayerLabelFont() { return named({{DB, 25, 25}, {B, 25, 25}, {R, 25, 25}}); }
std::shared_ptr<ui::Font> ZelvorFonts::settingsCellFont() { return named({{CB, 16, 30}, {CB, 20, 30}, {R, 16, 30}}); }
std::shared_ptr<ui::Font> ZelvorFonts::settingsFeedbackLabelsFont() { return named({{CB, 18, 19}, {CB, 20, 19}, {R, 18, 19}}); }
std::shared_ptr<ui::Font> ZelvorFonts::settingsFeedbackErrorLabelsFont() { return named({{DB, 10, 11, R}, {CM, 10, 11}, {L, 10, 11}}); }
std::shared_ptr<ui::Font> ZelvorFonts::settingsFeedbackTitleFont() { return named({{CB, 30, 30}, {CB, 30, 30}, {R, 20, 30}}); }
std::shared_ptr<ui::Font> ZelvorFonts::settingsFeedbackFieldsFont() { return named({{R, 18, 18, CDB}, {R, 18, 17}, {L, 18, 18}}); }
std::shared_ptr<ui::Font> ZelvorFonts::settingsFeedbackButtonFont() { return named({{CB, 18, 18}, {CB, 23, 17}, {R, 18, 17}}); }
std::shared_ptr<ui::Font> ZelvorFonts::settingsVideoImageQualityButtonFont() { return named({{DB, 18, 18}, {CB, 18, 18, CM}, {R, 16, 17, L}}); }
std::shared_ptr<ui::Font> ZelvorFonts::settingsVideoImageQualityButtonGroupTitleFont() { return named({{DB, 22, 23}, {CB, 23, 23}, {R, 21, 23}}); }
std::shared_ptr<ui::Font> ZelvorFonts::settingsVideoImageQualityTitleFont() { return named({{CB, 25, 29}, {CB, 25, 29}, {R, 23, 28}}); }
std::shared_ptr<ui::Font> ZelvorFonts::settingsProfileMVPDFont() { return named({{CDB, 22, 24}, {CB, 25, 27}, {R, 24, 26}}); }
std::shared_ptr<ui::Font> ZelvorFonts::settingsProfileTitleFont() { return named({{CB, 28, 32}, {CB, 28, 32}, {R, 28, 32, B}}); }
std::shared_ptr<ui::Font> ZelvorFonts::settingsNavigationBarFont() { return named({{CB, 18, 18}, {CB, 18, 18}, {R, 18, 18}}); }
std::shared_ptr<ui::Font> ZelvorFonts::parentGateButtonFont() { return named({{CB, 28, 28}, {CH, 28, 30, CB}, {R, 28, 28, B}}); }
// This table and that of liveMVPDHeaderLabelFont hold the same values but are separate, so a
// change meant for both has to be made twice. The settings variant keeps the tablet sizes and
// lowers the phone ones, for example from 20 to 17 on brand 0.
std::shared_ptr<ui::Font> ZelvorFonts::contextMVPDHeaderLabelFont() { return named({{CDB, 20, 23}, {CB, 22, 25}, {R, 17, 20}}); }
std::shared_ptr<ui::Font> ZelvorFonts::liveMVPDHeaderLabelFont() { return named({{CDB, 20, 23}, {CB, 22, 25}, {R, 17, 20}}); }
std::shared_ptr<ui::Font> ZelvorFonts::settingsMVPDHeaderLabelFont() { return named({{CDB, 17, 23}, {CB, 19, 25}, {R, 15, 20}}); }
// Again the live variant repeats this table. The settings variant differs the other way round: its
// phone sizes are equal and its tablet sizes are smaller, 15 instead of 18 on brand 0.
std::shared_ptr<ui::Font> ZelvorFonts::contextMVPDCellDistributorLabelFont() { return named({{CB, 21, 18}, {CH, 20, 19}, {R, 18, 18, B}}); }
std::shared_ptr<ui::Font> ZelvorFonts::liveMVPDCellDistributorLabelFont() { return named({{CB, 21, 18}, {CH, 20, 19}, {R, 18, 18, B}}); }
std::shared_ptr<ui::Font> ZelvorFonts::settingsMVPDCellDistributorLabelFont() { return named({{CB, 21, 15}, {CH, 20, 17}, {R, 18, 15, B}}); }
std::shared_ptr<ui::Font> ZelvorFonts::mvpdFAQButtonTitleFont() { return named({{CDB, 16, 16}, {CB, 18, 19, CM}, {R, 13, 18}}); }
std::shared_ptr<ui::Font> ZelvorFonts::mvpdFooterLabelFont() { return named({{CR, 12, 12}, {R, 10, 12}, {R, 9, 12, L}}); }
std::shared_ptr<ui::Font> ZelvorFonts::slideshowTitleFont() { return named({{CDB, 16, 20}, {CBI, 18, 31, CHI}, {R, 15, 20}}); }
std::shared_ptr<ui::Font> ZelvorFonts::slideshowDescriptionFont() { return named({{CB, 25, 38}, {CB, 25, 40, CH}, {R, 22, 30, B}}); }
std::shared_ptr<ui::Font> ZelvorFonts::clearButtonFont() { return named({{CB, 20, 20}, {CB, 23, 23}, {B, 20, 20}}); }
std::shared_ptr<ui::Font> ZelvorFonts::upNextCountdownLabelFont() { return named({{CDB, 19, 19}, {CB, 20, 20}, {R, 19, 19}}); }
std::shared_ptr<ui::Font> ZelvorFonts::upNextDurationFont() { return named({{CB, 14, 19}, {B, 14, 19}, {R, 14, 19}}); }
std::shared_ptr<ui::Font> ZelvorFonts::upNextEpisodeNameFont() { return named({{CDB, 18, 23}, {CM, 18, 23}, {R, 18, 23}}); }
// Brand 2 has no font for this text and gets null, although it does have one for the episode name.
std::shared_ptr<ui::Font> ZelvorFonts::upNextEpisodeDescriptionFont() { return named({{CM, 15, 19}, {R, 15, 19}, {}}); }
std::shared_ptr<ui::Font> ZelvorFonts::moreProviderSearchBarFont() { return named({{CDB, 18, 24}, {CB, 18, 24}, {R, 18, 24}}); }
std::shared_ptr<ui::Font> ZelvorFonts::moreProviderHeaderFont() { return named({{CB, 24, 30}, {CB, 24, 30}, {R, 18, 30, B}}); }
std::shared_ptr<ui::Font> ZelvorFonts::moreProviderCellFont() { return named({{CR, 18, 18}, {R, 15, 17}, {R, 16, 15, L}}); }
std::shared_ptr<ui::Font> ZelvorFonts::radioTitleLabelFont() { return named({{CB, 12, 12}, {}, {R, 10, 10}}); }
std::shared_ptr<ui::Font> ZelvorFonts::radioDescriptionMusicLabelFont() { return named({{CM, 15, 15}, {}, {R, 18, 18}}); }
std::shared_ptr<ui::Font> ZelvorFonts::radioErrorLabelFont() { return named({{CB, 12, 12}, {}, {R, 10, 13}}); }
std::shared_ptr<ui::Font> ZelvorFonts::chromecastOverlayLabelFont() { return named({{CR, 20, 45}, {B, 20, 45}, {B, 20, 45}}); }
std::shared_ptr<ui::Font> ZelvorFonts::chromecastOverlayButtonFont() { return named({{CR, 20, 30}, {B, 20, 25}, {B, 20, 25}}); }
std::shared_ptr<ui::Font> ZelvorFonts::chromecastLiveShowFont() { return named({{CDB, 19, 25}, {B, 19, 24}, {B, 19, 24}}); }
std::shared_ptr<ui::Font> ZelvorFonts::chromecastLiveShowDetailFont() { return named({{CM, 18, 25}, {M, 16, 18}, {R, 15, 18}}); }
std::shared_ptr<ui::Font> ZelvorFonts::chromecastLiveCastingFont() { return named({{CM, 13, 18, CR}, {M, 13, 18}, {R, 13, 18}}); }
std::shared_ptr<ui::Font> ZelvorFonts::defaultProfileFont() { return named({{CR, 14, 18}, {R, 16, 18}, {R, 15, 17}}); }
// The zeros only fill the two size places of each row, since sized takes the size from its
// argument. Changing them has no effect.
std::shared_ptr<ui::Font> ZelvorFonts::vodPlayerTimeLabelFontWithSize(double size) {
  return sized({{CDB, 0, 0}, {CH, 0, 0}, {R, 0, 0}}, size);
}
std::shared_ptr<ui::Font> ZelvorFonts::settingsFooterFontWithSize(double size) {
  return sized({{CDB, 0, 0}, {CM, 0, 0}, {L, 0, 0}}, size);
}
std::shared_ptr<ui::Font> ZelvorFonts::settingsQuestionFontWithSize(double size) {
  return sized({{CDB, 0, 0}, {CB, 0, 0}, {R, 0, 0}}, size);
}
std::shared_ptr<ui::Font> ZelvorFonts::settingsAnswerFontWithSize(double size) {
  return sized({{R, 0, 0}, {R, 0, 0}, {L, 0, 0}}, size);
}
std::shared_ptr<ui::Font> ZelvorFonts::parentGateDefaultFontWithSize(double size) {
  return sized({{CM, 0, 0}, {R, 0, 0}, {R, 0, 0}}, size);
}
// On brand 2 a tablet gets bold and a phone regular at the same size, so even a font with a given
// size depends on the device.
std::shared_ptr<ui::Font> ZelvorFonts::airplayLabelFontWithFontSize(double fontSize) {
  return sized({{CM, 0, 0}, {CB, 0, 0}, {R, 0, 0, B}}, fontSize);
}
std::shared_ptr<ui::Font> ZelvorFonts::routeLabelFontWithFontSize(double fontSize) {
  return sized({{CM, 0, 0}, {R, 0, 0}, {L, 0, 0}}, fontSize);
}
// This font and the Chromecast fonts below it up to the footer use a fixed name and size, the same
// for each brand and device, and do not pass through named.
std::shared_ptr<ui::Font> ZelvorFonts::chromecastCastingCellTitleLabelFont() { return ui::Font::fontWithNameSize("HelveticaNeue", 15); }
std::shared_ptr<ui::Font> ZelvorFonts::chromecastCastingCellSubtitleLabelFont() { return ui::Font::fontWithNameSize("HelveticaNeue", 10); }
std::shared_ptr<ui::Font> ZelvorFonts::chromecastIdleCellLabelFont() { return ui::Font::fontWithNameSize("HelveticaNeue", 18); }
std::shared_ptr<ui::Font> ZelvorFonts::chromecastDeviceCellTitleFont() { return ui::Font::fontWithNameSize("HelveticaNeue", 15); }
std::shared_ptr<ui::Font> ZelvorFonts::chromecastDeviceCellDetailFont() { return ui::Font::fontWithNameSize("HelveticaNeue", 12); }
std::shared_ptr<ui::Font> ZelvorFonts::chromecastDoneButtonFont() { return ui::Font::fontWithNameSize("HelveticaNeue-Light", 17); }
std::shared_ptr<ui::Font> ZelvorFonts::chromecastHeaderFont() { return ui::Font::fontWithNameSize("HelveticaNeue", 15); }
std::shared_ptr<ui::Font> ZelvorFonts::chromecastFooterFont() { return ui::Font::fontWithNameSize("HelveticaNeue", 15); }
std::shared_ptr<ui::Font> ZelvorFonts::settingsFeedbackSubtitleLabelFont() {
  // Brand 2 borrows the title's font, regular at 20 on a phone and 30 on a tablet, so a change to
  // the title's third row changes the subtitle too.
  if (brandIndex() == 2) return settingsFeedbackTitleFont();
  // Only brands 0 and 1 get this far, which is why the third row is empty.
  return named({{DB, 18, 29}, {CM, 20, 29}, {}});
}
