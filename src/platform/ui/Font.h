#pragma once
// Fonts by PostScript name. A name resolves to an installed face through a fixed table of the names the
// application uses (docs/fonts.md maps them to faces from Debian font packages) or, failing that, to an
// installed face whose own PostScript name it is (fontconfig). Any other name gives no font. Metrics come from
// Pango on the resolved face, in points.

#include <memory>
#include <string>

namespace ui {

class Font {
 public:
  // nullptr when the name is unknown or the size is not positive.
  static std::shared_ptr<Font> fontWithNameSize(const std::string& postScriptName, double size);
  static std::shared_ptr<Font> systemFontOfSize(double size);
  static std::shared_ptr<Font> boldSystemFontOfSize(double size);
  std::shared_ptr<Font> fontWithSize(double size) const;

  const std::string& fontName() const { return name_; }
  // The face it was resolved to: "Liberation Sans", weight 400...
  const std::string& familyName() const { return family_; }
  int weight() const { return weight_; }
  bool isCondensed() const { return condensed_; }
  bool isItalic() const { return italic_; }
  double pointSize() const { return size_; }
  double ascender() const { return ascender_; }
  double descender() const { return descender_; }  // negative, as on the platform
  double capHeight() const { return capHeight_; }
  double xHeight() const { return xHeight_; }
  double lineHeight() const { return lineHeight_; }
  double leading() const { return lineHeight_ - (ascender_ - descender_); }

  // Pango's description of the face ("Liberation Sans Bold 12px" style), for the text layout.
  std::string pangoDescription() const;

  Font(std::string name, std::string family, int weight, bool condensed, bool italic, double size);

 private:
  void measure();
  std::string name_;
  std::string family_;
  int weight_ = 400;
  bool condensed_ = false;
  bool italic_ = false;
  double size_ = 0;
  double ascender_ = 0, descender_ = 0, capHeight_ = 0, xHeight_ = 0, lineHeight_ = 0;
};

}  // namespace ui
