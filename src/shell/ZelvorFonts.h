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

  // The message of the maintenance and start-up error screens.
  static std::shared_ptr<ui::Font> launchErrorMessageFont();

 private:
  static std::shared_ptr<ui::Font> fontFromTable(const WeightTable& table, double size);
};
