// The slide's text block on every brand and device: the texts sit in the bottom leading corner and, on a
// tablet, wrap short of the sponsor logo that shares the slide's bottom edge.

#include "browse/CellDetailsView.h"
#include "browse/CustomSlideShowView.h"
#include "browse/SlideShowCollectionViewCell.h"
#include "shell/BrandDeviceTest.h"

namespace {

class CellDetailsViewTest : public BrandDeviceTest {};

std::shared_ptr<SlideDataModel> longSlide() {
  auto slide = SlideDataModel::initWithDictionary(
      platform::Value{{"id", 1},
                      {"type", "show"},
                      {"text", "Pip and the Paper Boats"},
                      {"text2", "Brand new episodes every Friday, and a sneak peek of the next one"}});
  return slide;
}

TEST_F(CellDetailsViewTest, TextsKeepClearOfTheSponsorCorner) {
  struct Case {
    long brand;
    bool tablet;
    double width;        // the slide's width
    double textWidth;    // the texts' expected width
  } cases[] = {
      // A portrait tablet: the texts stop the gap short of the 250-point logo.
      {0, true, 768, 768 - 30 - 20 - 250 - 20},
      {1, true, 768, 768 - 30 - 20 - 250 - 20},
      {2, true, 768, 768 - 30 - 20 - 250 - 20},
      // A slide wide enough keeps the texts' full width.
      {0, true, 1024, 656},
      // Phones put the sponsor in the top corner: the texts keep theirs.
      {0, false, 375, 280},
      {2, false, 375, 280},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "brand " << c.brand << (c.tablet ? " tablet " : " phone ") << c.width);
    use(c.brand, c.tablet);
    auto block = CellDetailsView::initWithStyle(SlideShowStyleFeatured);
    block->setFrame({0, 0, c.width, 420});
    block->updateWithSlideDataModel(longSlide());
    block->layoutIfNeeded();
    const ui::Rect text = block->textLabel()->frame(), title = block->titleLabel()->frame();
    EXPECT_DOUBLE_EQ(text.size.width, c.textWidth);
    EXPECT_DOUBLE_EQ(title.size.width, c.textWidth);
    // The logo's frame in a slide cell of the same size.
    auto cell = std::make_shared<SlideShowCollectionViewCell>(ui::Rect{0, 0, c.width, 420});
    cell->setStyle(SlideShowStyleFeatured);
    cell->sponsorLogoImageView();
    cell->layoutIfNeeded();
    const ui::Rect logo = cell->sponsorLogoImageView()->frame();
    // Off the trailing edge, where it read as cut off by the screen.
    EXPECT_LE(logo.maxX(), c.width - (c.tablet ? 20 : 10) + 1e-9);
    if (c.tablet) {
      EXPECT_LE(text.maxX() + kTabletSponsorLogoGap, logo.minX() + 1e-9);
      EXPECT_FALSE(text.intersects(logo));
    } else {
      // Below the phone's cast button in the top trailing corner (54 x 50 points).
      EXPECT_FALSE(logo.intersects(ui::Rect{c.width - 54, 0, 54, 50}));
    }
  }
}

}  // namespace
