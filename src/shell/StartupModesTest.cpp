// Maintenance, forced and optional updates, empty menus and layouts without modules, over HTTP against
// a back end whose data a test changes.
#include "config/AppSettings.h"
#include "browse/BrowseNotifications.h"
#include "config/Notifications.h"
#include "config/ServiceCallManager.h"
#include "platform/clients/Monitoring.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Application.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Window.h"
#include "platform/web/WebDisplay.h"
#include "platform/web/WebView.h"
#include "config/TileDataModel.h"
#include "config/VideoDataModel.h"
#include "playback/VODViewController.h"
#include "settings/ParentExitViewController.h"
#include "shell/AppDelegate.h"
#include "shell/UniversalAlert.h"
#include "shell/AppLaunchTest.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace {

using platform::Value;

class StartupModesTest : public AppLaunchTest {
 protected:
  StartupModesTest() : AppLaunchTest(/*editableData=*/true) {}
  void SetUp() override {
    AppLaunchTest::SetUp();
    stopToken_ = platform::NotificationCenter::defaultCenter()->addObserverForName(
        kInitStopContent, nullptr, [this](const platform::Notification&) { ++stopContent_; });
  }
  void TearDown() override {
    platform::NotificationCenter::defaultCenter()->removeObserver(stopToken_);
    AppLaunchTest::TearDown();
  }

  void editConfig(const std::function<void(Value&)>& edit) { editJson("004/config.json", edit); }
  bool configArrived() { return ServiceCallManager::instance()->config() != nullptr; }
  // The start-up road's requests: not the token, nor those of the home screen's own page (its layout, modules
  // and profile list), which loads once the tab bar shows.
  std::vector<std::string> paths() {
    std::vector<std::string> out;
    for (const auto& r : services().requests()) {
      auto type = r.query.find("type"), layoutType = r.query.find("layouttype");
      bool homePage = (type != r.query.end() && type->second == "featured") ||
                      (layoutType != r.query.end() && layoutType->second == "featured") || r.path == "/profile/history";
      if (r.path != "/token" && !homePage) out.push_back(r.path);
    }
    return out;
  }

  platform::ObserverToken stopToken_{};
  int stopContent_ = 0;
};

TEST_F(StartupModesTest, MaintenanceShowsItsMessageAndALaterConfigurationGoesOn) {
  editConfig([](Value& c) { c["features"]["init"]["params"]["isMaintenanceState"] = true; });
  launch();
  ASSERT_TRUE(runUntil([&] { return delegate_->maintenanceVC() != nullptr; }, 5));
  EXPECT_EQ(delegate_->maintenanceVC()->message(), "Zelvor is getting a tune-up. Please come back soon!");
  EXPECT_EQ(stopContent_, 1);
  EXPECT_EQ(paths(), std::vector<std::string>{"/config"}) << "no set-up in maintenance";
  // The token is still asked for in maintenance.
  ASSERT_TRUE(runUntil([] { return AppSettings::cachedJWTToken().has_value(); }, 5));

  editConfig([](Value& c) { c["features"]["init"]["params"]["isMaintenanceState"] = false; });
  auto app = ui::Application::sharedApplication();
  app->enterBackground();
  app->enterForeground();
  app->becomeActive();
  ASSERT_TRUE(runUntil([&] { return mainViewShown(); }, 10));
  EXPECT_EQ(delegate_->maintenanceVC(), nullptr);
}

TEST_F(StartupModesTest, MaintenanceWaitsUntilPlayingContentHasStopped) {
  editConfig([](Value& c) { c["features"]["init"]["params"]["isMaintenanceState"] = true; });
  launch();
  delegate_->setIsPlayingContent(true);  // a game is on screen when the configuration arrives
  ASSERT_TRUE(runUntil([&] { return configArrived() && stopContent_ == 1; }, 5));
  EXPECT_EQ(delegate_->maintenanceVC(), nullptr);
  EXPECT_EQ(delegate_->startMode(), 0);
  platform::NotificationCenter::defaultCenter()->post(kStopContentComplete);
  ASSERT_NE(delegate_->maintenanceVC(), nullptr);
  EXPECT_EQ(delegate_->maintenanceVC()->message(), "Zelvor is getting a tune-up. Please come back soon!");
  EXPECT_FALSE(delegate_->isPlayingContent());
  EXPECT_EQ(delegate_->startMode(), 2);
}

