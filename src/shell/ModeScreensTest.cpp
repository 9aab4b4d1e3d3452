// The maintenance and start-up error screens: brand background, logo and message placed per device, the
// same picture for the same message, and the brand fonts they use.

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "shell/BrandDeviceTest.h"
#include "shell/GradientView.h"
#include "shell/ModeScreens.h"
#include "shell/ZelvorFonts.h"

namespace {

// Tests call use() with a brand and a device before show(), because the screens choose their
// background, sizes and fonts while their view loads.
class ModeScreensTest : public BrandDeviceTest {
 protected:
  // Shows the controller as the root of a screen-sized window and lays it out.
  std::shared_ptr<ui::Window> show(const std::shared_ptr<ui::ViewController>& vc) {
    // The screen's bounds are read on each call, so the window fits the device selected last. The
    // caller keeps the returned window for as long as it inspects the views.
    auto window = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
    window->setRootViewController(vc);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    return window;
  }
};

// Runs each of the three brands on phone and tablet. Sizes and distances depend on the device
// alone, the gradient on the brand alone, and the font on both.
TEST_F(ModeScreensTest, LayoutPerBrandAndDevice) {
  struct Case {
    long brand;
    bool tablet;
    bool gradient;
    double logoSide, logoTop, labelGap, margin;
    const char* fontName;
    double fontSize;
  } cases[] = {
      {0, false, false, 171, 162, 26, 24, "AvenirNextCondensed-DemiBold", 20},
      {0, true, false, 240, 208, 35, 170, "AvenirNextCondensed-Medium", 30},
      {1, false, false, 171, 162, 26, 24, "DINNextLTPro-Medium", 21},
      {1, true, false, 240, 208, 35, 170, "DINNextLTPro-Medium", 25},
      {2, false, true, 171, 162, 26, 24, "ZelvorSprigRegularV", 21},
      {2, true, true, 240, 208, 35, 170, "ZelvorSprigRegularV", 25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "brand " << c.brand << (c.tablet ? " tablet" : " phone"));
    use(c.brand, c.tablet);
    auto vc = LoadingErrorViewController::initWithErrorMessage("Something went wrong.");
    auto window = show(vc);
    ui::Rect screen = ui::Screen::mainScreen()->bounds();

    auto background = vc->backgroundView();
    ASSERT_TRUE(background);
    // The first subview is the lowest one, so the logo and the message lie over the background.
    EXPECT_EQ(background, vc->view()->subviews().front());
    EXPECT_EQ(background->frame(), vc->view()->bounds());
    EXPECT_EQ(bool(vc->backgroundGradientView()), c.gradient);
    if (!c.gradient) {
      auto picture = std::dynamic_pointer_cast<ui::ImageView>(background);
      ASSERT_TRUE(picture);
      EXPECT_TRUE(picture->image()) << "LaunchErrorImage missing";
    }

    auto logo = vc->channelLogoImageView();
    ASSERT_TRUE(logo && logo->image()) << "BrandLogo missing";
    // The logo is centred across the screen: at a width of 375 a phone's logo starts at (375 -
    // 171) / 2 = 102.
    EXPECT_EQ(logo->frame(), ui::Rect((screen.width() - c.logoSide) / 2, c.logoTop, c.logoSide, c.logoSide));

    auto label = vc->errorMessageLabel();
    EXPECT_EQ(label->text(), "Something went wrong.");
    // The gap is measured from the logo's lower edge; on a tablet the label's top comes to 208 +
    // 240 + 35 = 483.
    EXPECT_DOUBLE_EQ(label->frame().y(), logo->frame().maxY() + c.labelGap);
    EXPECT_DOUBLE_EQ(label->frame().x(), c.margin);
    EXPECT_DOUBLE_EQ(label->frame().maxX(), screen.width() - c.margin);
    ASSERT_TRUE(label->font());
    EXPECT_EQ(label->font()->fontName(), c.fontName);
    EXPECT_DOUBLE_EQ(label->font()->pointSize(), c.fontSize);
    EXPECT_EQ(label->numberOfLines(), 3);
  }
}

TEST_F(ModeScreensTest, MaintenanceAndErrorScreensLookTheSameAndLongMessagesStopAtThreeLines) {
  use(0, false);
  std::string longMessage;
  // Forty repeats make 1,480 characters, far more than three lines hold at this font size.
  for (int i = 0; i < 40; ++i) longMessage += "We are getting things ready for you. ";
  auto error = LoadingErrorViewController::initWithErrorMessage(longMessage);
  auto errorWindow = show(error);
  auto maintenance = MaintenanceViewController::initWithErrorMessage(longMessage);
  auto maintenanceWindow = show(maintenance);

  auto label = error->errorMessageLabel();
  double line = label->font()->lineHeight();
  // The range of 2.5 to 3.5 line heights accepts just three lines while leaving room for rounding
  // in the measured height.
  EXPECT_GT(label->frame().height(), 2.5 * line);
  EXPECT_LT(label->frame().height(), 3.5 * line);
  EXPECT_EQ(maintenance->maintenanceLabel()->frame(), label->frame());

  // Equal label frames would not reveal a different background, logo or colour, so the rendered
  // windows are compared pixel by pixel as well.
  auto a = ui::Renderer::snapshotWindow(*errorWindow);
  auto b = ui::Renderer::snapshotWindow(*maintenanceWindow);
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->width, b->width);
  ASSERT_EQ(a->height, b->height);
  EXPECT_TRUE(a->pixels == b->pixels);
}

