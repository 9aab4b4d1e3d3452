/*
 * Turns a PostScript font name and a size into a Font whose face and metrics are settled at
 * construction. A name goes first through a fixed table, whose family is checked against the
 * installed ones, and failing that to a fontconfig search for that exact PostScript name. The
 * constructor calls measure(), which feeds the font's own pangoDescription() to Pango and stores
 * the results. Both fontconfig lookups wait for FontSystem's warm-up before they query.
 */
#include "platform/ui/Font.h"

#include "platform/ui/FontSystem.h"
#include "platform/ui/TextLayout.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <map>
#include <mutex>

namespace ui {

namespace {

// In table entries family points to a string literal; lookupPostScriptName() leaves it null and
// hands the family back as a std::string instead.
struct Face {
  const char* family;
  int weight;
  bool condensed;
  bool italic;
};

// The faces the application names, mapped to faces of Debian font packages (see docs/fonts.md):
// Liberation Sans (fonts-liberation2) for the neo-grotesque families, Lato (fonts-lato) for the geometric
// family and the brand faces, DejaVu Sans Condensed (fonts-dejavu-core) for the condensed families.
const std::map<std::string, Face>& table() {
  static const std::map<std::string, Face> t = {
      {"Helvetica", {"Liberation Sans", 400, false, false}},
      {"Helvetica-Bold", {"Liberation Sans", 700, false, false}},
      {"HelveticaNeue", {"Liberation Sans", 400, false, false}},
      {"HelveticaNeue-Light", {"Liberation Sans", 300, false, false}},
      {"HelveticaNeue-Medium", {"Liberation Sans", 500, false, false}},
      {"HelveticaNeue-Bold", {"Liberation Sans", 700, false, false}},
      {"HelveticaNeue-Italic", {"Liberation Sans", 400, false, true}},
      {"Avenir", {"Lato", 400, false, false}},
      {"AvenirNext-Regular", {"Lato", 400, false, false}},
      {"AvenirNext-Medium", {"Lato", 500, false, false}},
      {"AvenirNext-DemiBold", {"Lato", 600, false, false}},
      {"AvenirNext-Bold", {"Lato", 700, false, false}},
      {"AvenirNext-Heavy", {"Lato", 800, false, false}},
      {"AvenirNextCondensed-Regular", {"DejaVu Sans", 400, true, false}},
      {"AvenirNextCondensed-Medium", {"DejaVu Sans", 500, true, false}},
      {"AvenirNextCondensed-DemiBold", {"DejaVu Sans", 600, true, false}},
      {"AvenirNextCondensed-Bold", {"DejaVu Sans", 700, true, false}},
      {"AvenirNextCondensed-Heavy", {"DejaVu Sans", 800, true, false}},
      {"DINNextLTPro-Regular", {"Liberation Sans", 400, false, false}},
      {"DINNextLTPro-Medium", {"Liberation Sans", 500, false, false}},
      {"DINNextLTPro-Bold", {"Liberation Sans", 700, false, false}},
      {"DINNextLTPro-MediumCond", {"DejaVu Sans", 500, true, false}},
      {"DINNextLTPro-BoldCondensed", {"DejaVu Sans", 700, true, false}},
      {"DINNextLTPro-HeavyCondensed", {"DejaVu Sans", 800, true, false}},
      {"DINNextLTPro-BoldCondIta", {"DejaVu Sans", 700, true, true}},
      {"DINNextLTPro-HeavyCondIta", {"DejaVu Sans", 800, true, true}},
      {"ZelvorSprigRegularV", {"Lato", 400, false, false}},
      {"ZelvorSprigLightV", {"Lato", 300, false, false}},
      {"ZelvorSprigBoldV", {"Lato", 700, false, false}},
      {".SFUIText", {"DejaVu Sans", 400, false, false}},
      {".SFUIText-Bold", {"DejaVu Sans", 700, false, false}},
  };
  return t;
}

// Asks fontconfig whether a family is installed and remembers the answer, yes or no, for the rest
// of the process, so a font installed later goes unnoticed. The lock is held during the query, so
// a second thread waits for the cached answer instead of repeating the work.
bool familyInstalled(const std::string& family) {
  static std::mutex m;
  static std::map<std::string, bool> cache;
  std::lock_guard lock(m);
  auto it = cache.find(family);
  if (it != cache.end()) return it->second;
  FontSystem::waitForWarmUp();
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
  // FcFontList returns just the fonts that match the pattern, with no substitutes, so an empty set
  // means the family is missing.
  FcFontSet* fs = FcFontList(nullptr, pat, os);
  bool found = fs && fs->nfont > 0;
  if (fs) FcFontSetDestroy(fs);
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  cache[family] = found;
  return found;
}

// An installed face whose PostScript name is exactly `name`.
bool lookupPostScriptName(const std::string& name, Face& out, std::string& family) {
  FontSystem::waitForWarmUp();
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_WIDTH, FC_SLANT, nullptr);
  FcFontSet* fs = FcFontList(nullptr, pat, os);
  bool found = false;
  if (fs && fs->nfont > 0) {
    FcChar8* fam = nullptr;
    // These defaults stand for a property the face does not supply, since a failed
    // FcPatternGetInteger leaves its output alone.
    int w = FC_WEIGHT_REGULAR, width = FC_WIDTH_NORMAL, slant = FC_SLANT_ROMAN;
    if (FcPatternGetString(fs->fonts[0], FC_FAMILY, 0, &fam) == FcResultMatch) {
      FcPatternGetInteger(fs->fonts[0], FC_WEIGHT, 0, &w);
      FcPatternGetInteger(fs->fonts[0], FC_WIDTH, 0, &width);
      FcPatternGetInteger(fs->fonts[0], FC_SLANT, 0, &slant);
      // fam points into the font set, so it is copied before FcFontSetDestroy below frees that
      // memory.
      family = reinterpret_cast<const char*>(fam);
      // Converts fontconfig's weight scale to the OpenType one, where FC_WEIGHT_BOLD (200) becomes
      // 700. A width below normal counts as condensed, and oblique counts as italic.
      out = {nullptr, int(FcWeightToOpenType(w)), width < FC_WIDTH_NORMAL, slant != FC_SLANT_ROMAN};
      found = true;
    }
  }
  if (fs) FcFontSetDestroy(fs);
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  return found;
}

}  // namespace