TEST_F(StartupModesTest, AModeHeldBackByAVideoShowsWhenThePlayerScreenCloses) {
  // A video screen does not say it stopped: it only clears the playing flag as it closes.
  for (bool maintenance : {true, false}) {
    SCOPED_TRACE(maintenance ? "maintenance" : "update");
    platform::Singletons::resetForTesting();
    AppSettings::setConfigUrlOverride(baseUrl() + "/config");
    editConfig([&](Value& c) {
      c["features"]["init"]["params"]["isMaintenanceState"] = maintenance;
      c["applicationData"]["requiredVersion"] = maintenance ? "0.1" : "9.0";
    });
    launch();
    delegate_->setIsPlayingContent(true);
    ASSERT_TRUE(runUntil([&] { return configArrived() && delegate_->startModeMsg().has_value(); }, 5));
    EXPECT_EQ(delegate_->maintenanceVC(), nullptr);
    EXPECT_EQ(delegate_->updateVC(), nullptr);
    delegate_->setIsPlayingContent(false);
    EXPECT_EQ(delegate_->maintenanceVC() != nullptr, maintenance);
    EXPECT_EQ(delegate_->updateVC() != nullptr, !maintenance);
    EXPECT_EQ(delegate_->startMode(), 2);
    delegate_->setIsPlayingContent(true);  // a later video shows nothing twice
    delegate_->setIsPlayingContent(false);
    EXPECT_EQ(delegate_->startMode(), 2);
    advance(5);
  }
}

// A mode screen comes with a configuration fetched on the return from the background, whatever is on screen
// then: an episode that plays (it closes through its player and is waited for while it slides away), the
// parental gate or an alert (closed). It is on screen once, from the root, and nothing is left over it.
TEST_F(StartupModesTest, AModeScreenShowsOverWhateverIsOnScreen) {
  enum class Cover { Episode, Gate, Alert };
  enum class Mode { Maintenance, Update, ParseError };
  struct Case {
    const char* name;
    Cover cover;
    Mode mode;
  } cases[] = {{"maintenance over an episode", Cover::Episode, Mode::Maintenance},
               {"update over an episode", Cover::Episode, Mode::Update},
               {"maintenance over the gate", Cover::Gate, Mode::Maintenance},
               {"update over an alert", Cover::Alert, Mode::Update},
               {"parse error over the gate", Cover::Gate, Mode::ParseError},
               {"parse error over an alert", Cover::Alert, Mode::ParseError}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::Singletons::resetForTesting();
    AppSettings::setConfigUrlOverride(baseUrl() + "/config");
    services().clearFaults();
    editConfig([](Value& v) {
      v["features"]["init"]["params"]["isMaintenanceState"] = false;
      v["applicationData"]["requiredVersion"] = "0.1";
    });
    launch();
    ASSERT_TRUE(runUntil([&] { return mainViewShown(); }, 10));
    advance(MainContainerViewController::kInitialLoadTimeout + 1);
    auto root = delegate_->window()->rootViewController();
    std::shared_ptr<ui::ViewController> cover;
    if (c.cover == Cover::Episode) {
      auto tile = std::make_shared<TileDataModel>();
      tile->setVideoData(std::make_shared<VideoDataModel>());
      tile->videoData()->setVideoId("v-1001-101");
      cover = VODViewController::initWithTileDataModel(tile);
      root->presentViewControllerAnimatedCompletion(cover, false, nullptr);
      ASSERT_TRUE(delegate_->isPlayingContent());
    } else if (c.cover == Cover::Gate) {
      EXPECT_FALSE(delegate_->openParentExitWithURL(std::string("https://example.org/provider")));
      cover = delegate_->parentExitViewController();
    } else {
      UniversalAlert::showAlertWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
          "Connection", "Lost", "OK", std::nullopt, {}, nullptr);
      cover = root->presentedViewController();
    }
    advance(1);
    ASSERT_TRUE(cover);
    ASSERT_EQ(root->presentedViewController(), cover);

    if (c.mode == Mode::Maintenance)
      editConfig([](Value& v) { v["features"]["init"]["params"]["isMaintenanceState"] = true; });
    else if (c.mode == Mode::Update)
      editConfig([](Value& v) { v["applicationData"]["requiredVersion"] = "9.0"; });
    else
      services().setFault("/config", {backend::Fault::Malformed});
    auto app = ui::Application::sharedApplication();
    app->enterBackground();
    app->enterForeground();
    app->becomeActive();
    auto screen = [&]() -> std::shared_ptr<ui::ViewController> {
      if (c.mode == Mode::Maintenance) return delegate_->maintenanceVC();
      if (c.mode == Mode::Update) return delegate_->updateVC();
      return delegate_->loadingErrorViewController();
    };
    ASSERT_TRUE(runUntil([&] { return screen() != nullptr; }, 10));
    advance(5);  // the episode's slide, or the parse error's own
    EXPECT_EQ(root->presentedViewController(), screen());
    EXPECT_EQ(screen()->presentedViewController(), nullptr);
    EXPECT_EQ(cover->presentingViewController(), nullptr) << "what covered the tabs has gone";
    if (c.mode != Mode::ParseError) {
      EXPECT_EQ(delegate_->startMode(), 2);
    }
    EXPECT_FALSE(delegate_->isPlayingContent());
    advance(5);
  }
}

