// Tray row titles: a word longer than the title's line makes the font smaller until the word fits whole,
// on every brand; a title whose words fit keeps the brand's font, and a longer line gives the font back.

#include "browse/TrayViewRowTitleLabel.h"

#include "platform/ui/Font.h"
#include "shell/BrandDeviceTest.h"
#include "shell/ZelvorFonts.h"

#include <sstream>

namespace {

class TrayViewRowTitleLabelTest : public BrandDeviceTest {};

// The widest word of the label's text at the label's font.
double widestWord(const ui::Label& label) {
  ui::Label probe;
  probe.setFont(label.font());
  std::istringstream words(label.text());
  double widest = 0;
  for (std::string word; words >> word;) {
    probe.setText(word);
    widest = std::max(widest, probe.intrinsicContentSize().width);
  }
  return widest;
}

TEST_F(TrayViewRowTitleLabelTest, LongWordsShrinkTheFontUntilTheyFitAndAWiderLineGivesItBack) {
  for (long brand : {0L, 1L, 2L}) {
    SCOPED_TRACE(brand);
    use(brand, false);
    double base = ZelvorFonts::trayRowTitleFont()->pointSize();

    // The label lies along the row: its width is the row's height.
    auto label = TrayViewRowTitleLabel::initWithTextTextColorBackgroundColor("Collections", std::nullopt, std::nullopt);
    label->setFrame({0, 0, 80, 55});
    label->layoutIfNeeded();
    double line = TrayViewRowTitleLabel::textRectForRect(label->bounds()).width();
    EXPECT_LT(label->font()->pointSize(), base);
    EXPECT_LE(widestWord(*label), line) << "the word stays on one line";
    EXPECT_EQ(label->text(), "COLLECTIONS");

    label->setFrame({0, 0, 400, 55});
    label->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(label->font()->pointSize(), base);

    auto fits = TrayViewRowTitleLabel::initWithTextTextColorBackgroundColor("Last chance", std::nullopt, std::nullopt);
    fits->setFrame({0, 0, 167, 55});
    fits->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(fits->font()->pointSize(), base) << "words that fit keep the brand's font";
  }
}

}  // namespace
