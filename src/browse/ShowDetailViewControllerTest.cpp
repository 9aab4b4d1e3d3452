// The show page against the back end: a page opened by a link shows the modules it was given and resolves
// the linked video once it is on screen; a page opened by a tap loads its own layout and pages its groups;
// the empty-page message; the tracked episode code.

#include "analytics/TrackingManager.h"
#include "browse/BrowseNotifications.h"
#include "browse/BrowseTestSupport.h"
#include "browse/ShowDetailViewController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Singletons.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "shell/DeepLinkManager.h"
#include "shell/UniversalAlert.h"
#include "signin/SettingsMVPDPickerViewController.h"
#include "testing/BackendFixture.h"

using namespace browsetest;
using platform::Value;

namespace {

// Each test builds a page, hands it to open() and then waits with runUntil() until the counters
// filled by the observers show the state it needs. Tests that run another brand reset the
// singletons first and then repeat configureServices() and observe().
class ShowDetailViewControllerTest : public BackendTest {
 protected:
  // The base class goes first because configureServices() builds its addresses from baseUrl(). The
  // observers are in place before a test opens its page, so a load that completes inside open() is
  // counted as well.
  void SetUp() override {
    BackendTest::SetUp();
    ui::Device::useProfile(ui::DeviceProfile::phone(), ui::InterfaceOrientation::Portrait);
    configureServices();
    observe();
  }
  // On the default center of the moment (a reset of the singletons makes a new one).
  void observe() {
    auto center = platform::NotificationCenter::defaultCenter();
    // The callbacks capture the fixture itself, so the tokens are kept for TearDown() to remove.
    // The count takes in a completed load of whichever page posts it, not just that of page_.
    tokens_.push_back(center->addObserverForName(kInitialLoadComplete, nullptr, [this](const auto&) { ++loads_; }));
    tokens_.push_back(center->addObserverForName(kLinkTrackerEvents, nullptr, [this](const platform::Notification& n) {
      links_.push_back(n.userInfo.value("linkName", ""));
    }));
  }
  // The page's services, and the host the tap dispatcher probes before it opens anything.
  void configureServices() {
    // The module and layout addresses carry no query of their own. The show, start and size values
    // that tests read back from those requests are therefore added by the code under test, while
    // the videos address names its parameters in the template.
    Value doc = {{"features", {{"init", {{"params", {{"daysForNewVideo", 7}}}}},
                               {"info", {{"params", {{"connectivityProbe", baseUrl()}}}}}}},
                 {"webServices",
                  {{"module", {{"url", baseUrl() + "/module/%ID%"}}},
                   {"layout", {{"url", baseUrl() + "/layout"}}},
                   {"videos", {{"url", baseUrl() + "/videos?brand=%BRANDID%&device=%DEVICEID%&type=-1&show=%SHOW%"
                                                   "&season=%SEASON%&video=%VIDEO%&start=%START%&limit=%LIMIT%"}}}}}};
    ServiceCallManager::instance()->setConfig(clients::RMQConfiguration::fromDocument(doc));
  }
  void TearDown() override {
    for (auto t : tokens_) platform::NotificationCenter::defaultCenter()->removeObserver(t);
    advance(1);
    // The window is let go before the base class tears down; page_ and nav_ stay held until the
    // fixture itself is destroyed.
    window_.reset();
    BackendTest::TearDown();
  }
  // Puts the page in a navigation controller on a full-screen window and forces a layout, so views
  // can be checked as soon as this returns. A second call in one test replaces page, controller
  // and window but leaves loads_ as it was: the caller must reset the count or wait for a higher
  // one.
  void open(const std::shared_ptr<ShowDetailViewController>& page) {
    page_ = page;
    nav_ = ui::NavigationController::initWithRootViewController(page);
    window_ = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
    window_->setRootViewController(nav_);
    window_->makeKeyAndVisible();
    window_->layoutIfNeeded();
  }
  static std::string q(const backend::RequestRecord& r, const std::string& key) {
    auto it = r.query.find(key);
    return it == r.query.end() ? "<none>" : it->second;
  }

