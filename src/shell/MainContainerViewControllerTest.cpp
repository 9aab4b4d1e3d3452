// The root screen: the splash and what it shows, the tab bar behind it, and the end of the splash.
#include "ZelvorSourceDir.h"
#include "browse/BrowseNotifications.h"
#include "config/AppSettings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "playback/VideoManager.h"
#include "shell/AppDelegate.h"
#include "shell/LoadingView.h"
#include "shell/ResourceFolderTest.h"
#include "shell/TabBarController.h"
#include "signin/SettingsMVPDPickerViewController.h"

#include <filesystem>

namespace {

// labelWithText compares whole strings, so this must match the label's text to the character. A
// mismatch fails the first-launch check, but the second-launch check would then pass without
// proving anything.
const char* kDisclosure = "This app contains advertising messages.";

// The brand's own settings, without its clips: the splash has no video to wait for, so it ends on the
// manual clock.
class MainContainerTest : public ResourceFolderTest {
 protected:
  // Fills the test's resource root with just the two property lists of one brand and makes that
  // brand current. A test calls it before show(), because the container works with whatever brand
  // is set when its view loads.
  void useBrand(const std::string& brand) {
    std::filesystem::create_directories(root() + "/" + brand);
    for (const char* file : {"Info.plist", "ServiceProperties.plist"}) {
      // The provider test selects the same brand more than once under one root. copy_file refuses
      // an existing target by default and would throw on the second round, hence the overwrite
      // option.
      std::filesystem::copy_file(std::string(ZELVOR_SOURCE_DIR) + "/resources/" + brand + "/" + file,
                                 root() + "/" + brand + "/" + file,
                                 std::filesystem::copy_options::overwrite_existing);
    }
    // Comes before the new brand is set, so that shared objects filled for the previous brand in
    // the same test are not carried over.
    platform::Singletons::resetForTesting();
    platform::Bundle::setMainBrand(brand);
  }
  // Returns a container whose view is already loaded, which the tests rely on when they read
  // loadingView() straight away. A second call replaces window_, so the fixture then no longer
  // holds the earlier window.
  std::shared_ptr<MainContainerViewController> show() {
    window_ = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
    auto container = std::make_shared<MainContainerViewController>();
    window_->setRootViewController(container);
    window_->makeKeyAndVisible();
    window_->layoutIfNeeded();
    return container;
  }
  // Depth-first search that tests the root itself, then its subviews in order, and returns the
  // first exact match. The root must not be null, since its subviews are read without a check.
  static std::shared_ptr<ui::Label> labelWithText(const std::shared_ptr<ui::View>& root, const std::string& text) {
    if (auto label = std::dynamic_pointer_cast<ui::Label>(root); label && label->text() == text) return label;
    for (const auto& sub : root->subviews())
      if (auto found = labelWithText(sub, text)) return found;
    return nullptr;
  }
  // The provider travels as the notification's info, with no sender. Delivery happens within the
  // post call: the tests look for the logo right after it without moving the clock.
  void postDistributor(const platform::Value& info) {
    platform::NotificationCenter::defaultCenter()->post(kDistributorSet, nullptr, info);
  }
  void TearDown() override {
    // Ten seconds outlast the 6-second first-screen timeout, so a splash still waiting can run to
    // its end while its window exists. Then the window goes, before the base class tears down.
    advance(10);
    window_.reset();
    ResourceFolderTest::TearDown();
  }
  std::shared_ptr<ui::Window> window_;
};

// The checks fall at 0.4, 1.1, 2.9 and 3.6 seconds after the container appears: before the fade
// in, after it, shortly before the fade out, and after the removal.
TEST_F(MainContainerTest, DisclosureFadesInAndOutOnTheFirstLaunchOnly) {
  useBrand("zev");
  auto container = show();
  auto label = labelWithText(container->loadingView(), kDisclosure);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->presentationAlpha(), 0);
  advance(0.4);
  EXPECT_EQ(label->presentationAlpha(), 0) << "waits half a second";
  advance(0.7);
  EXPECT_EQ(label->presentationAlpha(), 1);
  advance(1.8);
  EXPECT_EQ(label->presentationAlpha(), 1) << "stays two seconds";
  advance(0.7);
  EXPECT_EQ(label->superview(), nullptr) << "faded out and removed";

  // useBrand is not called again, so the singletons stay as the first launch left them and only
  // the container is new. The missing label therefore shows that the disclosure is remembered
  // outside the container.
  auto second = show();
  EXPECT_EQ(labelWithText(second->loadingView(), kDisclosure), nullptr);
}

