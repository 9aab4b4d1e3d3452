/*
 * Turns a weight and a point size into a font of the running network. Each weight has a table from
 * network code to face name, a sized getter hands its table to fontFromTable(), and that function
 * looks up the current code and asks the platform for the face. A named font sits on top: it
 * chooses the sized getter and the size by brand and device. Brand and network code are read
 * separately, so the two must agree for the chosen weight to exist in the table.
 */
#include "shell/ZelvorFonts.h"

#include "config/ServiceCallDM.h"
#include "shell/DeviceUtility.h"

namespace {

// Function-local statics: each table is built once, on first use, safely from any thread.
ZelvorFonts::WeightTable table(const char* channel, const char* qv, const char* sprig) {
  // The argument order fixes which code a name belongs to, so swapping two names would give a
  // network another one's typeface without any error.
  return {{"004", channel}, {"009", qv}, {"008", sprig}};
}

}  // namespace

const ZelvorFonts::WeightTable& ZelvorFonts::regularFont() {
  static const WeightTable t = table("AvenirNext-Regular", "DINNextLTPro-Regular", "ZelvorSprigRegularV");
  return t;
}
const ZelvorFonts::WeightTable& ZelvorFonts::mediumFont() {
  static const WeightTable t = table("AvenirNext-Medium", "DINNextLTPro-Medium", "");
  return t;
}
const ZelvorFonts::WeightTable& ZelvorFonts::condensedMediumFont() {
  static const WeightTable t = table("AvenirNextCondensed-Medium", "DINNextLTPro-MediumCond", "");
  return t;
}
const ZelvorFonts::WeightTable& ZelvorFonts::condensedBoldFont() {
  static const WeightTable t = table("AvenirNextCondensed-Bold", "DINNextLTPro-BoldCondensed", "");
  return t;
}
const ZelvorFonts::WeightTable& ZelvorFonts::condensedRegularFont() {
  static const WeightTable t = table("AvenirNextCondensed-Regular", "", "");
  return t;
}
const ZelvorFonts::WeightTable& ZelvorFonts::boldFont() {
  static const WeightTable t = table("", "DINNextLTPro-Bold", "ZelvorSprigBoldV");
  return t;
}
// Under "009" this names the same face as condensedHeavyFont(), so the two weights look alike
// there.
const ZelvorFonts::WeightTable& ZelvorFonts::condensedDemiBoldFont() {
  static const WeightTable t = table("AvenirNextCondensed-DemiBold", "DINNextLTPro-HeavyCondensed", "");
  return t;
}
const ZelvorFonts::WeightTable& ZelvorFonts::demiBoldFont() {
  static const WeightTable t = table("AvenirNext-DemiBold", "", "");
  return t;
}
const ZelvorFonts::WeightTable& ZelvorFonts::lightFont() {
  static const WeightTable t = table("", "", "ZelvorSprigLightV");
  return t;
}
const ZelvorFonts::WeightTable& ZelvorFonts::condensedHeavyFont() {
  static const WeightTable t = table("AvenirNextCondensed-Heavy", "DINNextLTPro-HeavyCondensed", "");
  return t;
}
const ZelvorFonts::WeightTable& ZelvorFonts::heavyCondensedItalicFont() {
  static const WeightTable t = table("", "DINNextLTPro-HeavyCondIta", "");
  return t;
}
const ZelvorFonts::WeightTable& ZelvorFonts::boldCondensedItalicFont() {
  static const WeightTable t = table("", "DINNextLTPro-BoldCondIta", "");
  return t;
}

// With code "009", mediumFont() and size 25 this asks for "DINNextLTPro-Medium" at 25 points. An
// absent code, a code not in the table and an empty name each end in nullptr before the platform
// is asked.
std::shared_ptr<ui::Font> ZelvorFonts::fontFromTable(const WeightTable& table, double size) {
  auto code = ServiceCallDM::getNetworkCode();
  if (!code) return nullptr;
  // find() leaves the shared table untouched; operator[] would insert missing codes and does not
  // compile on a const map.
  auto it = table.find(*code);
  if (it == table.end() || it->second.empty()) return nullptr;
  return ui::Font::fontWithNameSize(it->second, size);
}

std::shared_ptr<ui::Font> ZelvorFonts::regularFontWithSize(double s) { return fontFromTable(regularFont(), s); }
std::shared_ptr<ui::Font> ZelvorFonts::mediumFontWithSize(double s) { return fontFromTable(mediumFont(), s); }
std::shared_ptr<ui::Font> ZelvorFonts::condensedMediumFontWithSize(double s) {
  return fontFromTable(condensedMediumFont(), s);
}
std::shared_ptr<ui::Font> ZelvorFonts::condensedBoldFontWithSize(double s) {
  return fontFromTable(condensedBoldFont(), s);
}
std::shared_ptr<ui::Font> ZelvorFonts::condensedRegularFontWithSize(double s) {
  return fontFromTable(condensedRegularFont(), s);
}
std::shared_ptr<ui::Font> ZelvorFonts::boldFontWithSize(double s) { return fontFromTable(boldFont(), s); }
std::shared_ptr<ui::Font> ZelvorFonts::condensedDemiBoldFontWithSize(double s) {
  return fontFromTable(condensedDemiBoldFont(), s);
}
std::shared_ptr<ui::Font> ZelvorFonts::demiBoldFontWithSize(double s) { return fontFromTable(demiBoldFont(), s); }
std::shared_ptr<ui::Font> ZelvorFonts::lightFontWithSize(double s) { return fontFromTable(lightFont(), s); }
std::shared_ptr<ui::Font> ZelvorFonts::condensedHeavyFontWithSize(double s) {
  return fontFromTable(condensedHeavyFont(), s);
}
// The table's name has the words in another order: heavyCondensedItalicFont() is the one meant,
// and the bold italic getter below follows the same pattern.
std::shared_ptr<ui::Font> ZelvorFonts::condensedHeavyItalicFontWithSize(double s) {
  return fontFromTable(heavyCondensedItalicFont(), s);
}
std::shared_ptr<ui::Font> ZelvorFonts::condensedBoldItalicFontWithSize(double s) {
  return fontFromTable(boldCondensedItalicFont(), s);
}

// Brand 0 changes both weight and size with the device: condensed medium at 30 on a tablet,
// condensed demi-bold at 20 on a phone. The others keep one weight and move between 25 and 21.
// Unlike in the colours, brand 0 has its own case here, and unexpected numbers share the regular
// weight with brand 2.
std::shared_ptr<ui::Font> ZelvorFonts::launchErrorMessageFont() {
  switch (ServiceCallDM::getBrand()) {
    case 0:
      return DeviceUtility::isTablet() ? condensedMediumFontWithSize(30) : condensedDemiBoldFontWithSize(20);
    case 1:
      return mediumFontWithSize(DeviceUtility::isTablet() ? 25 : 21);
    default:
      return regularFontWithSize(DeviceUtility::isTablet() ? 25 : 21);
  }
}
