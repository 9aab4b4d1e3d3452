// Links through the application delegate: at launch (cold boot), while the application runs, while content
// plays or a screen is presented over the tabs; and every way an address could leave the application, none
// of which opens it without a passed parental gate.
#include "browse/BrowseNotifications.h"
#include "browse/ShowDetailViewController.h"
#include "config/AppSettings.h"
#include "live/LiveContainerViewController.h"
#include "live/LiveViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Singletons.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Application.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/EventInjector.h"
#include "platform/ui/ViewLookup.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"
#include "shell/AppDelegate.h"
#include "shell/DeepLinkManager.h"
#include "shell/DeepLinkNotifications.h"
#include "shell/TabBarController.h"
#include "config/TileDataModel.h"
#include "config/VideoDataModel.h"
#include "playback/VODViewController.h"
#include "playback/VideoManager.h"
#include "shell/UniversalAlert.h"
#include "settings/ParentExitViewController.h"
#include "testing/BackendFixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<const char*> linkNotifications() {
  return {kDeepLinkMVPDStart, kDeepLinkLaunchFeatured, kDeepLinkLaunchShows, kDeepLinkLaunchShow,
          kDeepLinkLaunchVideo, kDeepLinkLaunchGames, kDeepLinkLaunchGame, kDeepLinkLaunchLive};
}

class LinkObserverTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    AppSettings::setConfigUrlOverride(baseUrl() + "/config?cv=%VERSION%");
    observe();
  }
  void observe() {
    auto center = platform::NotificationCenter::defaultCenter();
    for (const char* name : linkNotifications())
      tokens_.push_back(center->addObserverForName(name, nullptr, [this](const platform::Notification& n) {
        posted_.push_back(n.name);
      }));
  }
  void TearDown() override {
    advance(5);
    for (auto& t : tokens_) platform::NotificationCenter::defaultCenter()->removeObserver(t);
    if (app()->delegate()) app()->setDelegate(nullptr);
    BackendTest::TearDown();
  }
  static std::shared_ptr<ui::Application> app() { return ui::Application::sharedApplication(); }

  std::shared_ptr<AppDelegate> launch(const platform::Value& options = platform::Value::object()) {
    delegate_ = std::make_shared<AppDelegate>();
    app()->setDelegate(delegate_);
    app()->launchWithOptions(options);
    platform::RunLoop::main().post([] {
      auto reachability = net::Reachability::sharedManager();
      reachability->stopMonitoring();
      if (auto alert = UniversalAlert::visibleAlert(); alert && alert->alertTitle() == "Connection")
        alert->dismissViewControllerAnimatedCompletion(false, nullptr);
      reachability->setNetworkReachabilityStatus(net::NetworkReachabilityStatus::ReachableViaWiFi);
    });
    return delegate_;
  }
  // Up to the main view, then past the splash (no tab screen reports its content yet, so it ends on its own).
  void runToTheTabs() {
    ASSERT_TRUE(runUntil([&] {
      auto mc = delegate_->mainContainerViewController();
      return mc && mc->loadCompletedCount() > 0;
    }, 10));
    advance(MainContainerViewController::kInitialLoadTimeout + 1);
    ASSERT_TRUE(delegate_->mainContainerViewController()->isInitialLoadComplete());
  }
  bool openURL(const std::string& url) { return app()->openURLFromSourceApplication(url, "com.other"); }

  std::shared_ptr<AppDelegate> delegate_;
  std::vector<platform::ObserverToken> tokens_;
  std::vector<std::string> posted_;
};

TEST_F(LinkObserverTest, LaunchLinkWaitsForTheFirstScreenRefusesOthersAndIsPostedOnce) {
  launch({{ui::kApplicationLaunchOptionsURLKey, "zelvor://featured"}});
  auto links = DeepLinkManager::sharedManager();
  EXPECT_TRUE(links->isColdBoot());
  EXPECT_FALSE(openURL("zelvor://featured")) << "the system's follow-up for the launch URL";
  EXPECT_FALSE(openURL("zelvor://live"));
  EXPECT_FALSE(openURL("ZELVOR://live"));
  EXPECT_TRUE(posted_.empty());

  runToTheTabs();
  EXPECT_EQ(posted_, std::vector<std::string>{kDeepLinkLaunchFeatured});
  EXPECT_FALSE(links->isColdBoot());

  EXPECT_TRUE(openURL("ZELVOR://live/"));
  EXPECT_EQ(posted_, (std::vector<std::string>{kDeepLinkLaunchFeatured, kDeepLinkLaunchLive}));
}