// A maintenance screen that has gone since (a link from outside clears the screen in front before it is
// handled) takes nothing with it: the configuration that ends maintenance leaves the gate opened later where
// it is.
TEST_F(StartupModesTest, TheEndOfMaintenanceClosesOnlyTheMaintenanceScreen) {
  launch();
  ASSERT_TRUE(runUntil([&] { return mainViewShown(); }, 10));
  advance(MainContainerViewController::kInitialLoadTimeout + 1);
  editConfig([](Value& c) { c["features"]["init"]["params"]["isMaintenanceState"] = true; });
  auto app = ui::Application::sharedApplication();
  app->enterBackground();
  app->enterForeground();
  app->becomeActive();
  ASSERT_TRUE(runUntil([&] { return delegate_->maintenanceVC() != nullptr; }, 5));
  auto root = delegate_->window()->rootViewController();
  ASSERT_EQ(root->presentedViewController(), delegate_->maintenanceVC());
  EXPECT_TRUE(ui::Application::sharedApplication()->openURLFromSourceApplication("zelvor://featured", "com.other"));
  advance(1);
  ASSERT_EQ(root->presentedViewController(), nullptr);
  EXPECT_FALSE(delegate_->openParentExitWithURL(std::string("https://example.org/provider")));
  advance(2);
  auto gate = delegate_->parentExitViewController();
  ASSERT_TRUE(gate);
  ASSERT_EQ(root->presentedViewController(), gate);

  editConfig([](Value& c) { c["features"]["init"]["params"]["isMaintenanceState"] = false; });
  app->enterBackground();
  app->enterForeground();
  app->becomeActive();
  ASSERT_TRUE(runUntil([&] { return delegate_->maintenanceVC() == nullptr; }, 10));
  advance(1);
  EXPECT_EQ(root->presentedViewController(), gate);
}

