// The home screen against the back end: the layout's modules asked for with the page size, the viewer's own
// list with the token only at a configured service, a failed module that still completes the load, the
// splash notice on every completed load, a failed first layout that offers another try, rows paged as the
// viewer nears their end, and taps tracked.

#include "analytics/TrackingManager.h"
#include "browse/BrowseNotifications.h"
#include "browse/BrowseTestSupport.h"
#include "browse/FeaturedViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "testing/BackendFixture.h"

using namespace browsetest;
using platform::Value;

namespace {

constexpr const char* kToken = "eyJhbGciOiJub25lIn0.eyJzdWIiOiJ0ZXN0In0.c2lnbmF0dXJl";

class FeaturedViewControllerTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    ui::Device::useProfile(ui::DeviceProfile::phone(), ui::InterfaceOrientation::Portrait);
    configure(7, {{"module", {{"url", baseUrl() + "/module/%ID%"}}}, {"layout", {{"url", baseUrl() + "/layout"}}}});
    AppSettings::setJWTToken(kToken);
    auto center = platform::NotificationCenter::defaultCenter();
    tokens_.push_back(center->addObserverForName(kInitialLoadComplete, nullptr, [this](const auto&) { ++loads_; }));
    tokens_.push_back(center->addObserverForName(kLinkTrackerEvents, nullptr, [this](const platform::Notification& n) {
      links_.push_back(n.userInfo.value("linkName", ""));
    }));
  }
  void TearDown() override {
    for (auto t : tokens_) platform::NotificationCenter::defaultCenter()->removeObserver(t);
    // Let the artwork fade-ins that started last finish; their completions hold the cells until then.
    advance(1);
    window_.reset();
    BackendTest::TearDown();
  }
  std::shared_ptr<FeaturedViewController> open() {
    screen_ = FeaturedViewController::initWithMenuModelType("featured");
    auto nav = ui::NavigationController::initWithRootViewController(screen_);
    window_ = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
    window_->setRootViewController(nav);
    window_->makeKeyAndVisible();
    window_->layoutIfNeeded();
    return screen_;
  }
  bool loaded(int count = 1) {
    bool ok = runUntil([&] { return loads_ >= count; }, 10);
    window_->layoutIfNeeded();
    return ok;
  }
  static std::string q(const backend::RequestRecord& r, const std::string& key) {
    auto it = r.query.find(key);
    return it == r.query.end() ? "<none>" : it->second;
  }
  static std::string header(const backend::RequestRecord& r, const std::string& name) {
    auto it = r.headers.find(name);
    return it == r.headers.end() ? "<none>" : it->second;
  }
  std::shared_ptr<TrayViewDataSource> rows() { return screen_->featuredTrayView()->trayViewDataSource(); }

  std::shared_ptr<FeaturedViewController> screen_;
  std::shared_ptr<ui::Window> window_;
  std::vector<platform::ObserverToken> tokens_;
  int loads_ = 0;
  std::vector<std::string> links_;
};

TEST_F(FeaturedViewControllerTest, ModulesInPagesOfTheBatchSizeAndTheTokenOnlyForOurOwnServices) {
  open();
  ASSERT_TRUE(loaded());
  EXPECT_EQ(loads_, 1);
  auto modules = requestsTo("/module/");
  ASSERT_FALSE(modules.empty());
  for (const auto& r : modules) {
    SCOPED_TRACE(r.path);
    EXPECT_EQ(q(r, "size"), "10") << "the phone's page of a brand with trays";
    EXPECT_EQ(header(r, "Authorization"), "<none>") << "tile groups go without the token";
  }
  auto profile = requestsTo("/profile/history");
  ASSERT_EQ(profile.size(), 1u);
  EXPECT_EQ(header(profile[0], "Authorization"), std::string("JWT ") + kToken);
  EXPECT_EQ(q(profile[0], "size"), "10");
  // The service refused the unknown token: that module failed and the load still completed with every row
  // that has tiles.
  EXPECT_GE(rows()->tileGroups().size(), 5u);
  EXPECT_EQ(rows()->tileGroups().front()->moduleId(), "featured-new");

  // A layout naming the viewer's list at another address: asked for there, without the token.
  services().clearRequests();
  EXPECT_TRUE(FeaturedViewController::isConfiguredServiceAddress(baseUrl() + "/profile/x?start=%START%"));
  EXPECT_FALSE(FeaturedViewController::isConfiguredServiceAddress("http://elsewhere.example/profile"));
  EXPECT_FALSE(FeaturedViewController::isConfiguredServiceAddress("file:///etc/passwd"));
  {
    // The same host on another port is another server.
    std::string otherPort = baseUrl();
    otherPort.replace(otherPort.rfind(':') + 1, std::string::npos, "9/profile/x");
    EXPECT_FALSE(FeaturedViewController::isConfiguredServiceAddress(otherPort));
  }
  std::string foreign = baseUrl();
  foreign.replace(foreign.find("127.0.0.1"), 9, "localhost");
  screen_->layoutDataReady(Value::array({Value{{"id", "continue-watching"}, {"type", "profilelist"},
                                               {"link", foreign + "/profile/history?start=%START%&size=%SIZE%"}}}));
  ASSERT_TRUE(runUntil([&] { return requestsTo("/profile/history").size() == 1; }, 10));
  EXPECT_EQ(header(requestsTo("/profile/history")[0], "Authorization"), "<none>");
}

