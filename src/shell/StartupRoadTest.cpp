// The whole start-up road over real HTTP against the in-process back end: configuration, geolocation,
// channels, providers, layout and menu module, then the main view; faults on each route; resume.
#include "browse/BrowseNotifications.h"
#include "config/AppSettings.h"
#include "config/BaseDataModel.h"
#include "config/GeoLocationManager.h"
#include "config/ServiceCallManager.h"
#include "platform/clients/Monitoring.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/AudioSession.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Application.h"
#include "platform/ui/DesktopWindow.h"
#include "playback/VideoManager.h"
#include "shell/AppDelegate.h"
#include "shell/TabBarController.h"
#include "shell/UniversalAlert.h"
#include "shell/AppLaunchTest.h"

#include <filesystem>
#include <fstream>

namespace {

// How long to wait for what must happen: a bound against hangs, not a speed requirement (a machine
// busy with other test processes takes seconds for what takes milliseconds alone).
constexpr double kPatience = 30;

class StartupRoadTest : public AppLaunchTest {
 protected:
  // Taps the alert's first button (its cancel button) and lets the alert leave the screen.
  void tapFirstButton(const std::shared_ptr<ui::AlertController>& alert) {
    ASSERT_NE(alert, nullptr);
    ASSERT_FALSE(alert->actions().empty());
    alert->tapAction(alert->actions().front());
    advance(1);
    EXPECT_EQ(alert->presentingViewController(), nullptr);
  }