// Each row starts from a fresh container and posts one provider. With only the "main" thumbnail,
// "zqv" shows a logo while "zev" and "zsp" do not; these two get one once a "selector" thumbnail
// is there.
TEST_F(MainContainerTest, ProviderLogoComesFromTheBrandsThumbnailOnce) {
  // A provider as the provider list serves it; nothing answers at the logo addresses.
  auto provider = [](bool selector) {
    platform::Value thumbs = platform::Value::array();
    thumbs.push_back({{"@type", "main"}, {"$", "http://127.0.0.1:9/main.png"}});
    if (selector) thumbs.push_back({{"@type", "selector"}, {"$", "http://127.0.0.1:9/selector.png"}});
    return platform::Value{{"name", "P"}, {"thumbnails", {{"thumbnail", thumbs}}}};
  };
  const platform::Value both = provider(true), mainOnly = provider(false);
  struct Case {
    const char* brand;
    platform::Value info;
    bool logo;
  } cases[] = {{"zev", both, true}, {"zev", mainOnly, false}, {"zqv", mainOnly, true}, {"zsp", mainOnly, false},
               {"zsp", both, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.brand) + " " + c.info.dump());
    useBrand(c.brand);
    auto container = show();
    postDistributor(c.info);
    EXPECT_EQ(container->loadingView()->mvpdLogoImageView() != nullptr, c.logo);
    if (c.logo) {
      EXPECT_EQ(container->loadingView()->mvpdLogoImageView()->alpha(), 0) << "shown once loaded";
    }
  }
  // Only the first provider counts, and none once the splash is ending.
  useBrand("zqv");
  auto container = show();
  // "zqv" accepts the "main" thumbnail, so the missing logo below is not due to the brand. The
  // first provider has no thumbnails, yet it uses up the one chance, and the second is ignored.
  postDistributor({{"name", "P"}});
  postDistributor(mainOnly);
  EXPECT_EQ(container->loadingView()->mvpdLogoImageView(), nullptr);
  auto late = show();
  // Taken before the splash starts to end, because the container gives up its loading view once
  // the splash has finished.
  auto splash = late->loadingView();
  platform::NotificationCenter::defaultCenter()->post(kInitialLoadComplete);
  postDistributor(mainOnly);
  EXPECT_EQ(splash->mvpdLogoImageView(), nullptr);
}

TEST_F(MainContainerTest, TabBarGoesBehindTheSplashOnceAndTakesOverWhenTheFirstScreenIsReady) {
  useBrand("zev");
  auto container = show();
  EXPECT_EQ(container->tabBarHeight(), 0);
  EXPECT_EQ(container->tabBarSelectedViewController(), nullptr);
  EXPECT_FALSE(container->isTabBarHidden());
  container->setTabBarHidden(true);  // nothing to hide yet

  container->onConfigServicesLoadCompleted();
  auto tabBar = container->tabBarViewController();
  ASSERT_NE(tabBar, nullptr);
  // The first subview is the one drawn lowest, so the splash still covers the tab bar.
  EXPECT_EQ(container->view()->subviews().front(), tabBar->view()) << "behind the splash";
  container->onConfigServicesLoadCompleted();  // a later configuration keeps it
  EXPECT_EQ(container->tabBarViewController(), tabBar);
  EXPECT_EQ(container->loadCompletedCount(), 2);

  platform::NotificationCenter::defaultCenter()->post(kInitialLoadComplete);
  // Three seconds stay below the 6-second timeout, so it is the notification that ends the splash
  // here and not the timer.
  advance(3);
  EXPECT_TRUE(container->isSplashFinished());
  EXPECT_EQ(container->loadingView(), nullptr);
  EXPECT_EQ(container->view()->subviews().size(), 1u);
  container->setTabBarHidden(true);
  EXPECT_TRUE(container->isTabBarHidden());
}

TEST_F(MainContainerTest, TheThirdBrandsSignInOfferWaitsForTheSplashToGo) {
  useBrand("zsp");
  auto container = show();
  container->onConfigServicesLoadCompleted();
  auto tabBar = container->tabBarViewController();
  ASSERT_NE(tabBar, nullptr);
  // Gives the offer a second in which it could wrongly appear. The date must stay unset as well,
  // otherwise the offer would count as made although nobody saw it.
  advance(1);
  EXPECT_FALSE(container->presentedViewController()) << "not over the splash";
  EXPECT_FALSE(AppSettings::authenticationFlowPresentationDate());

  platform::NotificationCenter::defaultCenter()->post(kInitialLoadComplete);
  // Only 4 seconds have passed since the tab bar was added, still under the timeout, so the splash
  // ends because of the notification.
  advance(3);
  ASSERT_TRUE(container->isSplashFinished());
  // Presented from the root of the window (the container), over the tabs.
  EXPECT_TRUE(std::dynamic_pointer_cast<SettingsMVPDPickerViewController>(container->presentedViewController()));
  EXPECT_TRUE(AppSettings::authenticationFlowPresentationDate());
  container->dismissViewControllerAnimatedCompletion(false, nullptr);
}

TEST_F(MainContainerTest, SplashEndsOnItsOwnWhenNoScreenReportsItsContent) {
  useBrand("zev");
  auto delegate = std::make_shared<AppDelegate>();
  ui::Application::sharedApplication()->setDelegate(delegate);
  // Set by hand because no launch sequence runs in this test. The flag turning false later then
  // shows that the end of the splash cleared it.
  delegate->setStartingUp(true);
  auto container = show();
  // Eleven seconds without a tab bar leave the splash up: the timeout counts from the moment the
  // tab bar is placed, not from the container's appearance.
  advance(MainContainerViewController::kInitialLoadTimeout + 5);
  EXPECT_FALSE(container->isSplashFinished()) << "no tab bar yet: start-up has its own limits";

  container->onConfigServicesLoadCompleted();
  advance(MainContainerViewController::kInitialLoadTimeout - 0.5);
  EXPECT_FALSE(container->isSplashFinished());
  EXPECT_TRUE(delegate->isStartingUp());
  // 5.5 + 3 = 8.5 seconds after the tab bar was placed: the 6-second limit has passed, with 2.5
  // seconds left for the splash to go away.
  advance(3);
  EXPECT_TRUE(container->isSplashFinished());
  EXPECT_FALSE(delegate->isStartingUp());
  // The application object is shared between tests, so the next one must not find this test's
  // delegate.
  ui::Application::sharedApplication()->setDelegate(nullptr);
}

}  // namespace