// Once the application runs, a menu reply with nothing on (every item "off", or no item list) leaves the
// running application as it is; only during the first start is it the start-up error screen.
TEST_F(StartupModesTest, ALaterMenuWithNothingOnChangesNothing) {
  Value menu = readJson("004/phone/module/menu.json");
  Value allOff = menu;
  for (auto& item : allOff["menu"]["item"]) item["status"] = "off";
  Value noItems = menu;
  noItems["menu"].erase("item");
  for (const Value* later : {&allOff, &noItems}) {
    SCOPED_TRACE(later->dump().substr(0, 60));
    platform::Singletons::resetForTesting();
    AppSettings::setConfigUrlOverride(baseUrl() + "/config");
    writeJson("004/phone/module/menu.json", menu);
    launch();
    ASSERT_TRUE(runUntil([&] { return mainViewShown(); }, 10));
    auto container = delegate_->mainContainerViewController();
    const size_t items = ServiceCallManager::instance()->menuModels().size();
    ASSERT_GT(items, 0u);

    writeJson("004/phone/module/menu.json", *later);
    bool heard = false;
    platform::Log::setSink([&](const std::string& line) {
      if (line.find("later menu reply") != std::string::npos) heard = true;
    });
    ServiceCallManager::instance()->getLayoutData();
    bool arrived = runUntil([&] { return heard || delegate_->loadingErrorViewController() != nullptr; }, 10);
    platform::Log::setSink({});
    ASSERT_TRUE(arrived);
    EXPECT_EQ(delegate_->loadingErrorViewController(), nullptr);
    EXPECT_EQ(delegate_->mainContainerViewController(), container);
    EXPECT_EQ(delegate_->window()->rootViewController(), container);
    EXPECT_EQ(ServiceCallManager::instance()->menuModels().size(), items);
    advance(5);
  }
  writeJson("004/phone/module/menu.json", menu);
}

TEST_F(StartupModesTest, AnyFirstScreenReportingItsContentEndsStartUp) {
  // The home layout is held back, as when the first tab is another screen that never asks for it.
  backend::Fault held{backend::Fault::Delay, 0, 60};
  held.after = 1;
  services().setFault("/layout", held);
  launch();
  ASSERT_TRUE(runUntil([&] { return mainViewShown(); }, 30));
  ASSERT_TRUE(delegate_->isStartingUp());
  // What the all-shows or live screen posts once its content shows.
  platform::NotificationCenter::defaultCenter()->post(kInitialLoadComplete);
  EXPECT_FALSE(delegate_->isStartingUp());
  // A later failure is that screen's alert, not the start-up error screen over everything.
  EXPECT_FALSE(delegate_->setErrorWithCodeMessageEventNameAdditionalContextInfo(404, "Gone", "ServiceResponse", ""));
  EXPECT_EQ(delegate_->loadingErrorViewController(), nullptr);
}

// All shows is the first tab and its layout names nothing the grid shows: no module is asked for, and the
// empty grid still ends start-up at once (the clock stands still, so no fallback timer can end it).
TEST_F(StartupModesTest, AnAllShowsFirstScreenWithNothingToShowEndsStartUpAtOnce) {
  ::setenv("ZELVOR_BACKEND_MENU_FIRST", "allshows", 1);
  struct Unset {
    ~Unset() { ::unsetenv("ZELVOR_BACKEND_MENU_FIRST"); }
  } unset;
  backend::Fault nothingToShow{backend::Fault::Body};
  nothingToShow.body = R"({"type":"allshows","modules":[{"type":"schedule","id":"live-schedule"}]})";
  nothingToShow.after = 1;  // the start-up road's own layout comes first
  services().setFault("/layout", nothingToShow);
  launch();
  ASSERT_TRUE(runUntil([&] {
    auto mc = delegate_->mainContainerViewController();
    return mc && mc->isInitialLoadComplete();
  }, 15));
  EXPECT_FALSE(delegate_->isStartingUp());
  EXPECT_EQ(delegate_->loadingErrorViewController(), nullptr);
  EXPECT_EQ(requestsTo("/layout").size(), 2u);
  EXPECT_TRUE(requestsTo("/module/allshows-grid").empty());
}