// Takes a face already resolved and does not check the size; the factories below reject bad sizes
// first. Measuring here means the metrics are ready as soon as the object exists.
Font::Font(std::string name, std::string family, int weight, bool condensed, bool italic, double size)
    : name_(std::move(name)), family_(std::move(family)), weight_(weight), condensed_(condensed), italic_(italic),
      size_(size) {
  measure();
}

std::shared_ptr<Font> Font::fontWithNameSize(const std::string& name, double size) {
  // Written as a negation so that NaN is refused along with zero and negative sizes.
  if (!(size > 0) || name.empty()) return nullptr;
  auto it = table().find(name);
  if (it != table().end()) {
    const Face& f = it->second;
    // A mapped face that is not installed falls back to the always-present DejaVu Sans of the same weight.
    std::string family = familyInstalled(f.family) ? f.family : "DejaVu Sans";
    // The font keeps the requested name, not that of its substitute: "HelveticaNeue-Bold" stays
    // the fontName() while the family is Liberation Sans at weight 700, if that family is
    // installed.
    return std::make_shared<Font>(name, family, f.weight, f.condensed, f.italic, size);
  }
  Face face{};
  std::string family;
  if (lookupPostScriptName(name, face, family))
    return std::make_shared<Font>(name, family, face.weight, face.condensed, face.italic, size);
  return nullptr;
}

std::shared_ptr<Font> Font::systemFontOfSize(double size) {
  if (!(size > 0)) return nullptr;
  return std::make_shared<Font>(".SFUIText", "DejaVu Sans", 400, false, false, size);
}

std::shared_ptr<Font> Font::boldSystemFontOfSize(double size) {
  if (!(size > 0)) return nullptr;
  return std::make_shared<Font>(".SFUIText-Bold", "DejaVu Sans", 700, false, false, size);
}

std::shared_ptr<Font> Font::fontWithSize(double size) const {
  if (!(size > 0)) return nullptr;
  // The face is already resolved, so no lookup is repeated, but the new object measures itself
  // again because metrics belong to one size.
  return std::make_shared<Font>(name_, family_, weight_, condensed_, italic_, size);
}

std::string Font::pangoDescription() const {
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, family_.c_str());
  pango_font_description_set_weight(d, PangoWeight(weight_));
  pango_font_description_set_stretch(d, condensed_ ? PANGO_STRETCH_CONDENSED : PANGO_STRETCH_NORMAL);
  pango_font_description_set_style(d, italic_ ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  // An absolute size is in device units rather than points, scaled by PANGO_SCALE (1024): size 12
  // is stored as 12288 and printed as 12px.
  pango_font_description_set_absolute_size(d, size_ * PANGO_SCALE);
  char* s = pango_font_description_to_string(d);
  std::string out = s;
  g_free(s);
  pango_font_description_free(d);
  return out;
}

void Font::measure() {
  PangoContext* ctx = textPangoContext();
  PangoFontDescription* d = pango_font_description_from_string(pangoDescription().c_str());
  PangoFontMetrics* m = pango_context_get_metrics(ctx, d, nullptr);
  ascender_ = pango_font_metrics_get_ascent(m) / double(PANGO_SCALE);
  // Pango reports descent as a positive distance; the sign is flipped so that descender_ lies
  // below the baseline.
  descender_ = -pango_font_metrics_get_descent(m) / double(PANGO_SCALE);
  pango_font_metrics_unref(m);
  // Cap and x heights: the ink heights of "H" and "x" above the baseline.
  auto inkAboveBaseline = [&](const char* text) {
    PangoLayout* layout = pango_layout_new(ctx);
    pango_layout_set_font_description(layout, d);
    pango_layout_set_text(layout, text, -1);
    PangoRectangle ink;
    pango_layout_get_extents(layout, &ink, nullptr);
    double baseline = pango_layout_get_baseline(layout) / double(PANGO_SCALE);
    g_object_unref(layout);
    // ink.y counts down from the top of the layout, so with the baseline at 12 and the ink
    // starting at 3 the glyph is 9 high.
    return baseline - ink.y / double(PANGO_SCALE);
  };
  capHeight_ = inkAboveBaseline("H");
  // The height one line of text takes in a layout, so that labels measure in whole multiples of it.
  {
    PangoLayout* layout = pango_layout_new(ctx);
    pango_layout_set_font_description(layout, d);
    pango_layout_set_text(layout, "Hg", -1);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    lineHeight_ = logical.height / double(PANGO_SCALE);
    g_object_unref(layout);
  }
  xHeight_ = inkAboveBaseline("x");
  pango_font_description_free(d);
}

}  // namespace ui
