// Frame sequences, image-view animations, separator insets, the visible controller and safe observer removal.
#include "platform/media/AudioSession.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/Application.h"
#include "platform/ui/Layer.h"
#include "shell/Additions.h"
#include "shell/AppDevice.h"
#include "shell/ChangeOrientation.h"
#include "shell/CompositeRoundCorners.h"
#include "shell/ImageEffects.h"
#include "shell/MinimumLineSpacing.h"
#include "shell/Snapshot.h"
#include "shell/Animations.h"
#include "shell/ResourceFolderTest.h"
#include "shell/SafeObservable.h"
#include "shell/Utilities.h"
#include "shell/VisibleViewController.h"

// Exercises small helpers for images, views, controllers, devices and observers, grouped by
// subject. Image tests write tiny PNGs into the fixture's brand folder and load them back by name
// or path, so pixel sizes, scales and gaps in a sequence are known beforehand. View tests build a
// window, a view or a text and read back its layer, its attribute runs or its rendered pixels. The
// device and the audio session are shared objects, so a test that changes the device profile puts
// the phone back, and the observer test leaves no observation behind.
class PlatformCategoriesTest : public ResourceFolderTest {};

TEST_F(PlatformCategoriesTest, PatternsAreFilledWithOneIntegerOnly) {
  // A pattern is accepted only with exactly one integer conversion of moderate width; "%%" is not
  // counted, being a literal percent sign. Zeros before the "%" are plain text, so "000%d" with 54
  // gives 00054, whereas "%03d" itself pads 7 to 007. Refusing the rest matters because "%s" or a
  // second "%d" would make a printf-style formatter read an argument that was not passed or has
  // another type.
  struct Case {
    const char* pattern;
    long index;
    std::optional<std::string> expected;
  } cases[] = {
      {"nav-logo-%d", 3, "nav-logo-3"},
      {"radioLoading_%i", 12, "radioLoading_12"},
      {"splash_000%d@2x.png", 54, "splash_00054@2x.png"},
      {"frame-%03d", 7, "frame-007"},
      {"100%% done %d", 1, "100% done 1"},
      {"no-number", 1, std::nullopt},
      {"two-%d-%d", 1, std::nullopt},
      {"text-%s", 1, std::nullopt},
      {"width-%123456d", 1, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Utilities::formatPattern(c.pattern, c.index), c.expected) << c.pattern;
}

TEST_F(PlatformCategoriesTest, SequencesRunFromTheStartIndexToTheFirstGap) {
  for (int i = 1; i <= 12; ++i) writeImage("frame-" + std::to_string(i) + "@2x.png", 8, 6);
  writeImage("frame-14@2x.png");  // after the gap: never reached

  for (bool cache : {false, true}) {
    // With the cache the name goes without a suffix and the lookup finds the @2x file; without it
    // the file is named in full. Either way 8 x 6 pixels at scale 2 give 4 x 3 points.
    auto images = Utilities::imagesWithPatternStartIndexCacheImage(cache ? "frame-%d" : "frame-%d@2x.png", 1, cache);
    ASSERT_EQ(images.size(), 12u) << cache;
    EXPECT_EQ(images.front()->scale(), 2);
    EXPECT_EQ(images.front()->size(), (ui::Size{4, 3}));
    // There is no frame 0, so the sequence ends before its first image instead of moving on to
    // frame 1.
    EXPECT_TRUE(Utilities::imagesWithPatternStartIndexCacheImage("frame-%d@2x.png", 0, cache).empty());
  }
  EXPECT_EQ(Utilities::imagesWithPatternStartIndexCacheImage("frame-%d@2x.png", 5, false).size(), 8u);
  // Without the cache the file is read as named: a stem without "@2x" is a 1x image.
  writeImage("plain-1.png", 8, 6);
  auto plain = Utilities::imageWithPatternIndexCacheImage("plain-%d.png", 1, false);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->scale(), 1);
  // The scale passed in counts here, not the file name: 8 / 3 by 6 / 3 points.
  EXPECT_EQ(Utilities::imageWithPathScale(root() + "/zev/plain-1.png", 3)->size(), (ui::Size{8.0 / 3, 2}));
  EXPECT_EQ(Utilities::imageWithPathScale(root() + "/zev/missing.png", 2), nullptr);
  // The file exists but cannot be decoded, and the caller gets the same null as for a missing one.
  writeFile("broken-1.png", "not a picture");
  EXPECT_EQ(Utilities::imageWithPatternIndexCacheImage("broken-%d.png", 1, false), nullptr);
}