TEST_F(LinkObserverTest, LaunchLinksOfEveryKindOpenTheirScreenOrNothing) {
  struct Case {
    platform::Value options;
    std::vector<std::string> posted;
  };
  const platform::Value activity = {{"activityType", "com.zelvor.channel"},
                                    {"userInfo", {{"deeplink", "//game/-1/g7?bappid=iossearch"}}}};
  const std::vector<Case> cases{
      {{{ui::kApplicationLaunchOptionsURLKey, "zelvor://shows"}}, {kDeepLinkLaunchShows}},
      {{{ui::kApplicationLaunchOptionsURLKey, "zelvor://game"}}, {kDeepLinkLaunchGames}},
      {{{ui::kApplicationLaunchOptionsUserActivityDictionaryKey, {{"activity", activity}}}}, {kDeepLinkLaunchGame}},
      {{{ui::kApplicationLaunchOptionsURLKey, "zelvor://nosuch/1"}}, {}},
      {{{ui::kApplicationLaunchOptionsURLKey, "https://example.org/featured"}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options.dump());
    platform::Singletons::resetForTesting();
    tokens_.clear();
    observe();
    posted_.clear();
    AppSettings::setConfigUrlOverride(baseUrl() + "/config?cv=%VERSION%");
    launch(c.options);
    runToTheTabs();
    EXPECT_EQ(posted_, c.posted);
    EXPECT_FALSE(DeepLinkManager::sharedManager()->isColdBoot()) << "later links are taken";
    advance(5);
    app()->setDelegate(nullptr);
  }
}

TEST_F(LinkObserverTest, VideoLaunchLinkWhoseShowRequestFailsStillEndsTheColdBoot) {
  services().setFault("/layout", {backend::Fault::Status, 500});
  launch({{ui::kApplicationLaunchOptionsURLKey, "zelvor://show/sh42/video/ep9"}});
  ASSERT_TRUE(runUntil([&] { return delegate_->loadingErrorViewController() != nullptr; }, 10));
  services().clearFaults();
  // The start-up failed on the same fault; the next start reaches the tabs and takes the waiting link.
  app()->resignActive();
  app()->becomeActive();
  runToTheTabs();
  EXPECT_EQ(posted_, std::vector<std::string>{kDeepLinkLaunchVideo});
  services().setFault("/layout", {backend::Fault::Status, 500});
  auto links = DeepLinkManager::sharedManager();
  ASSERT_TRUE(runUntil([&] { return !links->isColdBoot(); }, 10)) << "the failed show request ends the wait";
  services().clearFaults();
  EXPECT_TRUE(openURL("zelvor://live"));
  EXPECT_EQ(posted_.back(), kDeepLinkLaunchLive);
}

// The launch link's show page opens, but its video cannot be fetched: nothing plays, and the links after it
// are taken as ever.
TEST_F(LinkObserverTest, VideoLaunchLinkWhoseVideoCannotBeFetchedStillEndsTheColdBoot) {
  services().setFault("/videos", {backend::Fault::Status, 500});
  launch({{ui::kApplicationLaunchOptionsURLKey, "zelvor://show/s-1002/video/v-1002-101"}});
  runToTheTabs();
  EXPECT_EQ(posted_, std::vector<std::string>{kDeepLinkLaunchVideo});
  auto links = DeepLinkManager::sharedManager();
  for (int i = 0; i < 40 && links->isColdBoot(); ++i) {
    runUntil([&] { return !links->isColdBoot(); }, 0.25);
    advance(0.5);
  }
  EXPECT_FALSE(requestsTo("/videos").empty()) << "the show page asked for the video";
  EXPECT_FALSE(links->isColdBoot());
  EXPECT_FALSE(delegate_->isPresentingVODViewController());
  services().clearFaults();
  EXPECT_TRUE(openURL("zelvor://live"));
  EXPECT_EQ(posted_.back(), kDeepLinkLaunchLive);
}

TEST_F(LinkObserverTest, AShowLinkWhoseModuleFailsOpensAllShowsAndNotThePageOverIt) {
  launch();
  runToTheTabs();
  auto tabs = delegate_->mainContainerViewController()->tabBarViewController();
  ASSERT_TRUE(tabs);
  services().setFault("/module/show-s-1001-clips", {backend::Fault::Status, 500});
  EXPECT_TRUE(openURL("zelvor://show/s-1001"));
  std::weak_ptr<ShowModel> flow = tabs->showModel();
  ASSERT_FALSE(flow.expired());
  // The failure ends the flow; the other modules' replies, answered after it, open nothing.
  ASSERT_TRUE(runUntil([&] { return flow.expired() && requestsTo("/module/show-s-1001-games").size() == 1; }, 10));
  runUntil([&] { return delegate_->tabBarSelectedViewController() && std::dynamic_pointer_cast<ShowDetailViewController>(
                                                                         delegate_->tabBarSelectedViewController()); },
           0.5);
  advance(1);
  EXPECT_EQ(tabs->tabBar()->selectedIndex(), tabs->dataSource()->indexOfMenuItemType(MenuItemTypeAllShows));
  EXPECT_FALSE(std::dynamic_pointer_cast<ShowDetailViewController>(delegate_->tabBarSelectedViewController()));
}

TEST_F(LinkObserverTest, TheLastLinkWinsOverEarlierOnesStillLoading) {
  launch();
  runToTheTabs();
  auto tabs = delegate_->mainContainerViewController()->tabBarViewController();
  ASSERT_TRUE(tabs);
  auto showPage = [&]() -> std::string {
    auto page = std::dynamic_pointer_cast<ShowDetailViewController>(delegate_->tabBarSelectedViewController());
    return page ? page->showId() : "";
  };
  auto onTab = [&](long type) { return tabs->tabBar()->selectedIndex() == tabs->dataSource()->indexOfMenuItemType(type); };
  struct Case {
    std::vector<std::string> links;
    long tab;              // the tab on show at the end
    std::string showPage;  // the show page on show at the end, if any
  } cases[] = {
      {{"zelvor://show/s-1001", "zelvor://live"}, MenuItemTypeLive, ""},
      {{"zelvor://show/s-1001", "zelvor://featured"}, MenuItemTypeFeatured, ""},
      {{"zelvor://show/s-1001/video/v1", "zelvor://show/s-1002", "zelvor://live"}, MenuItemTypeLive, ""},
      {{"zelvor://start", "zelvor://live"}, MenuItemTypeLive, ""},
      {{"zelvor://live", "zelvor://show/s-1002"}, MenuItemTypeAllShows, "s-1002"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.links.back());
    // The show page flows the links start, to wait for their replies.
    std::vector<std::weak_ptr<ShowModel>> flows;
    for (const auto& link : c.links) {
      EXPECT_TRUE(openURL(link));
      if (auto flow = tabs->showModel()) flows.push_back(flow);
    }
    // Until every flow has had its reply: a superseded one is let go, one that is not opens its page.
    ASSERT_TRUE(runUntil([&] {
      bool settled = std::all_of(flows.begin(), flows.end(), [](const auto& f) { return f.expired(); });
      return settled || !showPage().empty();
    }, 10));
    advance(1);
    EXPECT_TRUE(onTab(c.tab));
    EXPECT_EQ(showPage(), c.showPage);
    EXPECT_EQ(VideoManager::instance()->adobePassController()->authenticationOrigin(), std::nullopt)
        << "no sign-in flow of an earlier link";
    EXPECT_FALSE(DeepLinkManager::sharedManager()->isColdBoot());
    // Back to a plain tab for the next case.
    EXPECT_TRUE(openURL("zelvor://featured"));
    advance(1);
  }
}

TEST_F(LinkObserverTest, LinkWhileContentPlaysOrAScreenCoversTheTabsClosesItFirst) {
  launch();
  runToTheTabs();
  auto root = delegate_->window()->rootViewController();
  for (bool playing : {true, false}) {
    SCOPED_TRACE(playing ? "a game or video plays" : "a screen is presented");
    // A presented screen stands for a player's or a game's screen.
    auto cover = std::make_shared<ui::ViewController>();
    root->presentViewControllerAnimatedCompletion(cover, false, nullptr);
    delegate_->setIsPlayingContent(playing);
    posted_.clear();
    EXPECT_TRUE(openURL("zelvor://live"));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(posted_, std::vector<std::string>{kDeepLinkLaunchLive});
    delegate_->setIsPlayingContent(false);
  }
}

// A show link while an episode plays: the episode closes through its player and slides away, and the show's
// reply may come back while it still slides (as on a loaded machine) or after it has gone. Either way the
// show page is on screen, filled, once the slide has ended: a tab chosen during the slide is on screen too.
TEST_F(LinkObserverTest, AShowLinkDuringAnEpisodeOpensAFilledShowPageWhetherItsReplyComesDuringTheSlideOrAfter) {
  launch();
  runToTheTabs();
  auto tabs = delegate_->mainContainerViewController()->tabBarViewController();
  auto root = delegate_->window()->rootViewController();
  ASSERT_TRUE(tabs);
  for (bool replyDuringSlide : {true, false}) {
    SCOPED_TRACE(replyDuringSlide ? "the reply comes during the slide" : "the reply comes after it");
    auto tile = std::make_shared<TileDataModel>();
    tile->setVideoData(std::make_shared<VideoDataModel>());
    tile->videoData()->setVideoId("v-1001-101");
    auto episode = VODViewController::initWithTileDataModel(tile);
    root->presentViewControllerAnimatedCompletion(episode, false, nullptr);
    ASSERT_TRUE(episode->player());

    EXPECT_TRUE(openURL("zelvor://show/s-1002"));
    ASSERT_TRUE(episode->isBeingDismissed()) << "the episode slides away through its player's close path";
    if (!replyDuringSlide) advance(1);
    // The manual clock stands still while the replies come, so the slide lasts until the next advance.
    ASSERT_TRUE(runUntil([&] {
      return std::dynamic_pointer_cast<ShowDetailViewController>(delegate_->tabBarSelectedViewController()) != nullptr;
    }, 10));
    EXPECT_EQ(episode->isBeingDismissed(), replyDuringSlide);
    advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    auto page = std::dynamic_pointer_cast<ShowDetailViewController>(delegate_->tabBarSelectedViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->showId(), "s-1002");
    EXPECT_TRUE(page->isVisible()) << "the page heard that it is on screen";
    EXPECT_FALSE(ui::ViewLookup::visibleViewsShowingText(*delegate_->window(), "FULL EPISODES").empty());

    EXPECT_TRUE(openURL("zelvor://featured"));
    advance(1);
  }
}

// On a phone the live channel's full screen hides the tab bar: a link leaves full screen before it is handled,
// so that the screen it opens is not behind a full-screen player with no tabs.
TEST_F(LinkObserverTest, LinkWhileTheLiveChannelIsFullScreenLeavesFullScreenFirst) {
  launch();
  runToTheTabs();
  EXPECT_TRUE(openURL("zelvor://live"));
  advance(1);
  auto container = std::dynamic_pointer_cast<LiveContainerViewController>(delegate_->tabBarSelectedViewController());
  ASSERT_TRUE(container) << "the live tab is on show";
  // Past the sign-in: the live screen itself, as after the congratulations clip.
  container->didFinishPlayingCongratsVideo();
  auto live = container->liveViewController();
  ASSERT_EQ(container->selectedViewController(), live);
  advance(0.5);
  live->changeOrientationToFullscreen(true);
  advance(0.5);
  ASSERT_TRUE(live->isFullScreen());

  posted_.clear();
  EXPECT_TRUE(openURL("zelvor://featured"));
  advance(0.5);
  EXPECT_FALSE(live->isFullScreen());
  EXPECT_EQ(posted_, std::vector<std::string>{kDeepLinkLaunchFeatured});
}

TEST_F(LinkObserverTest, LinkWhileTheParentalGateIsShownClosesTheGateAndLeavesNothingOpen) {
  launch();
  runToTheTabs();
  auto root = delegate_->window()->rootViewController();
  EXPECT_FALSE(delegate_->openParentExitWithURL(std::string("https://example.org/provider")));
  advance(1);
  ASSERT_NE(root->presentedViewController(), nullptr) << "the gate (or its stand-in) is on screen";
  EXPECT_TRUE(openURL("zelvor://show/sh42"));
  advance(1);
  EXPECT_EQ(root->presentedViewController(), nullptr);
  EXPECT_EQ(posted_, std::vector<std::string>{kDeepLinkLaunchShow});
  EXPECT_TRUE(app()->openedURLs().empty());
  EXPECT_FALSE(delegate_->passedTest());
}

TEST_F(LinkObserverTest, TheGateOnScreenLetsItsAddressOutOnlyWhenPassed) {
  launch();
  runToTheTabs();
  auto root = delegate_->window()->rootViewController();
  const std::string outside = "https://example.org/provider";
  ui::EventInjector input;
  auto pick = [](const std::shared_ptr<ParentExitViewController>& gate, int year) {
    auto picker = gate->birthdayPicker();
    auto now = picker->calendar().components(picker->date());
    picker->selectRowInComponentAnimated(year - now.year + picker->selectedRowInComponent(ui::DatePicker::Year),
                                         ui::DatePicker::Year, true);
  };
  // Three tries with a birthday too late: the gate goes and nothing opens.
  EXPECT_FALSE(delegate_->openParentExitWithURL(outside));
  advance(1);
  auto gate = delegate_->parentExitViewController();
  ASSERT_NE(gate, nullptr);
  EXPECT_EQ(root->presentedViewController(), gate);
  for (int i = 0; i < 3; ++i) {
    pick(gate, 2020);
    input.tapView(gate->submitButton());
    advance(1);
  }
  EXPECT_EQ(root->presentedViewController(), nullptr);
  EXPECT_TRUE(app()->openedURLs().empty());

  // A new gate for the next request; a birthday 13 or more years back lets the address out, once.
  EXPECT_FALSE(delegate_->openParentExitWithURL(outside));
  advance(1);
  gate = delegate_->parentExitViewController();
  ASSERT_EQ(root->presentedViewController(), gate);
  EXPECT_EQ(gate->submitTries(), 0);
  pick(gate, 2010);
  input.tapView(gate->submitButton());
  advance(1);
  EXPECT_EQ(app()->openedURLs(), std::vector<std::string>{outside});
  EXPECT_FALSE(delegate_->passedTest());
  EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(LinkObserverTest, NoAddressLeavesTheApplicationWithoutAPassedGate) {
  auto delegate = std::make_shared<AppDelegate>();
  app()->setDelegate(delegate);
  const std::string outside = "https://example.org/page";
  auto opened = [] { return app()->openedURLs().size(); };

  // Links of every source: none opens an outside address.
  for (const char* url : {"https://example.org/page", "http://example.org/", "javascript:alert(1)",
                          "zelvor://show/sh42", "zelvor:https://example.org"}) {
    SCOPED_TRACE(url);
    openURL(url);
    delegate->openAppDeepLinkWithURL(std::string(url));
    auto activity = std::make_shared<ui::UserActivity>();
    activity->userInfo = {{"deeplink", url}};
    app()->continueUserActivity(activity);
  }
  EXPECT_EQ(opened(), 0u);

  // The gate's road: shown, closed, failed, or a pass for another address: nothing opens.
  EXPECT_FALSE(delegate->openParentExitWithURL(outside));
  EXPECT_EQ(delegate->parentExitURL(), outside);
  delegate->closeButtonPressed();
  delegate->didPassTestUrl(false, std::nullopt);
  EXPECT_FALSE(delegate->openParentExitWithURL(outside));
  delegate->didPassTestUrl(true, std::string("https://example.org/other"));
  delegate->didPassTestUrl(true, outside) /* the gate was already answered */;
  EXPECT_EQ(opened(), 0u);

  // A pass for the gate's address opens it once; the next request shows the gate again.
  EXPECT_FALSE(delegate->openParentExitWithURL(outside));
  delegate->didPassTestUrl(true, outside);
  ASSERT_EQ(opened(), 1u);
  EXPECT_EQ(app()->openedURLs().back(), outside);
  EXPECT_FALSE(delegate->passedTest());
  EXPECT_FALSE(delegate->openParentExitWithURL(outside));
  EXPECT_EQ(opened(), 1u);

  // A pass is spent by any other link in between.
  delegate->didPassTestUrl(true, outside);
  EXPECT_EQ(opened(), 2u);
  EXPECT_FALSE(delegate->openParentExitWithURL(outside));
  openURL("zelvor://featured");
  delegate->didPassTestUrl(true, outside);
  EXPECT_EQ(opened(), 2u);
  app()->setDelegate(nullptr);
}

}  // namespace