  std::shared_ptr<ShowDetailViewController> page_;
  std::shared_ptr<ui::NavigationController> nav_;
  std::shared_ptr<ui::Window> window_;
  std::vector<platform::ObserverToken> tokens_;
  int loads_ = 0;
  // The link name of each tracked event in order of arrival; an event without a name adds an empty
  // string.
  std::vector<std::string> links_;
};

TEST_F(ShowDetailViewControllerTest, ALinkedPageShowsItsModulesAndResolvesTheVideoOnceOnScreen) {
  auto links = DeepLinkManager::sharedManager();
  // Marks the application as launched by the link. The flag doubles as the signal this test waits
  // on, since it drops once the linked video has been dealt with.
  links->setColdBoot(true);
  // Four tiles are given out of a stated total of 14, so the group is a first page, as a service
  // answer would be.
  Value components = arrayOf({groupJson("show-s-1001-episodes", "tilegroup", videos("e", 4), 14)});
  open(ShowDetailViewController::initWithShowIdTileGroupContentTypeVideoIdPreloadedModuleComponentsMenuModelType(
      "s-1001", TileTypeShow, "v-1001-e-2", components, "allshows"));
  // The content it was given, at once and without asking the service for the page.
  EXPECT_EQ(loads_, 1);
  ASSERT_TRUE(page_->showDetailTrayView());
  EXPECT_EQ(page_->showDetailTrayView()->trayViewDataSource()->tileGroups().size(), 1u);
  EXPECT_TRUE(page_->showDetailTrayView()->noContentLabel()->isHidden());
  EXPECT_TRUE(requestsTo("/layout").empty());
  EXPECT_FALSE(page_->showModel());

  ASSERT_TRUE(runUntil([&] { return !links->isColdBoot(); }, 10)) << "the resolved video ends the link's wait";
  // The resolved video reaches the action manager as a tile built from the service's answer, so
  // this second wait shows that the tap path was taken and not merely that the wait ended.
  ASSERT_TRUE(runUntil([&] { return page_->tileCellActionManager()->tileDataModel() != nullptr; }, 10));
  auto asked = requestsTo("/videos");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(q(asked[0], "video"), "v-1001-e-2");
  auto tapped = page_->tileCellActionManager()->tileDataModel();
  ASSERT_TRUE(tapped);
  EXPECT_EQ(tapped->linkValue(), "v-1001-e-2");
  EXPECT_EQ(tapped->type(), TileTypeVideo);
  EXPECT_TRUE(links_.empty()) << "the linked video opens untracked";
  // The id is cleared once used. This is what keeps the next appearance from resolving and opening
  // the same video a second time.
  EXPECT_FALSE(page_->videoId());

  // The next appearance asks the service, and the video is not opened again.
  page_->viewWillAppear(false);
  page_->viewDidAppear(false);
  // The given modules accounted for the first load, so a count of two can only be reached by a
  // load that went through the service.
  ASSERT_TRUE(runUntil([&] { return loads_ >= 2; }, 10));
  EXPECT_EQ(requestsTo("/layout").size(), 1u);
  EXPECT_EQ(q(requestsTo("/layout")[0], "show"), "s-1001");
  // Still the single lookup from the first appearance.
  EXPECT_EQ(requestsTo("/videos").size(), 1u);
}

TEST_F(ShowDetailViewControllerTest, AnUnknownLinkedVideoOpensNothingAndOffersAProviderOnlyToASignedOutLaunch) {
  // A signed-out viewer launched by the link: the service knows no such video, and the picker comes up.
  ServiceCallManager::instance()->setIsUserAuthenticated(false);
  auto links = DeepLinkManager::sharedManager();
  links->setColdBoot(true);
  open(ShowDetailViewController::initWithShowIdTileGroupContentTypeVideoIdPreloadedModuleComponentsMenuModelType(
      "s-1001", TileTypeShow, "v-none", arrayOf({groupJson("g", "tilegroup", videos("e", 2), 2)}), "allshows"));
  ASSERT_TRUE(runUntil([&] { return nav_->presentedViewController() != nullptr; }, 10));
  EXPECT_TRUE(std::dynamic_pointer_cast<SettingsMVPDPickerViewController>(nav_->presentedViewController()));
  EXPECT_FALSE(links->isColdBoot()) << "the link's wait ends";
  EXPECT_FALSE(page_->tileCellActionManager()->tileDataModel());
  // The picker is dismissed without animation so that the cases below start with nothing
  // presented; otherwise their check for no picker would find this one.
  nav_->presentedViewController()->dismissViewControllerAnimatedCompletion(false, nullptr);
  ASSERT_FALSE(nav_->presentedViewController());

  // Signed in, or a link that came while the application ran: nothing is offered, and the wait ends too.
  struct Case {
    const char* name;
    bool signedIn, coldBoot;
  };
  // The picker needs both conditions, signed out and launched by the link. Each case takes away
  // just one of them.
  for (const Case& c : {Case{"signed in, launched by the link", true, true},
                        Case{"signed out, link while running", false, false}}) {
    SCOPED_TRACE(c.name);
    ServiceCallManager::instance()->setIsUserAuthenticated(c.signedIn);
    links->setColdBoot(c.coldBoot);
    // Calling the delegate method directly with the page's own model skips the service round trip,
    // so the outcome can be checked on the next line without a wait.
    page_->deepLinkShowModelDidGetInvalidData(*page_->deepLinkShowModel());
    EXPECT_FALSE(nav_->presentedViewController());
    EXPECT_FALSE(links->isColdBoot());
  }
}

TEST_F(ShowDetailViewControllerTest, FailedModulesStillCountSoThePageFinishesWithWhatCame) {
  struct Case {
    const char* route;
    size_t rows;
    bool empty;
  };
  // The show has three modules. With the clips route failing, two rows remain and the message
  // stays hidden; the bare "/module" route covers all three, which leaves no rows and brings the
  // message up.
  for (const Case& c : {Case{"/module/show-s-1001-clips", 2, false}, Case{"/module", 0, true}}) {
    SCOPED_TRACE(c.route);
    // Faults persist between the cases, so the one set by the previous round is removed before the
    // next is added.
    services().clearFaults();
    services().setFault(c.route, backend::Fault{backend::Fault::Status, 500});
    // Without this reset the second round's wait would be met at once by the first round's load,
    // and the rows would be checked too early.
    loads_ = 0;
    open(ShowDetailViewController::initWithShowIdTileGroupContentTypeMenuModelType("s-1001", TileTypeShow, "allshows"));
    ASSERT_TRUE(runUntil([&] { return loads_ >= 1; }, 10)) << "the page finished loading";
    advance(1);
    auto view = page_->showDetailTrayView();
    EXPECT_EQ(view->trayViewDataSource()->tileGroups().size(), c.rows);
    EXPECT_EQ(view->noContentLabel()->isHidden(), !c.empty);
    EXPECT_EQ(view->trayView()->alpha(), 1) << "not left transparent";
  }
}

TEST_F(ShowDetailViewControllerTest, AnIdWithoutAPageShowsThePageEmptyAndAFailedReloadKeepsContent) {
  // A collection tile of the home whose id has no page (the summer playlist of "Top Shows"): nothing stands
  // in for it.
  open(ShowDetailViewController::initWithShowIdTileGroupContentTypeMenuModelType("pl-004-summer", TileTypeCollection,
                                                                                 "featured"));
  ASSERT_TRUE(runUntil([&] { return loads_ >= 1; }, 10)) << "the page finished loading";
  advance(1);
  auto view = page_->showDetailTrayView();
  // Module requests are made from the layout's entries, so a page without a layout asks for none,
  // yet it still has to report its load as complete.
  EXPECT_EQ(requestsTo("/module").size(), 0u);
  EXPECT_TRUE(view->trayViewDataSource()->tileGroups().empty());
  EXPECT_FALSE(view->noContentLabel()->isHidden());
  EXPECT_EQ(view->trayView()->alpha(), 1) << "not left transparent";
  // An alert is tolerated but not required here. If one is up it is removed, so that it does not
  // stay over the second half of the test.
  if (auto alert = UniversalAlert::visibleAlert()) alert->dismissViewControllerAnimatedCompletion(false, nullptr);

  // A page with content whose layout fails on a later appearance keeps what it shows.
  open(ShowDetailViewController::initWithShowIdTileGroupContentTypeMenuModelType("s-1001", TileTypeShow, "allshows"));
  // The empty page already counted one load, so the second marks the show page as filled.
  ASSERT_TRUE(runUntil([&] { return loads_ >= 2; }, 10));
  services().setFault("/layout", backend::Fault{backend::Fault::Status, 500});
  page_->viewWillAppear(false);
  // One layout request came from the empty page, one from the show page's opening and the third is
  // the reload that fails.
  ASSERT_TRUE(runUntil([&] { return requestsTo("/layout").size() == 3; }, 10));
  // The condition is never true, so this simply lets the loop run for the full 0.3. The wait above
  // proves only that the request was sent; the failure still has to reach the page before its
  // content is checked.
  runUntil([] { return false; }, 0.3);
  EXPECT_EQ(page_->showDetailTrayView()->trayViewDataSource()->tileGroups().size(), 3u);
  EXPECT_TRUE(page_->showDetailTrayView()->noContentLabel()->isHidden());
  if (auto alert = UniversalAlert::visibleAlert()) alert->dismissViewControllerAnimatedCompletion(false, nullptr);
}

TEST_F(ShowDetailViewControllerTest, ATappedPageLoadsItsLayoutAndTheEmptyMessageGoesWithContent) {
  open(ShowDetailViewController::initWithShowIdTileGroupContentTypeMenuModelType("s-1001", TileTypeShow, "allshows"));
  ASSERT_TRUE(runUntil([&] { return loads_ >= 1; }, 10));
  window_->layoutIfNeeded();
  auto rows = page_->showDetailTrayView()->trayViewDataSource();
  ASSERT_EQ(rows->tileGroups().size(), 3u);
  EXPECT_EQ(rows->tileGroups()[0]->moduleId(), "show-s-1001-episodes");
  // The show id travels with each module request as well as with the layout request, although the
  // module's path already names the show.
  EXPECT_EQ(q(requestsTo("/module/show-s-1001-episodes").back(), "show"), "s-1001");

  // An empty reload shows the message and takes touches away; content brings both back.
  page_->onAllModuleComponentsReady(Value::array());
  EXPECT_FALSE(page_->showDetailTrayView()->noContentLabel()->isHidden());
  EXPECT_FALSE(page_->showDetailTrayView()->isUserInteractionEnabled());
  page_->onAllModuleComponentsReady(arrayOf({groupJson("g", "tilegroup", videos("e", 2), 2)}));
  EXPECT_TRUE(page_->showDetailTrayView()->noContentLabel()->isHidden());
  EXPECT_TRUE(page_->showDetailTrayView()->isUserInteractionEnabled());
}

TEST_F(ShowDetailViewControllerTest, TheGridBrandPagesAGroupFromItsViewMoreTile) {
  // The reset discards the service configuration and the notification center that SetUp()
  // prepared. Both have to be set up again before a page opens, or the page would have no
  // addresses and loads_ would never rise.
  platform::Singletons::resetForTesting();
  platform::Bundle::setMainBrand("zsp");
  configureServices();
  observe();
  // The grid brand's own first show: its episodes group holds more than one page.
  open(ShowDetailViewController::initWithShowIdTileGroupContentTypeMenuModelType("s-3001", TileTypeShow, "featured"));
  ASSERT_TRUE(page_->showDetailGridView());
  ASSERT_TRUE(runUntil([&] { return loads_ >= 1; }, 10));
  auto source = page_->showDetailGridView()->groupedGridViewDataSource();
  auto group = source->tileGroupDataModelForSection(0);
  ASSERT_TRUE(group);
  long size = page_->tileGroupSize();
  // The group's last entry is the View more tile, so the real tiles number one less, and that
  // number is also the index of View more. With 7 entries, shown is 6 and the tile at index 6 is
  // View more.
  long shown = static_cast<long>(group->tiles()->size()) - 1;
  ASSERT_LT(shown, 14) << "the episodes group holds more than its first page";
  // View more has no tile data model behind it; a null result at an index inside the group is how
  // it is recognised.
  ASSERT_FALSE(source->tileDataModelForItemAtIndexInSection(shown, 0)) << "its last entry is View more";

  page_->gridViewDidSelectItemAtIndexInSection(*page_->showDetailGridView()->gridView(), shown, 0);
  ASSERT_TRUE(runUntil([&] { return requestsTo("/module/show-s-3001-episodes").size() >= 2; }, 10));
  auto next = requestsTo("/module/show-s-3001-episodes").back();
  // Paging starts at the count of tiles already shown, as none was dropped from this group.
  // Indexes begin at zero, so that is the first tile not yet sent.
  EXPECT_EQ(q(next, "start"), std::to_string(shown));
  // The request asks for one tile more than the page's group size.
  EXPECT_EQ(q(next, "size"), std::to_string(size + 1));
  // The old list had shown + 1 entries, View more included. A single new tile that merely took its
  // place would leave the count unchanged, so the list has to grow beyond that.
  ASSERT_TRUE(runUntil([&] { return static_cast<long>(group->tiles()->size()) > shown + 1; }, 10));
  EXPECT_TRUE(source->tileDataModelForItemAtIndexInSection(shown, 0)) << "the first new tile took View more's place";
}

TEST_F(ShowDetailViewControllerTest, ViewMoreAfterDroppedPlaylistTilesAsksForTheTilesAfterTheLastOneSent) {
  platform::Singletons::resetForTesting();
  platform::Bundle::setMainBrand("zsp");
  configureServices();
  observe();
  open(ShowDetailViewController::initWithShowIdTileGroupContentTypeMenuModelType("s-1001", TileTypeShow, "featured"));
  ASSERT_TRUE(runUntil([&] { return loads_ >= 1; }, 10));
  // The service sent 6 of the group's 20 tiles; 2 of them were playlist tiles, so View more stands at place 4.
  auto first = videos("a", 6);
  first[0] = tileJson("video", "pl", "playlist");
  first[3] = tileJson("video", "pl2", "playlist");
  // The group keeps the id of a real module because the View more request is addressed by it.
  page_->onAllModuleComponentsReady(arrayOf({groupJson("show-s-1001-episodes", "tilegroup", first, 20)}));
  auto source = page_->showDetailGridView()->groupedGridViewDataSource();
  ASSERT_FALSE(source->tileDataModelForItemAtIndexInSection(4, 0)) << "View more";
  // The page's own load has already asked for this module. Clearing the record makes the next
  // entry the one caused by the tap.
  services().clearRequests();
  page_->gridViewDidSelectItemAtIndexInSection(*page_->showDetailGridView()->gridView(), 4, 0);
  ASSERT_TRUE(runUntil([&] { return !requestsTo("/module/show-s-1001-episodes").empty(); }, 10));
  // The start counts the tiles the service sent, not those on screen. Starting at 4, the number
  // left after the two were dropped, would fetch the last two tiles again.
  EXPECT_EQ(q(requestsTo("/module/show-s-1001-episodes").back(), "start"), "6");
}

TEST_F(ShowDetailViewControllerTest, TheTrackedEpisodeCodeLeavesTheVideoRecordAlone) {
  VideoDataModel video;
  video.setSeasonNumber("3");
  video.setEpisodeNumber("7");
  // The episode is padded to two digits behind the season: season 3 with episode 7 gives "307",
  // and with episode 12 "312". An empty episode number gives no code at all.
  EXPECT_EQ(ShowDetailViewController::trackCodeForVideo(video), "307");
  // The padding belongs to the code alone. Written back into the record, it would turn the episode
  // number into "07" wherever else the record is read.
  EXPECT_EQ(video.episodeNumber(), "7");
  video.setEpisodeNumber("12");
  EXPECT_EQ(ShowDetailViewController::trackCodeForVideo(video), "312");
  video.setEpisodeNumber("");
  EXPECT_FALSE(ShowDetailViewController::trackCodeForVideo(video));

  open(ShowDetailViewController::initWithShowIdTileGroupContentTypeMenuModelType("s-1001", TileTypeShow, "allshows"));
  ASSERT_TRUE(runUntil([&] { return loads_ >= 1; }, 10));
  auto tile = videoTile("v1", "600000");
  tile->videoData()->setSeasonNumber("3");
  tile->videoData()->setEpisodeNumber("7");
  // The same rule is checked along the real tracking path, where the tile's shared video record is
  // what the code is made from.
  page_->trackTileSelected(tile);
  EXPECT_EQ(tile->videoData()->episodeNumber(), "7");
  ASSERT_FALSE(links_.empty());
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix
  // and leaves the rest of the link name open.
  EXPECT_EQ(links_.back().rfind("pip and the paper boats:tilegroup:", 0), 0u) << links_.back();
}

}  // namespace
