// Frame sequences, image-view animations, separator insets, the visible controller and safe observer removal.
#include "platform/media/AudioSession.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "shell/Additions.h"
#include "shell/Animations.h"
#include "shell/ResourceFolderTest.h"
#include "shell/SafeObservable.h"
#include "shell/Utilities.h"
#include "shell/VisibleViewController.h"

class PlatformCategoriesTest : public ResourceFolderTest {};

TEST_F(PlatformCategoriesTest, PatternsAreFilledWithOneIntegerOnly) {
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
    auto images = Utilities::imagesWithPatternStartIndexCacheImage(cache ? "frame-%d" : "frame-%d@2x.png", 1, cache);
    ASSERT_EQ(images.size(), 12u) << cache;
    EXPECT_EQ(images.front()->scale(), 2);
    EXPECT_EQ(images.front()->size(), (ui::Size{4, 3}));
    EXPECT_TRUE(Utilities::imagesWithPatternStartIndexCacheImage("frame-%d@2x.png", 0, cache).empty());
  }
  EXPECT_EQ(Utilities::imagesWithPatternStartIndexCacheImage("frame-%d@2x.png", 5, false).size(), 8u);
  // Without the cache the file is read as named: a stem without "@2x" is a 1x image.
  writeImage("plain-1.png", 8, 6);
  auto plain = Utilities::imageWithPatternIndexCacheImage("plain-%d.png", 1, false);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->scale(), 1);
  EXPECT_EQ(Utilities::imageWithPathScale(root() + "/zev/plain-1.png", 3)->size(), (ui::Size{8.0 / 3, 2}));
  EXPECT_EQ(Utilities::imageWithPathScale(root() + "/zev/missing.png", 2), nullptr);
  writeFile("broken-1.png", "not a picture");
  EXPECT_EQ(Utilities::imageWithPatternIndexCacheImage("broken-%d.png", 1, false), nullptr);
}

TEST_F(PlatformCategoriesTest, AnimationSetupGivesOneCycleOfCountOverFpsAndDoesNotStart) {
  auto image = std::make_shared<ui::Image>(std::make_shared<platform::Bitmap>(), 1);
  std::vector<std::shared_ptr<ui::Image>> images(30, image);
  ui::ImageView view;
  Animations::setupAnimationWithImagesFpsRepeatCount(view, images, 15, 0);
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
  int calls = 0;
  auto token = session->addObserverForKeyPath("outputVolume", media::kObservingNew,
                                              [&](const std::string&, const platform::Value&) { ++calls; });
  SafeObservable::removeObserverSafelyForKeyPath(*session, token, "outputVolume");
  SafeObservable::removeObserverSafelyForKeyPath(*session, token, "outputVolume");
  SafeObservable::removeObserverSafelyForKeyPath(*session, 0, "outputVolume");
  SafeObservable::removeObserverSafelyForKeyPath(*session, 987654, "outputVolume");
  session->setOutputVolume(0.5);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(session->observerCountForKeyPath("outputVolume"), 0u);
}