TEST_F(PlatformCategoriesTest, AnimationSetupGivesOneCycleOfCountOverFpsAndDoesNotStart) {
  auto image = std::make_shared<ui::Image>(std::make_shared<platform::Bitmap>(), 1);
  std::vector<std::shared_ptr<ui::Image>> images(30, image);
  ui::ImageView view;
  Animations::setupAnimationWithImagesFpsRepeatCount(view, images, 15, 0);
  // 30 images at 15 a second take 2 seconds; below, 3 images at 30 a second take 0.1.
  EXPECT_DOUBLE_EQ(view.animationDuration(), 2.0);
  EXPECT_EQ(view.animationRepeatCount(), 0);
  EXPECT_EQ(view.animationImages().size(), 30u);
  EXPECT_FALSE(view.isAnimating());
  Animations::setupAnimationWithImagesFpsRepeatCount(view, {image, image, image}, 30, 1);
  EXPECT_DOUBLE_EQ(view.animationDuration(), 0.1);
  EXPECT_EQ(view.animationRepeatCount(), 1);
}

TEST_F(PlatformCategoriesTest, SeparatorInsetsBecomeZero) {
  auto cell = ui::TableViewCell::initWithStyleReuseIdentifier(ui::TableViewCellStyle::Default, "cell");
  EXPECT_NE(cell->separatorInset(), (ui::EdgeInsets{}));
  Additions::removeSeparatorInsets(*cell);
  EXPECT_EQ(cell->separatorInset(), (ui::EdgeInsets{}));
}

TEST_F(PlatformCategoriesTest, VisibleControllerWalksNavigationStacksAndPresentations) {
  auto window = std::make_shared<ui::Window>(ui::Rect(0, 0, 375, 667));
  EXPECT_EQ(VisibleViewController::visibleViewController(*window), nullptr);
  EXPECT_EQ(VisibleViewController::getVisibleViewControllerFrom(nullptr), nullptr);

  auto home = std::make_shared<ui::ViewController>();
  auto nav = ui::NavigationController::initWithRootViewController(home);
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  EXPECT_EQ(VisibleViewController::visibleViewController(*window), home);

  auto top = std::make_shared<ui::ViewController>();
  // The walk goes from the root nav to what it presents, and from there to the top of that stack.
  // Stopping at nav's own stack would give home, and taking the presented stack's root would give
  // the controller below top.
  auto presentedNav = ui::NavigationController::initWithRootViewController(std::make_shared<ui::ViewController>());
  presentedNav->pushViewControllerAnimated(top, false);
  nav->presentViewControllerAnimatedCompletion(presentedNav, false, nullptr);
  advance(1);
  EXPECT_EQ(VisibleViewController::visibleViewController(*window), top);

  // A plain container with children ends the walk unless it presents something.
  auto container = std::make_shared<ui::ViewController>();
  auto child = std::make_shared<ui::ViewController>();
  container->addChildViewController(child);
  EXPECT_EQ(VisibleViewController::getVisibleViewControllerFrom(container), container);
}

TEST_F(PlatformCategoriesTest, RemovingAnObservationTwiceOrNeverAddedDoesNothing) {
  auto session = media::AudioSession::sharedInstance();
  // Captured by reference in the observer, so the observation must not outlive this test on the
  // shared session.
  int calls = 0;
  auto token = session->addObserverForKeyPath("outputVolume", media::kObservingNew,
                                              [&](const std::string&, const platform::Value&) { ++calls; });
  SafeObservable::removeObserverSafelyForKeyPath(*session, token, "outputVolume");
  SafeObservable::removeObserverSafelyForKeyPath(*session, token, "outputVolume");
  SafeObservable::removeObserverSafelyForKeyPath(*session, 0, "outputVolume");
  // Unlike 0, which returns early, this number reaches removeObserver(); an exception thrown there
  // for an unknown token is caught.
  SafeObservable::removeObserverSafelyForKeyPath(*session, 987654, "outputVolume");
  session->setOutputVolume(0.5);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(session->observerCountForKeyPath("outputVolume"), 0u);
}

