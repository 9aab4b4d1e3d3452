// The home screen's slideshow against the back end: the slideshow module becomes the strip above the trays
// (resting on the first slide, the wrap copies around it), every real slide asks for its sponsor and the
// screen reports each sponsor that arrives as an ad event; a focus event follows the timer's advance, and a
// slide tap is tracked with the slide's link name.

#include "analytics/TrackingManager.h"
#include "browse/BrowseNotifications.h"
#include "browse/BrowseTestSupport.h"
#include "browse/FeaturedViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "testing/BackendFixture.h"

#include <algorithm>

namespace {

class FeaturedViewControllerSlidesTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    ui::Device::useProfile(ui::DeviceProfile::phone(), ui::InterfaceOrientation::Portrait);
    browsetest::configure(7, {{"module", {{"url", baseUrl() + "/module/%ID%"}}},
                              {"layout", {{"url", baseUrl() + "/layout"}}},
                              {"ads", {{"url", baseUrl() + "/ads?brand=%BRANDID%&device=%DEVICEID%"}}}});
    auto center = platform::NotificationCenter::defaultCenter();
    tokens_.push_back(center->addObserverForName(kInitialLoadComplete, nullptr, [this](const auto&) { ++loads_; }));
    tokens_.push_back(center->addObserverForName(kLinkTrackerEvents, nullptr, [this](const platform::Notification& n) {
      links_.push_back(n.userInfo.value("linkName", ""));
    }));
    tokens_.push_back(center->addObserverForName(kAdTrackerEvents, nullptr, [this](const platform::Notification& n) {
      ads_.push_back(n.userInfo);
    }));
  }
  void TearDown() override {
    for (auto t : tokens_) platform::NotificationCenter::defaultCenter()->removeObserver(t);
    advance(1);
    window_.reset();
    BackendTest::TearDown();
  }
  void open() {
    screen_ = FeaturedViewController::initWithMenuModelType("featured");
    auto nav = ui::NavigationController::initWithRootViewController(screen_);
    window_ = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
    window_->setRootViewController(nav);
    window_->makeKeyAndVisible();
    window_->layoutIfNeeded();
  }
  size_t sponsorRequests() {
    size_t n = 0;
    for (const auto& r : services().requests()) n += r.path == "/ads" && r.body.find("slide=") != std::string::npos;
    return n;
  }

  std::shared_ptr<FeaturedViewController> screen_;
  std::shared_ptr<ui::Window> window_;
  std::vector<platform::ObserverToken> tokens_;
  int loads_ = 0;
  std::vector<std::string> links_;
  std::vector<platform::Value> ads_;
};

TEST_F(FeaturedViewControllerSlidesTest, TheSlideshowHeadsTheTraysAndReportsSponsorsTapsAndFocus) {
  open();
  ASSERT_TRUE(runUntil([&] { return loads_ >= 1; }, 10));
  window_->layoutIfNeeded();
  auto source = screen_->featuredTrayView()->slideShowViewDataSource();
  ASSERT_EQ(source->slides().size(), 5u) << "three slides and their two wrap copies";
  auto container = screen_->featuredTrayView()->slideShowViewContainer();
  EXPECT_EQ(screen_->featuredTrayView()->trayView()->headerView(), container);
  auto& view = *container->customSlideShowView();
  EXPECT_EQ(view.currentSlideIndexPath().item, 1);

  // Three real slides, three sponsor requests; the two sponsors the back end knows come back as ad events.
  ASSERT_TRUE(runUntil([&] { return sponsorRequests() == 3 && ads_.size() == 2; }, 10));
  for (const auto& ad : ads_) EXPECT_TRUE(ad["trackable"]["contextData"].contains("ad"));

  // The timer moves on to the second slide, which is reported as focused.
  links_.clear();
  advance(5.5);
  EXPECT_EQ(view.currentSlideIndexPath().item, 2);
  EXPECT_NE(std::find(links_.begin(), links_.end(), "slideshow:2:moonbase-mabel:" +
                                                         source->slideDataModelAtIndex(2)->images()->front()->imageURL()),
            links_.end());

  // A tap on a slide is tracked with its position, show and picture.
  links_.clear();
  view.collectionViewDidSelectItemAtIndexPath(*view.collectionView(), {0, 1});
  ASSERT_FALSE(links_.empty());
  auto first = source->slideDataModelAtIndex(1);
  EXPECT_EQ(links_.back(), "slideshow:1:pip-and-the-paper-boats:" + first->images()->front()->imageURL());
}

}  // namespace