TEST_F(FeaturedViewControllerTest, AFailedModuleStillCompletesTheLoadOnEveryAppearance) {
  services().setFault("/module/featured-new", {backend::Fault::Status, 500});
  open();
  ASSERT_TRUE(loaded());
  for (const auto& g : rows()->tileGroups()) EXPECT_NE(g->moduleId(), "featured-new");
  EXPECT_FALSE(rows()->isTrayViewEmpty());
  // Coming back to the screen loads it again and tells the shell again.
  screen_->viewWillAppear(false);
  ASSERT_TRUE(loaded(2));
}

TEST_F(FeaturedViewControllerTest, AFailedFirstLayoutShowsWhyAndTryAgainLoadsTheScreen) {
  services().setFault("/layout", {backend::Fault::Status, 500});
  open();
  ASSERT_TRUE(runUntil([&] { return screen_->loadErrorView() && !screen_->loadErrorView()->isHidden(); }, 10));
  auto errorView = screen_->loadErrorView();
  auto message = std::dynamic_pointer_cast<ui::Label>(errorView->viewWithTag(1));
  auto retry = std::dynamic_pointer_cast<ui::Button>(errorView->viewWithTag(2));
  ASSERT_TRUE(message && retry);
  EXPECT_FALSE(message->text().empty());
  EXPECT_EQ(retry->titleForState(ui::ControlStateNormal), "Try Again");
  // The message and the button lie inside the screen, the button under the message.
  ui::Rect bounds = screen_->view()->bounds();
  EXPECT_TRUE(bounds.containsRect(message->frame()));
  EXPECT_TRUE(bounds.containsRect(retry->frame()));
  EXPECT_GE(retry->frame().y(), message->frame().maxY());
  EXPECT_EQ(errorView->frame(), bounds);

  // A try that fails again brings the message back.
  size_t asked = requestsTo("/layout").size();
  retry->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_TRUE(errorView->isHidden());
  ASSERT_TRUE(runUntil([&] { return !errorView->isHidden(); }, 10));
  EXPECT_EQ(requestsTo("/layout").size(), asked + 1);

  // Once the service answers, the try loads the screen and the message goes.
  services().clearFaults();
  retry->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  ASSERT_TRUE(loaded());
  EXPECT_TRUE(errorView->isHidden());
  EXPECT_FALSE(rows()->isTrayViewEmpty());

  // A later failure keeps what the screen shows.
  services().setFault("/layout", {backend::Fault::Status, 500});
  asked = requestsTo("/layout").size();
  screen_->viewWillAppear(false);
  ASSERT_TRUE(runUntil([&] { return requestsTo("/layout").size() > asked; }, 10));
  advance(1);
  EXPECT_TRUE(errorView->isHidden());
  EXPECT_FALSE(rows()->isTrayViewEmpty());
}