  // The paths asked for, without the token and monitoring side requests.
  std::vector<std::string> roadPaths() {
    std::vector<std::string> out;
    for (const auto& r : services().requests()) {
      // The sign-in service is asked beside the road (requestor set-up, then the sign-in check).
      if (r.path == "/token" || r.path.rfind("/monitoring", 0) == 0 || r.path.rfind("/signin/", 0) == 0) continue;
      // The home screen's slides ask for their sponsors and its pictures load, whenever they are shown.
      if (r.path == "/ads" || r.path.rfind("/media/", 0) == 0) continue;
      // Analytics hits go to the tracking server beside the road.
      if (r.path.rfind("/analytics/", 0) == 0) continue;
      // The home screen's own page (its layout, modules and profile list) loads once the tab bar shows.
      auto type = r.query.find("type"), layoutType = r.query.find("layouttype");
      if ((type != r.query.end() && type->second == "featured") ||
          (layoutType != r.query.end() && layoutType->second == "featured") || r.path == "/profile/history")
        continue;
      out.push_back(r.path);
    }
    return out;
  }

};

TEST_F(StartupRoadTest, DamagedProgressArchiveInTheSettingsStoreDoesNotStopTheStart) {
  platform::UserDefaults::standardUserDefaults()->setDataForKey({0xde, 0xad, 0xbe, 0xef}, "VideoDataDictionary");
  platform::UserDefaults::standardUserDefaults()->synchronize();
  launch();
  ASSERT_TRUE(runUntil([&] { return mainViewShown(); }, kPatience));
  EXPECT_EQ(AppSettings::getProgressForVideo("v-1"), 0);
}

TEST_F(StartupRoadTest, FirstStartRunsTheRoadInOrderAndShowsTheMenuItemsThatAreOn) {
  launch();
  ASSERT_TRUE(runUntil([&] { return mainViewShown(); }, kPatience));
  EXPECT_EQ(roadPaths(), (std::vector<std::string>{"/config", "/geo", "/channels", "/distributors", "/layout",
                                                   "/module/menu"}));
  auto requests = services().requests();
  const auto& config = requests.front();
  EXPECT_EQ(config.query.find("brand")->second, "3");
  EXPECT_EQ(config.query.find("device")->second, "003_2");
  EXPECT_EQ(config.query.find("cv")->second, "1.0");

  auto manager = ServiceCallManager::instance();
  EXPECT_TRUE(manager->isInitComplete());
  ASSERT_EQ(manager->menuModels().size(), 7u);  // the phone menu has seven items "on" and two "off"
  EXPECT_EQ(manager->menuModels().front()->title, "Featured");
  EXPECT_EQ(manager->menuModels().front()->type, "featured");
  for (const auto& m : manager->menuModels()) EXPECT_EQ(m->metaData.value("status", ""), "on");
  EXPECT_EQ(delegate_->mainContainerViewController()->loadCompletedCount(), 1);
  EXPECT_EQ(delegate_->loadingErrorViewController(), nullptr);
  EXPECT_EQ(media::AudioSession::sharedInstance()->category(), media::AVAudioSessionCategoryPlayback);
  EXPECT_TRUE(GeoLocationManager::instance()->geoLocationAuthorized());
  EXPECT_TRUE(AppSettings::getGeoLocationData().has_value());
  EXPECT_EQ(VideoManager::instance()->distributors().size(), 20u);  // the back end lists twenty providers
  // The anonymous token arrived and was kept with its cookie.
  ASSERT_TRUE(runUntil([] { return AppSettings::cachedJWTToken().has_value(); }, kPatience));
  EXPECT_TRUE(AppSettings::cachedKVUN().has_value());
}

// The event names the failing request's address without its query (what was asked for, and by whom).
TEST_F(StartupRoadTest, AStartUpFailureReachesTheMonitoringServiceAsAnErrorEvent) {
  for (const char* route : {"/geo", "/layout"}) {
    SCOPED_TRACE(route);
    platform::Singletons::resetForTesting();
    AppSettings::setConfigUrlOverride(baseUrl() + "/config?cv=%VERSION%");
    services().clearFaults();
    services().clearRequests();
    clients::HttpMonitoring::setDefaultEndpoint(baseUrl() + "/monitoring/events");
    services().setFault(route, {backend::Fault::Status, 500});
    launch();
    auto posted = [&]() -> std::optional<backend::RequestRecord> {
      for (const auto& r : services().requests()) {
        if (r.path == "/monitoring/events") return r;
      }
      return std::nullopt;
    };
    bool arrived = runUntil([&] { return posted().has_value(); }, kPatience);
    clients::HttpMonitoring::setDefaultEndpoint(std::nullopt);
    ASSERT_TRUE(arrived);
    auto body = platform::Value::parse(posted()->body);
    EXPECT_EQ(body["token"], "zelvor-zev-monitoring");
    EXPECT_EQ(body["event"], "errorEvent");
    EXPECT_EQ(body["attributes"]["errorCode"], "ERR-404");
    std::string message = body["attributes"]["errorMessage"];
    EXPECT_NE(message.find("url=" + baseUrl() + route + "|HTTPStatusCode=500"), std::string::npos) << message;
    EXPECT_EQ(message.find('?'), std::string::npos) << message;
    EXPECT_NE(delegate_->loadingErrorViewController(), nullptr);
    advance(5);
  }
}

// The desktop window minimised (or hidden) and shown again is a trip to the background and back, told once
// however many times the window says so: the configuration is read again, and a start that ended on the
// start-up error screen (which has no button) starts again.
TEST_F(StartupRoadTest, TheDesktopWindowHiddenAndShownAgainIsATripToTheBackground) {
  services().setFault("/layout", {backend::Fault::Status, 500});
  launch();
  ASSERT_TRUE(runUntil([&] { return delegate_->loadingErrorViewController() != nullptr; }, kPatience));
  services().clearFaults();
  std::vector<std::string> told;
  std::vector<platform::ObserverToken> tokens;
  for (const char* name : {kAppDidEnterBackground, kAppWillEnterForeground, kAppDidBecomeActive})
    tokens.push_back(platform::NotificationCenter::defaultCenter()->addObserverForName(
        name, nullptr, [&told](const platform::Notification& n) { told.push_back(n.name); }));
  auto app = ui::Application::sharedApplication();
  for (int trip = 0; trip < 2; ++trip) {
    SCOPED_TRACE(trip);
    told.clear();
    const size_t configs = requestsTo("/config").size();
    ui::DesktopWindow::applyHidden(*app, true);
    ui::DesktopWindow::applyHidden(*app, true);
    EXPECT_EQ(app->applicationState(), ui::ApplicationState::Background);
    ui::DesktopWindow::applyHidden(*app, false);
    ui::DesktopWindow::applyHidden(*app, false);
    EXPECT_EQ(app->applicationState(), ui::ApplicationState::Active);
    EXPECT_EQ(told, (std::vector<std::string>{kAppDidEnterBackground, kAppWillEnterForeground, kAppDidBecomeActive}));
    ASSERT_TRUE(runUntil([&] { return mainViewShown() && requestsTo("/config").size() == configs + 1; }, kPatience));
    EXPECT_EQ(delegate_->loadingErrorViewController(), nullptr);
  }
  for (auto t : tokens) platform::NotificationCenter::defaultCenter()->removeObserver(t);
}

TEST_F(StartupRoadTest, ReturnFromTheBackgroundFetchesTheConfigurationAgainAndOnlyRechecksSignIn) {
  // Single sign-on access was settled before (here: the platform has none, stored as denied); until it is,
  // a resume has nothing to recheck.
  AppSettings::setVideoSubscriberAccessStatus(2);
  launch();
  ASSERT_TRUE(runUntil([&] { return mainViewShown(); }, kPatience));
  ASSERT_TRUE(runUntil([] { return AppSettings::cachedJWTToken().has_value(); }, kPatience));
  auto client = VideoManager::instance()->adobePassController()->client();
  long checks = client->checkAuthenticationCount();
  long setups = client->setRequestorCount();
  services().clearRequests();

  auto app = ui::Application::sharedApplication();
  app->enterBackground();
  app->enterForeground();
  app->becomeActive();
  // The start's own sign-in check may still be on its way when the count is read, so the resume is known by
  // both of its steps: the configuration asked for again and a sign-in check after it.
  ASSERT_TRUE(runUntil([&] { return client->checkAuthenticationCount() > checks && !roadPaths().empty(); },
                       kPatience));

  EXPECT_EQ(roadPaths(), std::vector<std::string>{"/config"});
  EXPECT_EQ(client->setRequestorCount(), setups);
  EXPECT_EQ(delegate_->mainContainerViewController()->loadCompletedCount(), 1);
  EXPECT_TRUE(ServiceCallManager::instance()->configRequestOnResume());
}

struct RouteFault {
  const char* route;
  backend::Fault fault;
  const char* name;
};

std::string faultName(const ::testing::TestParamInfo<RouteFault>& info) { return info.param.name; }

class StartupFaultTest : public StartupRoadTest, public ::testing::WithParamInterface<RouteFault> {};

TEST_P(StartupFaultTest, AFaultDuringStartUpShowsTheStartUpErrorScreenAndStoresNothing) {
  services().setFault(GetParam().route, GetParam().fault);
  launch();
  ASSERT_TRUE(runUntil([&] { return delegate_->loadingErrorViewController() != nullptr; }, kPatience))
      << "no start-up error screen";
  // Let whatever is still in flight finish; nothing may go on to the main view.
  runUntil([&] { return mainViewShown(); }, 0.5);
  EXPECT_FALSE(mainViewShown());
  auto manager = ServiceCallManager::instance();
  EXPECT_FALSE(manager->isInitComplete());
  EXPECT_TRUE(manager->menuModels().empty());
  std::string route = GetParam().route;
  if (route == "/config" || route == "/geo") {
    EXPECT_FALSE(AppSettings::getGeoLocationData().has_value());
  }
  if (std::string(GetParam().route) == "/distributors") {
    EXPECT_TRUE(VideoManager::instance()->distributors().empty());
  }
}

std::vector<RouteFault> allFaults() {
  std::vector<RouteFault> out;
  static const std::vector<std::pair<const char*, const char*>> routes = {
      {"/config", "Config"}, {"/geo", "Geo"},       {"/channels", "Channels"}, {"/distributors", "Distributors"},
      {"/layout", "Layout"}, {"/module", "Module"}};
  static std::vector<std::string> names;
  names.reserve(routes.size() * 4);
  for (const auto& [route, label] : routes) {
    std::pair<backend::Fault, const char*> faults[] = {{{backend::Fault::Status, 500}, "Status500"},
                                                       {{backend::Fault::Empty}, "Empty"},
                                                       {{backend::Fault::Malformed}, "Malformed"},
                                                       {{backend::Fault::Drop}, "Drop"}};
    for (const auto& [fault, kind] : faults) {
      names.push_back(std::string(label) + kind);
      out.push_back({route, fault, names.back().c_str()});
    }
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(Routes, StartupFaultTest, ::testing::ValuesIn(allFaults()), faultName);

TEST_F(StartupRoadTest, AfterStartUpEachModelShowsOneAlertAtATimeAndRecordsOneEvent) {
  launch();
  ASSERT_TRUE(runUntil([&] { return mainViewShown(); }, kPatience));
  delegate_->setStartingUp(false);
  auto monitoring = clients::Monitoring::shared();
  size_t eventsBefore = monitoring->recordedEvents().size();
  auto geoRequests = [&] {
    auto all = services().requests();
    return std::count_if(all.begin(), all.end(), [](const auto& r) { return r.path == "/geo"; });
  };
  auto geoBefore = geoRequests();
  services().setFault("/geo", {backend::Fault::Status, 500});
  auto geo = GeoLocationManager::instance();
  geo->makeGeoRequest();
  geo->makeGeoRequest();
  ASSERT_TRUE(runUntil([&] { return geoRequests() == geoBefore + 2 && UniversalAlert::isAlertVisible(); }, kPatience));
  runUntil([&] { return monitoring->recordedEvents().size() > eventsBefore + 1; }, 0.5);
  EXPECT_EQ(monitoring->recordedEvents().size(), eventsBefore + 1) << "the second failure must not record an event";
  EXPECT_EQ(monitoring->recordedEvents().back().attributes.value("errorCode", ""), "ERR-404");
  EXPECT_EQ(delegate_->loadingErrorViewController(), nullptr) << "after start-up a failure is an alert";
  EXPECT_TRUE(geo->geoModel()->isShowingAlert());

  // Its button frees the model: the next failure shows an alert again.
  tapFirstButton(UniversalAlert::visibleAlert());
  EXPECT_FALSE(geo->geoModel()->isShowingAlert());
  geo->makeGeoRequest();
  ASSERT_TRUE(runUntil([&] { return UniversalAlert::isAlertVisible(); }, kPatience));
  EXPECT_EQ(monitoring->recordedEvents().size(), eventsBefore + 2);
}

// After start-up, a failing route gives one alert and one event per model, however often it fails,
// and changes nothing that was stored.
TEST_F(StartupRoadTest, AfterStartUpEveryRouteFailsIntoOneAlertPerModel) {
  // The home screen's own module requests must have ended before a route is faulted: one of them failing
  // would be another model's event.
  bool homeLoaded = false;
  auto center = platform::NotificationCenter::defaultCenter();
  auto token = center->addObserverForName(kInitialLoadComplete, nullptr, [&](const platform::Notification&) { homeLoaded = true; });
  launch();
  ASSERT_TRUE(runUntil([&] { return mainViewShown() && homeLoaded; }, kPatience));
  center->removeObserver(token);
  delegate_->setStartingUp(false);
  auto manager = ServiceCallManager::instance();
  auto video = VideoManager::instance();
  struct Route {
    const char* path;
    std::function<void()> request;
  } routes[] = {
      {"/geo", [] { GeoLocationManager::instance()->makeGeoRequest(); }},
      {"/channels", [&] { video->requestChannelsData(); }},
      {"/module", [&] { manager->moduleDataModel()->getDataWithUrl(RequestId::kMenuModule, manager->getModuleForIdURL("menu")); }},
  };
  auto monitoring = clients::Monitoring::shared();
  auto geoBefore = AppSettings::getGeoLocationData();
  size_t menuBefore = manager->menuModels().size();
  for (const auto& kind : {backend::Fault{backend::Fault::Status, 500}, backend::Fault{backend::Fault::Malformed},
                           backend::Fault{backend::Fault::Drop}}) {
    for (const auto& route : routes) {
      SCOPED_TRACE(route.path);
      services().clearFaults();
      services().setFault(route.path, kind);
      size_t events = monitoring->recordedEvents().size();
      route.request();
      route.request();
      ASSERT_TRUE(runUntil([&] { return monitoring->recordedEvents().size() > events && UniversalAlert::isAlertVisible(); }, kPatience));
      runUntil([&] { return monitoring->recordedEvents().size() > events + 1; }, 0.3);
      EXPECT_EQ(monitoring->recordedEvents().size(), events + 1);
      tapFirstButton(UniversalAlert::visibleAlert());
    }
  }
  EXPECT_EQ(AppSettings::getGeoLocationData(), geoBefore);
  EXPECT_EQ(manager->menuModels().size(), menuBefore);
  EXPECT_EQ(delegate_->loadingErrorViewController(), nullptr);
  EXPECT_EQ(delegate_->mainContainerViewController()->loadCompletedCount(), 1);
}

TEST_F(StartupRoadTest, AModelWhoseAlertWasRefusedReportsAgainLater) {
  launch();
  ASSERT_TRUE(runUntil([&] { return mainViewShown(); }, kPatience));
  delegate_->setStartingUp(false);
  auto other = UniversalAlert::showAlertWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
      "Other", "already up", "OK", std::nullopt, {}, nullptr);
  ASSERT_NE(other, nullptr);
  services().setFault("/geo", {backend::Fault::Status, 500});
  auto geo = GeoLocationManager::instance();
  auto monitoring = clients::Monitoring::shared();
  size_t eventsBefore = monitoring->recordedEvents().size();
  geo->makeGeoRequest();
  ASSERT_TRUE(runUntil([&] { return monitoring->recordedEvents().size() > eventsBefore; }, kPatience));
  EXPECT_FALSE(geo->geoModel()->isShowingAlert()) << "a refused alert must not block the model";
  tapFirstButton(other->alert());
  geo->makeGeoRequest();
  ASSERT_TRUE(runUntil([&] { return UniversalAlert::isAlertVisible(); }, kPatience));
  EXPECT_EQ(UniversalAlert::visibleAlert()->alertTitle(), "Error Retrieving Data");
}

// The work for once the first screen is up (the program starts the web engine's warm-up there): a start that
// ends on the error screen never runs it; the start that reaches the main view runs it once, in a turn after
// the one that showed the main view, whose layout pass has then laid out the tab bar.
TEST_F(StartupRoadTest, WorkForAfterTheFirstScreenWaitsForTheMainViewsFirstLayoutAndRunsOnce) {
  services().setFault("/geo", {backend::Fault::Status, 500});
  int runs = 0;
  bool mainViewWhenRun = false;
  double tabBarWidthWhenRun = 0;
  delegate_ = std::make_shared<AppDelegate>();
  delegate_->setAfterFirstScreen([&] {
    ++runs;
    mainViewWhenRun = mainViewShown();
    auto mc = delegate_->mainContainerViewController();
    if (auto tabs = mc ? mc->tabBarViewController() : nullptr) tabBarWidthWhenRun = tabs->view()->frame().size.width;
  });
  auto app = ui::Application::sharedApplication();
  app->setDelegate(delegate_);
  app->launchWithOptions();
  settleNetwork();
  ASSERT_TRUE(runUntil([&] { return delegate_->loadingErrorViewController() != nullptr; }, kPatience));
  advance(1);
  EXPECT_EQ(runs, 0);

  services().clearFaults();
  app->enterBackground();
  app->enterForeground();
  app->becomeActive();
  ASSERT_TRUE(runUntil([&] { return mainViewShown(); }, kPatience));
  EXPECT_EQ(runs, 0);  // not in the turn that showed the main view
  ASSERT_TRUE(runUntil([&] { return runs > 0; }, kPatience));
  EXPECT_TRUE(mainViewWhenRun);
  EXPECT_GT(tabBarWidthWhenRun, 0);
  advance(2);
  runUntil([] { return false; }, 0.2);
  EXPECT_EQ(runs, 1);
}

// A start that ended on the error screen before the sign-in service answered its requestor set-up, and the
// viewer back in the application while that set-up is still unanswered: the new start goes on (the answer
// in flight serves it) instead of waiting for ever for a set-up it did not begin.
TEST_F(StartupRoadTest, AReturnWhileTheRequestorSetUpIsUnansweredStillReachesTheMainView) {
  services().setFault("/geo", {backend::Fault::Status, 500});
  services().setFault("/signin/requestor", {backend::Fault::Delay, 0, 2});
  launch();
  ASSERT_TRUE(runUntil([&] { return delegate_->loadingErrorViewController() != nullptr; }, kPatience));
  auto controller = VideoManager::instance()->adobePassController();
  ASSERT_TRUE(controller->isRequestorPending());
  services().setFault("/geo", {backend::Fault::None});
  auto app = ui::Application::sharedApplication();
  app->enterBackground();
  app->enterForeground();
  app->becomeActive();
  ASSERT_TRUE(runUntil([&] { return mainViewShown(); }, kPatience));
  ASSERT_TRUE(runUntil([&] { return !controller->isRequestorPending(); }, kPatience));
  EXPECT_TRUE(controller->didSetRequestor()) << "the set-up in flight answers for the new start too";
}

TEST_F(StartupRoadTest, ParsingErrorScreenStartsUpAgainOnTheNextReturnToTheForeground) {
  services().setFault("/config", {backend::Fault::Malformed});
  launch();
  ASSERT_TRUE(runUntil([&] { return delegate_->loadingErrorViewController() != nullptr; }, kPatience));
  services().clearFaults();
  auto app = ui::Application::sharedApplication();
  app->enterBackground();
  app->enterForeground();
  app->becomeActive();
  ASSERT_TRUE(runUntil([&] { return mainViewShown(); }, kPatience));
  EXPECT_EQ(delegate_->loadingErrorViewController(), nullptr);
  // One observer, however often the start sequence ran: a later parse failure presents one screen.
  int shown = 0;
  auto token = platform::NotificationCenter::defaultCenter()->addObserverForName(
      kParsingErrorDisplayed, nullptr, [&](const platform::Notification&) { ++shown; });
  platform::NotificationCenter::defaultCenter()->post("sServiceParsingError");
  platform::NotificationCenter::defaultCenter()->removeObserver(token);
  EXPECT_EQ(shown, 1);
}

}  // namespace