TEST_F(StartupModesTest, TheStartUpErrorScreenTakesTheWindowWithoutTheAlertOfTheOldRoot) {
  // Start-up ends when the home screen's layout arrives, which it asks for once the main view shows (after
  // the road's own layout). That reply is held back, so start-up still runs when the main view shows,
  // however busy the machine.
  backend::Fault held{backend::Fault::Delay, 0, 60};
  held.after = 1;
  services().setFault("/layout", held);
  launch();
  ASSERT_TRUE(runUntil([&] { return mainViewShown(); }, 30));
  UniversalAlert::showAlertWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
      "Connection", "Lost", "OK", std::nullopt, {}, nullptr);
  auto alert = UniversalAlert::visibleAlert();
  ASSERT_NE(alert, nullptr);
  ASSERT_TRUE(delegate_->isStartingUp());
  EXPECT_TRUE(delegate_->setErrorWithCodeMessageEventNameAdditionalContextInfo(404, "Gone", "ServiceResponse", ""));
  auto window = delegate_->window();
  EXPECT_EQ(window->rootViewController(), delegate_->loadingErrorViewController());
  EXPECT_EQ(alert->viewIfLoaded() ? alert->viewIfLoaded()->window() : nullptr, nullptr) << "the alert left with its root";
  EXPECT_EQ(UniversalAlert::visibleAlert(), nullptr);
}

TEST_F(StartupModesTest, UpdatesReachTheUpdateScreenWithTheirPage) {
  struct Case {
    const char *required, *latest;
    std::optional<std::string> dismissed;
    const char* page;  // nullptr: no update
  } cases[] = {{"1.1", "1.1", std::nullopt, "update/forced.html"},
               {"0.1", "1.0.1", std::nullopt, "update/noforce.html"},
               {"0.1", "1.1", "1.1", nullptr},
               {"0.1", "1.1", "1.0.5", "update/noforce.html"},
               {"1.0", "1.0.0.0", std::nullopt, nullptr}};
  for (const auto& c : cases) {
    platform::Singletons::resetForTesting();
    AppSettings::setConfigUrlOverride(baseUrl() + "/config");
    if (c.dismissed) AppSettings::setOptionalUpgradeDismissedVersion(*c.dismissed);
    editConfig([&](Value& v) {
      v["applicationData"]["requiredVersion"] = c.required;
      v["applicationData"]["latestVersion"] = c.latest;
    });
    launch();
    SCOPED_TRACE(std::string(c.required) + " " + c.latest);
    if (c.page) {
      ASSERT_TRUE(runUntil([&] { return delegate_->updateVC() != nullptr; }, 5));
      EXPECT_NE(delegate_->updateVC()->url().find(c.page), std::string::npos) << delegate_->updateVC()->url();
      EXPECT_EQ(delegate_->updateVC()->url().rfind("http://127.0.0.1:", 0), 0u);
      EXPECT_FALSE(ServiceCallManager::instance()->isInitComplete());
    } else {
      ASSERT_TRUE(runUntil([&] { return mainViewShown(); }, 10));
      EXPECT_EQ(delegate_->updateVC(), nullptr);
    }
    advance(5);
  }
}