TEST_F(ModeScreensTest, ThirdBrandDrawsItsGradientInsteadOfAPicture) {
  use(2, false);
  auto vc = LoadingErrorViewController::initWithErrorMessage("x");
  auto window = show(vc);
  auto gradient = vc->backgroundGradientView();
  ASSERT_TRUE(gradient);
  EXPECT_FALSE(gradient->isHorizontal());
  ASSERT_EQ(gradient->colors().size(), 2u);
  auto shot = ui::Renderer::snapshotWindow(*window);
  ASSERT_TRUE(shot);
  // The third brand's two colours are the same light blue (0x5EC0EC) on a phone.
  auto channel = [](uint32_t argb, int shift) { return int((argb >> shift) & 255); };
  // One sample near the top and one near the bottom, at the left edge and clear of the logo and
  // the label. The tolerance of 3 allows for rounding while drawing.
  for (uint32_t pixel : {shot->pixel(2, 2), shot->pixel(2, shot->height - 3)}) {
    EXPECT_NEAR(channel(pixel, 16), 0x5E, 3);
    EXPECT_NEAR(channel(pixel, 8), 0xC0, 3);
    EXPECT_NEAR(channel(pixel, 0), 0xEC, 3);
  }
  EXPECT_EQ(gradient->colors().front(), ui::Color::fromRgb(0x5EC0EC));

  gradient->setHorizontal(true);
  EXPECT_TRUE(gradient->isHorizontal());
  gradient->setHorizontal(false);
  EXPECT_FALSE(gradient->isHorizontal());

  // On a tablet the lower colour is translucent: what lies behind the screen (the splash it is presented
  // over) does not show through, whatever its colour.
  use(2, true);
  std::vector<uint32_t> bottoms;
  // Black and red differ strongly, so if the translucent lower end let anything through, the two
  // samples would not be equal.
  for (auto behind : {ui::Color::blackColor(), ui::Color::fromRgb(0xFF0000)}) {
    auto screen = MaintenanceViewController::initWithErrorMessage("x");
    auto under = show(std::make_shared<ui::ViewController>());
    under->setBackgroundColor(behind);
    // The window and its root view are both painted, so the test colour lies behind the presented
    // screen whichever of them would show.
    under->rootViewController()->view()->setBackgroundColor(behind);
    under->rootViewController()->presentViewControllerAnimatedCompletion(screen, false, nullptr);
    advance(1);
    under->layoutIfNeeded();
    auto picture = ui::Renderer::snapshotWindow(*under);
    ASSERT_TRUE(picture);
    // Taken three rows from the bottom, where the gradient has almost reached its lower colour.
    bottoms.push_back(picture->pixel(picture->width / 2, picture->height - 3));
  }
  EXPECT_EQ(bottoms[0], bottoms[1]);
}

// Code that asks for a weight must expect an empty result, because each brand has its own set.
// Brand 1 answers demi-bold and heavy with the same face, brand 0 has demi-bold but no bold, and
// brand 2 has light but no medium.
TEST_F(ModeScreensTest, BrandWeightsThatDoNotExistGiveNoFont) {
  use(1, false);
  auto demiBold = ZelvorFonts::condensedDemiBoldFontWithSize(12);
  auto heavy = ZelvorFonts::condensedHeavyFontWithSize(12);
  ASSERT_TRUE(demiBold && heavy);
  EXPECT_EQ(demiBold->fontName(), heavy->fontName());
  use(0, false);
  EXPECT_FALSE(ZelvorFonts::boldFontWithSize(12));
  EXPECT_TRUE(ZelvorFonts::demiBoldFontWithSize(12));
  use(2, false);
  EXPECT_FALSE(ZelvorFonts::mediumFontWithSize(12));
  EXPECT_TRUE(ZelvorFonts::lightFontWithSize(12));
}

}  // namespace