TEST_F(FeaturedViewControllerTest, ARowNearItsEndAsksForTheNextPageWhichJoinsIt) {
  open();
  ASSERT_TRUE(loaded());
  long row = -1;
  for (size_t i = 0; i < rows()->tileGroups().size(); ++i)
    if (rows()->tileGroups()[i]->moduleId() == "featured-episodes") row = static_cast<long>(i);
  ASSERT_GE(row, 0);
  auto group = rows()->tileGroupDataModelForRow(row);
  ASSERT_EQ(group->tiles()->size(), 10u);
  ASSERT_EQ(group->tilesTotal(), 30u);
  services().clearRequests();
  auto& tray = *screen_->featuredTrayView()->trayView();
  // Past the trigger does nothing; exactly two before the end on a phone asks from the loaded count.
  screen_->trayViewDidScrollRowWithLastItemDisplayedForNumberOfItems(tray, row, 9, 10);
  screen_->trayViewDidScrollRowWithLastItemDisplayedForNumberOfItems(tray, row, 7, 10);
  EXPECT_TRUE(requestsTo("/module/").empty());
  screen_->trayViewDidScrollRowWithLastItemDisplayedForNumberOfItems(tray, row, 8, 10);
  ASSERT_TRUE(runUntil([&] { return group->tiles()->size() == 20u; }, 10));
  auto pages = requestsTo("/module/featured-episodes");
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(q(pages[0], "start"), "10");
  EXPECT_EQ(q(pages[0], "size"), "10");
  // A row whose loaded count reached its total asks for nothing (looked for once the request would have
  // reached the service).
  long fullRow = -1;
  for (size_t i = 0; i < rows()->tileGroups().size() && fullRow < 0; ++i) {
    auto g = rows()->tileGroupDataModelForRow(static_cast<long>(i));
    if (g->tilesTotal() > 2 && g->tiles()->size() >= g->tilesTotal()) fullRow = static_cast<long>(i);
  }
  ASSERT_GE(fullRow, 0);
  auto full = rows()->tileGroupDataModelForRow(fullRow);
  services().clearRequests();
  screen_->trayViewDidScrollRowWithLastItemDisplayedForNumberOfItems(tray, fullRow, static_cast<long>(full->tilesTotal()) - 2,
                                                                     static_cast<long>(full->tilesTotal()));
  advance(1);
  EXPECT_TRUE(requestsTo("/module/" + rows()->tileGroups()[size_t(fullRow)]->moduleId()).empty());
}

TEST_F(FeaturedViewControllerTest, ARowWithDroppedPlaylistTilesAsksForTheTilesAfterTheLastOneSent) {
  open();
  ASSERT_TRUE(loaded());
  // 10 of 30 tiles sent, 2 of them playlist tiles: the row shows 8.
  auto first = videos("a", 10);
  first[2] = tileJson("video", "pl", "playlist");
  first[7] = tileJson("video", "pl2", "playlist");
  screen_->onAllModuleComponentsReady(arrayOf({groupJson("featured-episodes", "tilegroup", first, 30)}));
  ASSERT_EQ(rows()->tileGroupDataModelForRow(0)->tiles()->size(), 8u);
  services().clearRequests();
  screen_->trayViewDidScrollRowWithLastItemDisplayedForNumberOfItems(*screen_->featuredTrayView()->trayView(), 0, 6, 8);
  ASSERT_TRUE(runUntil([&] { return !requestsTo("/module/featured-episodes").empty(); }, 10));
  EXPECT_EQ(q(requestsTo("/module/featured-episodes")[0], "start"), "10");
  // A row that has every tile of the service, some of them dropped, asks for nothing more.
  auto all = videos("b", 4);
  all[1] = tileJson("video", "pl3", "playlist");
  screen_->onAllModuleComponentsReady(arrayOf({groupJson("featured-episodes", "tilegroup", all, 4)}));
  ASSERT_TRUE(runUntil([&] { return rows()->tileGroupDataModelForRow(0)->tiles()->size() == 3u; }, 10));
  services().clearRequests();
  screen_->trayViewDidScrollRowWithLastItemDisplayedForNumberOfItems(*screen_->featuredTrayView()->trayView(), 0, 1, 3);
  advance(1);
  EXPECT_TRUE(requestsTo("/module/").empty());
}

TEST_F(FeaturedViewControllerTest, ATapIsTrackedWithItsRowAndPlace) {
  open();
  ASSERT_TRUE(loaded());
  long row = 0;
  while (rows()->tileGroupDataModelForRow(row) && rows()->tileGroupDataModelForRow(row)->moduleId() != "featured-episodes") ++row;
  auto group = rows()->tileGroupDataModelForRow(row);
  auto tile = rows()->tileDataModelForRowAtIndex(row, 2);
  ASSERT_TRUE(group && tile && tile->videoData());
  links_.clear();  // the slideshow's own focus events of the load
  screen_->trayViewDidSelectItemForRowAtIndex(*screen_->featuredTrayView()->trayView(), row, 2);
  ASSERT_EQ(links_.size(), 1u);
  std::string title = group->title(), name = tile->videoData()->videoTitle();
  for (auto* s : {&title, &name})
    for (auto& c : *s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(links_[0], title + ":" + std::to_string(row + 1) + "_3:" + name);
}

}  // namespace