TEST_F(StartupModesTest, TheOptionalUpdatePageRecordsItsVersionItsLaterLinkGoesOnAndNowNeedsAGrownUp) {
  ASSERT_TRUE(web::Display::ensure()) << web::Display::reason();
  editConfig([](Value& v) { v["applicationData"]["latestVersion"] = "1.1"; });
  launch();
  ASSERT_TRUE(runUntil([&] { return delegate_->updateVC() != nullptr; }, 30));
  auto update = delegate_->updateVC();
  ASSERT_TRUE(runUntil([&] { return update->webView() && update->webView()->url().find("noforce") != std::string::npos &&
                                    !update->webView()->isLoading(); }, 60));
  // Showing the optional page is what dismisses this version.
  EXPECT_EQ(AppSettings::getOptionalUpgradeDismissedVersion(), "1.1");

  auto tap = [&](const std::string& id) {
    update->webView()->evaluateJavaScript("document.getElementById('" + id + "').click()", nullptr);
  };
  // "now" asks for a grown-up over the update screen, which stays and loads nothing; a pass opens the
  // brand's store page outside.
  const std::string store = platform::Bundle::mainBundle()->objectForInfoDictionaryKey("ItunesStoreLink").get<std::string>();
  EXPECT_EQ(store.rfind("http://127.0.0.1:", 0), 0u);
  tap("now");
  ASSERT_TRUE(runUntil([&] { return delegate_->parentExitViewController() != nullptr; }, 30));
  auto gate = delegate_->parentExitViewController();
  EXPECT_EQ(gate->url(), store);
  advance(1);
  EXPECT_EQ(update->presentedViewController(), gate);
  auto picker = gate->birthdayPicker();
  picker->selectRowInComponentAnimated(picker->selectedRowInComponent(ui::DatePicker::Year) - 20,
                                       ui::DatePicker::Year, true);
  gate->submitButtonPressed();
  advance(1);
  EXPECT_EQ(ui::Application::sharedApplication()->openedURLs(), std::vector<std::string>{store});
  EXPECT_EQ(delegate_->window()->rootViewController()->presentedViewController(), update);
  EXPECT_FALSE(update->presentedViewController());
  EXPECT_NE(update->webView()->url().find("noforce"), std::string::npos);

  // "later" closes the screen and the start-up goes on to the main view.
  EXPECT_FALSE(mainViewShown());
  tap("later");
  ASSERT_TRUE(runUntil([&] { return mainViewShown(); }, 60));
  EXPECT_EQ(delegate_->window()->rootViewController()->presentedViewController(), nullptr);
  EXPECT_TRUE(ServiceCallManager::instance()->isInitComplete());
}

TEST_F(StartupModesTest, TheUpdatePagesOwnScriptNeverRaisesTheGate) {
  ASSERT_TRUE(web::Display::ensure()) << web::Display::reason();
  // A forced update page that keeps clicking its own "now" link and a link to another site.
  std::ofstream(dataFolder() + "/web/update/restless.html") << R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Update</title></head><body>
<a id="now" href="update:now">Update now</a> <a id="away" href="https://www.example.org/help">Help</a>
<script>
var tries = 0;
setInterval(function() {
  tries++;
  document.getElementById(tries % 2 ? 'now' : 'away').click();
  document.title = 'tries ' + tries;
}, 50);
</script></body></html>)";
  editConfig([](Value& v) {
    v["applicationData"]["requiredVersion"] = "9.0";
    v["features"]["init"]["params"]["updatePage"]["forced"] = "{base}/web/update/restless.html";
  });
  std::vector<std::string> lines;
  platform::Log::setSink([&](const std::string& line) {
    if (line.find("UpdateViewController") != std::string::npos && line.find("refused") != std::string::npos)
      lines.push_back(line);
  });
  launch();
  bool tried = runUntil([&] {
    auto update = delegate_->updateVC();
    // The page counts its tries in its title; the loop may look only after several more.
    const std::string title = update && update->webView() ? update->webView()->title() : std::string();
    int tries = title.rfind("tries ", 0) == 0 ? std::atoi(title.c_str() + 6) : 0;
    return tries >= 8 || delegate_->parentExitViewController() != nullptr;
  }, 60);
  platform::Log::setSink({});
  ASSERT_TRUE(tried);
  advance(1);
  auto update = delegate_->updateVC();
  EXPECT_EQ(delegate_->parentExitViewController(), nullptr);
  EXPECT_EQ(update->presentedViewController(), nullptr);
  EXPECT_EQ(lines.size(), 1u) << "refused, and said once";

  // The viewer's tap on "now" still asks for a grown-up before the store page.
  update->webView()->evaluateJavaScript("document.getElementById('now').click()", nullptr);
  ASSERT_TRUE(runUntil([&] { return delegate_->parentExitViewController() != nullptr; }, 30));
  advance(1);
  EXPECT_EQ(update->presentedViewController(), delegate_->parentExitViewController());
}

