#include "platform/ui/Label.h"

#include "testing/ZelvorTest.h"

#include <cmath>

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

}  // namespace