TEST_F(PlatformCategoriesTest, DeviceModelComesFromTheModelText) {
  // Matching is case-sensitive, so "ipad" is Unknown. "iPhone Simulator" holds two known names,
  // and the device wins over Simulator.
  struct Case {
    const char* model;
    AppDevice::AppDeviceModel expected;
  } cases[] = {{"iPad Pro", AppDevice::iPad},         {"iPhone", AppDevice::iPhone},
               {"iPod touch", AppDevice::iPod},       {"iPhone Simulator", AppDevice::iPhone},
               {"Simulator", AppDevice::Simulator},   {"Apple TV", AppDevice::Unknown},
               {"ipad", AppDevice::Unknown}};
  for (const auto& c : cases) EXPECT_EQ(AppDevice::deviceModelForModelText(c.model), c.expected) << c.model;
  auto device = ui::Device::currentDevice();
  EXPECT_EQ(AppDevice::deviceName(*device), "iphone");
  EXPECT_EQ(AppDevice::deviceType(*device), "phone");
  ui::Device::useProfile(ui::DeviceProfile::tablet(), ui::InterfaceOrientation::Portrait);
  EXPECT_EQ(AppDevice::deviceName(*ui::Device::currentDevice()), "ipad");
  EXPECT_EQ(AppDevice::deviceType(*ui::Device::currentDevice()), "tablet");
  ui::Device::useProfile(ui::DeviceProfile::phone(), ui::InterfaceOrientation::Portrait);
}

TEST_F(PlatformCategoriesTest, RoundCornersByMaskOrByTheLayer) {
  // The result is a set of corner bits: 1 top left, 2 top right, 4 bottom left, 8 bottom right. So
  // 3 is the top edge, 5 the left, 12 the bottom and 10 the right; numbers outside the list, such
  // as -1, give all bits.
  EXPECT_EQ(CompositeRoundCorners::getRectCornerFromEnum(0), 3u);
  EXPECT_EQ(CompositeRoundCorners::getRectCornerFromEnum(1), 5u);
  EXPECT_EQ(CompositeRoundCorners::getRectCornerFromEnum(2), 12u);
  EXPECT_EQ(CompositeRoundCorners::getRectCornerFromEnum(3), 10u);
  EXPECT_EQ(CompositeRoundCorners::getRectCornerFromEnum(7), 8u);
  EXPECT_EQ(CompositeRoundCorners::getRectCornerFromEnum(8), ~0ul);
  EXPECT_EQ(CompositeRoundCorners::getRectCornerFromEnum(-1), ~0ul);

  ui::View all(ui::Rect(0, 0, 100, 60));
  CompositeRoundCorners::roundCornersWithRadius(all, 8, 12);
  EXPECT_EQ(all.layer()->cornerRadius(), 12);
  EXPECT_TRUE(all.layer()->masksToBounds());
  EXPECT_EQ(all.layer()->mask(), nullptr);

  // Top-left only: the mask's path keeps the other three corners square.
  auto view = std::make_shared<ui::View>(ui::Rect(0, 0, 100, 60));
  // Rendering needs something opaque to cut: without a background, alpha would be 0 at the square
  // corners too.
  view->setBackgroundColor(ui::Color::blackColor());
  CompositeRoundCorners::roundCornersWithRadius(*view, 4, 20);
  auto mask = std::dynamic_pointer_cast<ui::ShapeLayer>(view->layer()->mask());
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->frame(), view->bounds());
  // A radius on the layer as well would round the three corners that are meant to stay square.
  EXPECT_EQ(view->layer()->cornerRadius(), 0);
  auto bitmap = ui::Renderer::renderView(*view, 1);
  auto alpha = [&](int x, int y) { return (bitmap->pixel(x, y) >> 24) & 255; };
  // The arc's centre is at (20, 20); the middle of this pixel lies about 26 away, beyond the
  // radius of 20, so it is transparent.
  EXPECT_EQ(alpha(1, 1), 0u);     // cut off
  EXPECT_EQ(alpha(98, 1), 255u);  // square
  EXPECT_EQ(alpha(1, 58), 255u);
  EXPECT_EQ(alpha(98, 58), 255u);
}