TEST_F(StartupModesTest, AnUpdatePageThatCannotLoadOffersToRetry) {
  ASSERT_TRUE(web::Display::ensure()) << web::Display::reason();
  editConfig([](Value& v) {
    v["applicationData"]["requiredVersion"] = "9.0";
    v["features"]["init"]["params"]["updatePage"]["forced"] = "http://127.0.0.1:47999/update/forced.html";
  });
  launch();
  ASSERT_TRUE(runUntil([] { return UniversalAlert::visibleAlert() != nullptr; }, 60));
  auto alert = UniversalAlert::visibleAlert();
  EXPECT_EQ(alert->alertTitle(), "Error Message");
  ASSERT_EQ(alert->actions().size(), 1u);
  EXPECT_EQ(alert->actions()[0]->title(), "Retry");

  // Retry loads the page again: it fails again and the alert comes back.
  alert->tapAction(alert->actions()[0]);
  advance(1);
  ASSERT_TRUE(runUntil([&] { return UniversalAlert::visibleAlert() && UniversalAlert::visibleAlert() != alert; }, 60));
}

TEST_F(StartupModesTest, AMenuWithNoItemOnShowsTheStartUpErrorScreen) {
  Value menu = readJson("004/phone/module/menu.json");
  for (auto& item : menu["menu"]["item"]) item["status"] = "off";
  writeJson("004/phone/module/menu.json", menu);
  launch();
  ASSERT_TRUE(runUntil([&] { return delegate_->loadingErrorViewController() != nullptr; }, 10));
  EXPECT_EQ(delegate_->loadingErrorViewController()->errorMessage(), "Error Retrieving Data");
  EXPECT_FALSE(ServiceCallManager::instance()->isInitComplete());
  EXPECT_EQ(delegate_->mainContainerViewController(), nullptr);
}

TEST_F(StartupModesTest, EveryMenuModuleOfTheLayoutIsFetchedAndEachReplyReplacesTheMenu) {
  writeJson("common/layout/12.json",
            Value{{"type", "12"},
                  {"modules", {{{"type", "tilegroup"}, {"id", "featured-new"}}, {{"type", "menu"}, {"id", "menu"}},
                               {{"type", "menu"}, {"id", "menu2"}}}}});
  Value second = readJson("004/phone/module/menu.json");
  second["menu"]["item"] = Value::array({second["menu"]["item"][0]});
  writeJson("004/phone/module/menu2.json", second);
  launch();
  ASSERT_TRUE(runUntil([&] { return mainViewShown() && delegate_->mainContainerViewController()->loadCompletedCount() == 2; }, 10));
  auto p = paths();
  EXPECT_EQ(std::count(p.begin(), p.end(), "/module/menu"), 1);
  EXPECT_EQ(std::count(p.begin(), p.end(), "/module/menu2"), 1);
  EXPECT_EQ(std::count(p.begin(), p.end(), "/module/featured-new"), 0) << "only menu modules";
  size_t n = ServiceCallManager::instance()->menuModels().size();
  EXPECT_TRUE(n == 1 || n == 7) << "the last reply wins";
}

TEST_F(StartupModesTest, AMenuModuleWithoutIdAsksForModuleMinusOneAndEndsOnTheErrorScreen) {
  writeJson("common/layout/12.json", Value{{"type", "12"}, {"modules", {{{"type", "menu"}}}}});
  launch();
  // During the first start an alert would leave the start waiting: the start-up error screen comes up.
  ASSERT_TRUE(runUntil([&] { return delegate_->loadingErrorViewController() != nullptr; }, 10));
  ASSERT_TRUE(runUntil([&] {
    auto p = paths();
    return std::count(p.begin(), p.end(), "/module/-1") == 1;
  }, 10));
  runUntil([] { return UniversalAlert::isAlertVisible(); }, 0.3);
  EXPECT_FALSE(UniversalAlert::isAlertVisible());
  EXPECT_FALSE(mainViewShown());
}

