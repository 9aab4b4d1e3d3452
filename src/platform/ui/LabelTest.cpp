#include "platform/ui/Label.h"

#include "testing/ZelvorTest.h"

#include <cmath>
#include <utility>

using namespace ui;

namespace {

class LabelTest : public ZelvorTest {};

TEST_F(LabelTest, FontNamesResolveToInstalledFacesOrToNone) {
  struct Case {
    const char* name;
    const char* family;  // nullptr: no font
    int weight;
  };
  const Case cases[] = {
      {"HelveticaNeue", "Liberation Sans", 400},
      {"HelveticaNeue-Light", "Liberation Sans", 300},
      {"AvenirNext-DemiBold", "Lato", 600},
      {"AvenirNextCondensed-DemiBold", "DejaVu Sans", 600},
      {"DejaVuSans-Bold", "DejaVu Sans", 700},  // an installed face by its own PostScript name
      {"NoSuchFont-Regular", nullptr, 0},
      {"", nullptr, 0},
  };
  for (auto& c : cases) {
    auto f = Font::fontWithNameSize(c.name, 12);
    if (!c.family) {
      EXPECT_EQ(f, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(f, nullptr) << c.name;
    EXPECT_EQ(f->familyName(), c.family) << c.name;
    EXPECT_EQ(f->weight(), c.weight) << c.name;
    EXPECT_EQ(f->fontName(), c.name);
  }
  EXPECT_EQ(Font::fontWithNameSize("HelveticaNeue", 0), nullptr);
}

TEST_F(LabelTest, FontMetricsScaleWithSizeAndAreOrdered) {
  auto f12 = Font::fontWithNameSize("HelveticaNeue", 12);
  auto f24 = Font::fontWithNameSize("HelveticaNeue", 24);
  ASSERT_TRUE(f12 && f24);
  EXPECT_EQ(f12->pointSize(), 12);
  EXPECT_GT(f12->ascender(), f12->capHeight());
  EXPECT_GT(f12->capHeight(), f12->xHeight());
  EXPECT_LT(f12->descender(), 0);
  EXPECT_GE(f12->lineHeight(), f12->ascender() - f12->descender() - 1e-6);
  EXPECT_NEAR(f24->ascender(), 2 * f12->ascender(), 0.1);
  EXPECT_NEAR(f24->capHeight(), 2 * f12->capHeight(), 0.2);
  // The Helvetica-metric face: cap height 0.688 em, ascender 0.905 em.
  EXPECT_NEAR(f24->capHeight() / 24, 0.688, 0.01);
  EXPECT_NEAR(f24->ascender() / 24, 0.905, 0.03);
}

TEST_F(LabelTest, SizesFollowFontMetrics) {
  struct Case {
    const char* text;
    const char* font;
    double size;
    double width;  // expected intrinsic width, whole points
  };
  // Widths from the advances of the mapped faces (Liberation Sans shares Helvetica's), rounded up.
  const Case cases[] = {
      {"Hello", "HelveticaNeue", 17, 39},
      {"Hello", "HelveticaNeue", 34, 78},  // 2.278 em of advances
      {"Zelvor Kids", "AvenirNext-DemiBold", 12, 60},
      {"WWWW", "HelveticaNeue", 10, 38},
      {"iiii", "HelveticaNeue", 10, 9},
  };
  for (auto& c : cases) {
    Label label;
    label.setFont(Font::fontWithNameSize(c.font, c.size));
    label.setText(c.text);
    Size s = label.intrinsicContentSize();
    EXPECT_EQ(s.width, c.width) << c.text << " " << c.font << " " << c.size;
    EXPECT_EQ(s.height, std::ceil(label.font()->lineHeight() - 1e-6)) << c.text;
  }
  Label empty;
  EXPECT_EQ(empty.intrinsicContentSize(), (Size{0, 0}));
}

TEST_F(LabelTest, LinesWrapTruncateAndFollowThePreferredWidth) {
  Label label;
  label.setFont(Font::fontWithNameSize("HelveticaNeue", 15));
  label.setText("Cartoons, games and radio for children, on phones and tablets.");
  double line = std::ceil(label.font()->lineHeight() - 1e-6);
  Size oneLine = label.sizeThatFits({100, 1000});
  EXPECT_GT(oneLine.width, 300);  // one line measures the whole text
  EXPECT_EQ(oneLine.height, line);

  label.setNumberOfLines(0);
  Size wrapped = label.sizeThatFits({100, 1000});
  EXPECT_LE(wrapped.width, 100);
  EXPECT_GE(wrapped.height, 4 * line - 1);
  label.setNumberOfLines(2);
  Size two = label.sizeThatFits({100, 1000});
  EXPECT_NEAR(two.height, 2 * label.font()->lineHeight(), 1.0);

  label.setNumberOfLines(0);
  label.setPreferredMaxLayoutWidth(150);
  EXPECT_LE(label.intrinsicContentSize().width, 150);
  EXPECT_GT(label.intrinsicContentSize().height, line);
}

TEST_F(LabelTest, AttributedRunsChangeTheMeasuredSize) {
  Label plain, styled;
  auto regular = Font::fontWithNameSize("HelveticaNeue", 14);
  plain.setFont(regular);
  plain.setText("Watch now");
  AttributedString text("Watch now", {regular, Color::blackColor()});
  text.addAttributesRange({Font::fontWithNameSize("HelveticaNeue-Bold", 28)}, 0, 5);
  styled.setAttributedText(text);
  EXPECT_EQ(styled.text(), "Watch now");
  EXPECT_GT(styled.intrinsicContentSize().width, plain.intrinsicContentSize().width);
  EXPECT_GT(styled.intrinsicContentSize().height, plain.intrinsicContentSize().height);

  AttributedString tall("Line one\nLine two", {regular});
  ParagraphStyle ps;
  ps.minimumLineHeight = 40;
  ps.maximumLineHeight = 40;
  tall.addAttributesRange({nullptr, std::nullopt, ps}, 0, tall.length());
  Label spaced;
  spaced.setNumberOfLines(0);
  spaced.setAttributedText(tall);
  EXPECT_NEAR(spaced.intrinsicContentSize().height, 80, 1);
}

// Shrinking to fit: one line against the width; several lines wrapped in the width within the number of lines
// and the height. Checked against labels measured at the fitted size, not against the fitting code itself.
TEST_F(LabelTest, AdjustsFontSizeUntilTheWrappedTextFits) {
  const std::string header = "Grab a grown-up to sign in and get more\nfull episodes and games. It's easy and free.*";
  const std::string prose = "Cartoons, games and radio for children, on phones and tablets, every day of the week.";
  struct Case {
    const char* what;
    std::string text;
    long lines;
    Size size;
    double minimumScale;
    bool adjusts;
    enum { Same, Shrinks, AtMinimum } expect;
  } cases[] = {
      {"two paragraphs, roomy", header, 2, {900, 60}, 0, true, Case::Same},
      {"two paragraphs, each shrunk onto its own line", header, 2, {347, 60}, 0, true, Case::Shrinks},
      {"wrapped prose within two lines", prose, 2, {200, 60}, 0, true, Case::Shrinks},
      {"three lines allowed", prose, 3, {200, 80}, 0, true, Case::Shrinks},
      {"any number of lines, limited by the height", prose, 0, {100, 60}, 0, true, Case::Shrinks},
      {"any number of lines, tall enough", prose, 0, {100, 400}, 0, true, Case::Same},
      {"not below the minimum factor", prose, 2, {60, 30}, 0.8, true, Case::AtMinimum},
      {"a label that does not adjust", header, 2, {347, 60}, 0, false, Case::Same},
  };
  auto bold = Font::fontWithNameSize("DejaVuSans-Bold", 17);
  ASSERT_NE(bold, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Label label(Rect({0, 0}, c.size));
    label.setFont(bold);
    label.setText(c.text);
    label.setNumberOfLines(c.lines);
    label.setAdjustsFontSizeToFitWidth(c.adjusts);
    label.setMinimumScaleFactor(c.minimumScale);
    double scale = label.fontScaleToFitRect(label.bounds());
    if (c.expect == Case::Same) {
      EXPECT_EQ(scale, 1);
      continue;
    }
    if (c.expect == Case::AtMinimum) {
      EXPECT_EQ(scale, c.minimumScale);
      continue;
    }
    EXPECT_LT(scale, 1);
    // At the fitted size the whole text, wrapped in the width, takes no more lines than allowed and no more
    // than the height; a little larger it would not.
    auto wrappedAt = [&](double factor) {
      Label free;
      free.setFont(bold->fontWithSize(17 * factor));
      free.setText(c.text);
      free.setNumberOfLines(0);
      Size s = free.sizeThatFits({c.size.width, 10000});
      long lines = std::lround(s.height / free.font()->lineHeight());
      return std::pair{lines, s.height};
    };
    auto [lines, height] = wrappedAt(scale);
    if (c.lines > 0) {
      EXPECT_LE(lines, c.lines);
    }
    EXPECT_LE(height, c.size.height + 0.5);
    auto [moreLines, moreHeight] = wrappedAt(scale * 1.03);
    EXPECT_TRUE((c.lines > 0 && moreLines > c.lines) || moreHeight > c.size.height + 0.5) << scale;
  }

  // One line keeps its rule: the width offered over the width of the text.
  Label line(Rect(0, 0, 100, 30));
  line.setFont(bold);
  line.setText(prose);
  line.setAdjustsFontSizeToFitWidth(true);
  Label natural;
  natural.setFont(bold);
  natural.setText(prose);
  EXPECT_NEAR(line.fontScaleToFitRect(line.bounds()), 100 / natural.intrinsicContentSize().width, 0.01);
}

// Where characters are drawn, for marks laid over them (an underline under a word): at the drawn size, with
// the alignment, and on the line the wrap put them.
TEST_F(LabelTest, CharacterRangesAreFoundWhereTheyAreDrawn) {
  auto font = Font::fontWithNameSize("DejaVuSans-Bold", 16);
  const std::string title = "Have Questions? Check out the FAQ for answers";
  const size_t faq = title.find("FAQ");
  auto widthOf = [](const std::shared_ptr<Font>& f, const std::string& text) {
    Label l;
    l.setFont(f);
    l.setText(text);
    return l.sizeThatFits({0, 0}).width;
  };
  struct Case {
    const char* what;
    double width;
    TextAlignment alignment;
    bool adjusts;
  } cases[] = {
      {"centred with room to spare", 600, TextAlignment::Center, false},
      {"left aligned", 600, TextAlignment::Left, false},
      {"shrunk to a narrow width", 280, TextAlignment::Center, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Label label(Rect(10, 20, c.width, 40));
    label.setFont(font);
    label.setText(title);
    label.setTextAlignment(c.alignment);
    label.setAdjustsFontSizeToFitWidth(c.adjusts);
    double scale = label.fontScaleToFitRect(label.bounds());
    EXPECT_EQ(scale < 1, c.adjusts);
    auto drawn = font->fontWithSize(16 * scale);
    double whole = widthOf(drawn, title);
    double left = c.alignment == TextAlignment::Center ? (c.width - whole) / 2 : 0;
    double baseline = 0;
    Rect word = label.rectForCharacterRange(faq, 3, &baseline);
    EXPECT_NEAR(word.x(), left + widthOf(drawn, title.substr(0, faq)), 1.5);
    EXPECT_NEAR(word.width(), widthOf(drawn, "FAQ"), 1.5);
    // The baseline lies inside the line box, the ascent above it; the box is centred in the bounds.
    EXPECT_NEAR(baseline - word.y(), drawn->ascender(), 1.5);
    EXPECT_NEAR(word.y() + word.height() / 2, 20, 1.0);
  }

  // Wrapped text: a word on the second line is found there.
  Label wrapped(Rect(0, 0, 150, 200));
  wrapped.setFont(font);
  wrapped.setNumberOfLines(0);
  wrapped.setText(title);
  double firstBaseline = 0, lastBaseline = 0;
  wrapped.rectForCharacterRange(0, 4, &firstBaseline);
  Rect answers = wrapped.rectForCharacterRange(title.find("answers"), 7, &lastBaseline);
  EXPECT_GT(lastBaseline, firstBaseline + font->lineHeight() - 1);
  EXPECT_NEAR(answers.width(), widthOf(font, "answers"), 1.5);
  // Outside the text: nothing.
  EXPECT_EQ(wrapped.rectForCharacterRange(title.size(), 3), Rect());
}

}  // namespace