TEST_F(PlatformCategoriesTest, LineSpacingFromTheFontMetrics) {
  auto font = ui::Font::fontWithNameSize("AvenirNext-Regular", 20);
  ASSERT_NE(font, nullptr);
  ui::AttributedString text("two\nlines", {font});
  MinimumLineSpacing::removeLineSpacingForFontWithAlignment(text, *font, ui::TextAlignment::Center);
  // With an ascender of 22 and a cap height of 14, for instance, this is 20 - 22 + 14 + 7 = 19,
  // and the baseline offset checked below is 14 - 22 + 3.5 = -4.5. Equal minimum and maximum fix
  // the line height.
  double height = 20 - font->ascender() + font->capHeight() + 7;
  auto style = text.paragraphStyle();
  ASSERT_TRUE(style.has_value());
  EXPECT_DOUBLE_EQ(style->minimumLineHeight, height);
  EXPECT_DOUBLE_EQ(style->maximumLineHeight, height);
  EXPECT_EQ(style->alignment, ui::TextAlignment::Center);
  // Both over the whole text, after what was there (which stays).
  ASSERT_EQ(text.runs().size(), 3u);
  EXPECT_EQ(text.runs()[0].attributes.font, font);
  EXPECT_TRUE(text.runs()[1].attributes.paragraphStyle.has_value());
  const auto& baseline = text.runs()[2];
  EXPECT_EQ(baseline.location, 0u);
  EXPECT_EQ(baseline.length, text.length());
  ASSERT_TRUE(baseline.attributes.baselineOffset.has_value());
  EXPECT_DOUBLE_EQ(*baseline.attributes.baselineOffset, font->capHeight() - font->ascender() + 3.5);
  ui::AttributedString left("x", {font});
  MinimumLineSpacing::removeLineSpacingForFont(left, *font);
  EXPECT_EQ(left.paragraphStyle()->alignment, ui::TextAlignment::Left);
}

TEST_F(PlatformCategoriesTest, SnapshotBlurAndOrientation) {
  auto window = std::make_shared<ui::Window>(ui::Rect(0, 0, 375, 667));
  auto root = std::make_shared<ui::ViewController>();
  window->setRootViewController(root);
  window->makeKeyAndVisible();
  root->view()->setBackgroundColor(ui::Color::redColor());
  auto shot = Snapshot::snapshot(*window);
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->size(), (ui::Size{375, 667}));
  EXPECT_EQ(shot->scale(), 2);
  EXPECT_EQ(shot->bitmap()->pixel(10, 10), 0xffff0000u);
  auto frosted = ImageEffects::applyBlurEffect(*shot);
  ASSERT_NE(frosted, nullptr);
  EXPECT_EQ(frosted->size(), shot->size());
  // A single colour stays the same under a blur, so only the dimming shows: half of 255 is 127.5,
  // and the result may be off by 2 from 128.
  EXPECT_NEAR(double((frosted->bitmap()->pixel(300, 600) >> 16) & 255), 128, 2);  // red under black at half alpha

  // Turning the device turns the interface where the screen allows it.
  struct Rotating : ui::ViewController {
    unsigned long supportedInterfaceOrientations() const override { return ui::InterfaceOrientationMaskAll; }
  };
  window->setRootViewController(std::make_shared<Rotating>());
  auto device = ui::Device::currentDevice();
  // 3 and 1 are the device orientation values for landscape left and portrait. The root set above
  // allows both, so neither turn is refused, whether or not the supported orientations are asked
  // for first.
  ChangeOrientation::changeToOrientationAskForSupportedOrientationsBefore(*device, 3, true);
  EXPECT_EQ(device->orientation(), ui::DeviceOrientation::LandscapeLeft);
  ChangeOrientation::changeToOrientationAskForSupportedOrientationsBefore(*device, 1, false);
  EXPECT_EQ(device->orientation(), ui::DeviceOrientation::Portrait);
  ui::Device::useProfile(ui::DeviceProfile::phone(), ui::InterfaceOrientation::Portrait);
}

TEST_F(PlatformCategoriesTest, NamedImagesFallBackToAJpegOfTheSameStem) {
  // A JPEG written by cairo is not possible; a PNG file named .jpg decodes the same way (by content).
  writeImage("photo.jpg", 6, 6);
  // Only photo.jpg exists, so both the name with .png and the bare stem have to fall back to it;
  // where there is no JPEG either, null comes back.
  EXPECT_NE(ui::Image::imageNamed("photo.png"), nullptr);
  EXPECT_NE(ui::Image::imageNamed("photo"), nullptr);
  EXPECT_EQ(ui::Image::imageNamed("nothing.png"), nullptr);
  EXPECT_EQ(ui::Image::imageNamed("nothing"), nullptr);
}