TEST_F(StartupModesTest, ALayoutWithoutModulesEndsOnTheStartUpErrorScreen) {
  writeJson("common/layout/12.json", Value{{"type", "12"}, {"modules", Value::array()}});
  launch();
  ASSERT_TRUE(runUntil([&] { return delegate_->loadingErrorViewController() != nullptr; }, 10));
  runUntil([] { return UniversalAlert::isAlertVisible(); }, 0.3);
  EXPECT_FALSE(UniversalAlert::isAlertVisible());
  EXPECT_FALSE(mainViewShown());
}

// The home screen is the first tab: its page ends start-up. A home layout that fails, or that names no module
// the home screen shows, must end the splash on the start-up error screen, and the next return starts again.
TEST_F(StartupModesTest, AHomeLayoutThatFailsOrShowsNothingEndsStartUpOnTheErrorScreen) {
  struct Case {
    const char* name;
    backend::Fault fault;
    const char* message;
  };
  backend::Fault failed{backend::Fault::Status, 500};
  backend::Fault nothingToShow{backend::Fault::Body};
  nothingToShow.body = R"({"type":"featured","modules":[{"type":"schedule","id":"live-schedule"}]})";
  for (const Case& c : {Case{"failed", failed, "We could not load this right now. Please try again later."},
                        Case{"no usable module", nothingToShow, "Error Retrieving Data"}}) {
    SCOPED_TRACE(c.name);
    platform::Singletons::resetForTesting();
    AppSettings::setConfigUrlOverride(baseUrl() + "/config?cv=%VERSION%");
    services().clearFaults();
    services().clearRequests();
    backend::Fault home = c.fault;
    home.after = 1;  // the start-up road's own layout comes first
    services().setFault("/layout", home);
    launch();
    ASSERT_TRUE(runUntil([&] { return delegate_->loadingErrorViewController() != nullptr; }, 15));
    EXPECT_EQ(delegate_->loadingErrorViewController()->errorMessage(), c.message);
    EXPECT_EQ(delegate_->mainContainerViewController(), nullptr) << "the splash went with its container";
    EXPECT_EQ(delegate_->window()->rootViewController(), delegate_->loadingErrorViewController());
    EXPECT_EQ(requestsTo("/layout").size(), 2u);

    // The next return to the application starts again, and with a home page this time the splash ends.
    services().clearFaults();
    auto app = ui::Application::sharedApplication();
    app->enterBackground();
    app->enterForeground();
    app->becomeActive();
    ASSERT_TRUE(runUntil([&] {
      auto mc = delegate_->mainContainerViewController();
      return mc && mc->isInitialLoadComplete();
    }, 15));
    EXPECT_EQ(delegate_->loadingErrorViewController(), nullptr);
    EXPECT_FALSE(delegate_->isStartingUp());
    advance(5);
  }
}

TEST_F(StartupModesTest, ATokenReplyWithoutATokenRecordsAnEventAndStoresNothing) {
  services().setFault("/token", {backend::Fault::Status, 200});
  launch();
  auto monitoring = clients::Monitoring::shared();
  ASSERT_TRUE(runUntil([&] {
    for (const auto& e : monitoring->recordedEvents()) {
      if (e.attributes.value("errorCode", "") == "ERR-1057") return true;
    }
    return false;
  }, 10));
  EXPECT_FALSE(AppSettings::cachedJWTToken().has_value());
  for (const auto& e : monitoring->recordedEvents()) {
    EXPECT_EQ(e.attributes.value("errorMessage", "").find("kvun"), std::string::npos) << "no identity in events";
  }
}

}  // namespace
