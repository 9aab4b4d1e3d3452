// The sign-in controller's single sign-on road against the in-process back end: the access check of the
// account the deployment names, the platform's picker page in its web view, a provider signed in there, the
// "Other Providers" list with its login page, the congratulations clip, and the sign-out in the device's
// settings that the application learns of when it comes back.

#include "config/AppSettings.h"
#include "config/ServiceCallManager.h"
#include "platform/clients/ProviderPickerViewController.h"
#include "platform/clients/RMQConfiguration.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/VirtualMedia.h"
#include "platform/ui/Window.h"
#include "platform/web/WebDisplay.h"
#include "playback/VideoManager.h"
#include "shell/UniversalAlert.h"
#include "signin/AdobePassController.h"
#include "signin/AdobePassWebViewController.h"
#include "signin/CongratsPlayerManager.h"
#include "signin/DistributorDataModel.h"
#include "signin/SSOTier2ViewController.h"
#include "signin/SignInNotifications.h"
#include "testing/BackendFixture.h"

#include <httplib.h>

#include <cstdlib>

namespace {

using clients::ProviderPickerViewController;
using clients::SubscriberAccountManager;

class SingleSignOnRoadTest : public BackendTest {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(web::Display::ensure()) << web::Display::reason(); }

  void SetUp() override {
    BackendTest::SetUp();
    ServiceCallManager::instance()->setConfig(clients::RMQConfiguration::fromDocument(servedConfiguration()));
    ServiceCallManager::instance()->setAuthParams();
    media::VirtualMediaDescription clip;
    clip.duration = 3;
    CongratsPlayerController::setClipUrlForTesting(media::VirtualMedia::shared()->registerMedia("congrats", clip));
    for (const char* name : {kAdobePassAuthenticated, kAdobePassLoggedOut}) {
      tokens_.push_back(platform::NotificationCenter::defaultCenter()->addObserverForName(
          name, nullptr, [this](const platform::Notification& n) { posted_.push_back(n.name); }));
    }
    window_ = ui::Window::initWithFrame({0, 0, 375, 667});
    window_->setRootViewController(root_);
    window_->makeKeyAndVisible();
  }
  void TearDown() override {
    if (auto alert = UniversalAlert::visibleAlert()) alert->tapAction(alert->actions()[0]);
    for (auto t : tokens_) platform::NotificationCenter::defaultCenter()->removeObserver(t);
    CongratsPlayerController::setClipUrlForTesting(std::nullopt);
    SubscriberAccountManager::setServiceAddress(std::nullopt);
    window_->setRootViewController(nullptr);
    window_.reset();
    BackendTest::TearDown();
  }

  std::string account(const std::string& name) { return baseUrl() + "/sso/accounts/" + name; }

  // A controller of the device whose single sign-on is the named account (empty: none), with the facade's
  // provider list in.
  std::shared_ptr<AdobePassController> controllerFor(const std::string& accountName) {
    SubscriberAccountManager::setServiceAddress(accountName.empty() ? "" : account(accountName));
    auto c = AdobePassController::init();
    VideoManager::instance()->setAdobePassController(c);
    c->setCongratsDelegate(finished_);
    auto video = VideoManager::instance();
    video->requestChannelsData();
    EXPECT_TRUE(runUntil([&] { return !video->distributors().empty(); }));
    return c;
  }
  // Starts the flow as the tab bar does; true when the classic road (the caller's picker) was taken.
  bool startFlow(AdobePassController& c) {
    bool classic = false;
    c.presentAuthenticationFlowFromOriginClassicFlowHandler(std::string("nav"), [&classic] { classic = true; });
    runUntil([&] { return classic || presented<ProviderPickerViewController>(); }, 10);
    return classic;
  }
  template <class T>
  std::shared_ptr<T> presented() const {
    std::shared_ptr<ui::ViewController> top = root_;
    while (top && top->presentedViewController()) top = top->presentedViewController();
    return std::dynamic_pointer_cast<T>(top);
  }
  // Runs the script in the page once it has loaded, again until it answers true. The answers are kept in
  // shared state: a late answer may come after this has returned.
  bool inPage(const std::shared_ptr<web::WebView>& web, const std::string& script) {
    struct State {
      bool asking = false, done = false;
    };
    auto state = std::make_shared<State>();
    return runUntil(
        [&] {
          if (!state->asking && !state->done && !web->isLoading()) {
            state->asking = true;
            web->evaluateJavaScript(script, [state](std::optional<platform::Value> r, std::optional<platform::Error>) {
              state->asking = false;
              if (r && r->is_boolean() && r->get<bool>()) state->done = true;
            });
          }
          return state->done;
        },
        15);
  }
  bool tapInPicker(const std::string& elementId) {
    auto picker = presented<ProviderPickerViewController>();
    if (!picker || !picker->webView()) return false;
    return inPage(picker->webView(),
                  "var e=document.getElementById('" + elementId + "'); if(e){e.click(); true} else false");
  }
  // Lets the presentations and the clip run on the run loop's clock until the condition holds.
  bool settle(const std::function<bool()>& done, double seconds = 10) {
    return runUntil([&] {
      advance(0.1);
      return done();
    }, seconds);
  }
  size_t count(const std::string& name) const { return std::count(posted_.begin(), posted_.end(), name); }

  struct Finished : CongratsPlayerManagerDelegate {
    int calls = 0;
    void didFinishPlayingCongratsVideo() override { ++calls; }
  };
  std::shared_ptr<Finished> finished_ = std::make_shared<Finished>();
  std::shared_ptr<ui::ViewController> root_ = std::make_shared<ui::ViewController>();
  std::shared_ptr<ui::Window> window_;
  std::vector<platform::ObserverToken> tokens_;
  std::vector<std::string> posted_;
};

TEST_F(SingleSignOnRoadTest, OnlyAGrantedAccountLeadsToThePlatformsPicker) {
  struct Case {
    const char* account;
    bool classic;
    long stored;
  };
  for (const Case& c : {Case{"", true, clients::kSubscriberAccessDenied}, Case{"denied", true, clients::kSubscriberAccessDenied},
                        Case{"granted", false, clients::kSubscriberAccessGranted}}) {
    SCOPED_TRACE(std::string("account: ") + c.account);
    AppSettings::setVideoSubscriberAccessStatus(clients::kSubscriberAccessNotDetermined);
    auto controller = controllerFor(c.account);
    EXPECT_EQ(startFlow(*controller), c.classic);
    EXPECT_EQ(AppSettings::getVideoSubscriberAccessStatus(), c.stored);
    EXPECT_EQ(presented<ProviderPickerViewController>() != nullptr, !c.classic);
    EXPECT_EQ(controller->didPresentAppleSSO(), !c.classic);
  }
}

TEST_F(SingleSignOnRoadTest, AProviderOfThePickerSignsInAndTheClipPlays) {
  auto c = controllerFor("granted");
  ASSERT_FALSE(startFlow(*c));
  auto picker = presented<ProviderPickerViewController>();
  ASSERT_TRUE(picker);
  // The picker offers only providers of the facade's list.
  for (const auto& id : c->qirtProvidersIDs()) EXPECT_NE(picker->url().find(id), std::string::npos);

  ASSERT_TRUE(tapInPicker("provider-NorthCable"));
  ASSERT_TRUE(settle([] { return ServiceCallManager::instance()->isUserAuthenticated(); }, 20));
  EXPECT_TRUE(c->isUsingAppleSSO());
  EXPECT_EQ(VideoManager::instance()->currentSelectedProvider(), "NorthCable");
  EXPECT_EQ(count(kAdobePassAuthenticated), 1u);
  EXPECT_FALSE(c->didPresentAppleSSO());
  EXPECT_TRUE(picker->hasFinished());
  EXPECT_FALSE(picker->presentingViewController()) << "the picker has gone";

  // The congratulations clip plays; its end tells the caller the sign-in has finished.
  ASSERT_TRUE(c->congratsPlayerManager()->congratsPlayerController());
  EXPECT_EQ(finished_->calls, 0);
  ASSERT_TRUE(settle([&] { return finished_->calls == 1; }));
  EXPECT_FALSE(c->congratsPlayerManager()->congratsPlayerController());
}

// A provider chosen in the picker whose sign-in cannot go on (the account service's answer unreadable or
// refused, the assertion refused or answered unreadably): the picker goes, and the viewer is told so over the
// screen that started the flow; no clip, no sign-in.
TEST_F(SingleSignOnRoadTest, AProviderThatCannotSignInIsToldToTheViewerOnceThePickerHasGone) {
  struct Case {
    const char* why;
    const char* route;
    backend::Fault fault;
  } cases[] = {
      {"the account's answer cannot be read", "/sso/accounts/granted/provider", {backend::Fault::Malformed}},
      {"the account's answer has the wrong types", "/sso/accounts/granted/provider",
       {backend::Fault::Body, 0, 0, R"({"provider": 5, "assertion": ["x"]})"}},
      {"the account service refuses", "/sso/accounts/granted/provider", {backend::Fault::Status, 404}},
      {"the sign-in service refuses the assertion", "/signin/sso", {backend::Fault::Status, 403}},
      {"the sign-in service's answer cannot be read", "/signin/sso", {backend::Fault::Malformed}},
  };
  std::string expected = platform::Bundle::mainBundle()->localizedStringForKeyValueTable(
      AdobePassController::kSingleSignOnFailedKey, "", "LocalizableErrors");
  ASSERT_FALSE(expected.empty());
  // One controller throughout: after each failure the viewer can start again.
  auto controller = controllerFor("granted");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    services().clearFaults();
    services().setFault(c.route, c.fault);
    ASSERT_FALSE(startFlow(*controller));
    auto picker = presented<ProviderPickerViewController>();
    ASSERT_TRUE(tapInPicker("provider-NorthCable"));
    ASSERT_TRUE(settle([] { return UniversalAlert::visibleAlert() != nullptr; }, 20));
    auto alert = UniversalAlert::visibleAlert();
    EXPECT_EQ(alert->alertTitle().value_or(""), expected);
    EXPECT_EQ(alert->presentingViewController(), root_) << "over the screen that started the flow";
    EXPECT_FALSE(picker->presentingViewController()) << "the picker has gone";
    EXPECT_FALSE(ServiceCallManager::instance()->isUserAuthenticated());
    EXPECT_FALSE(controller->congratsPlayerManager()->congratsPlayerController());
    EXPECT_FALSE(controller->shouldShowCongratsVideo());
    alert->tapAction(alert->actions()[0]);
    settle([] { return !UniversalAlert::isAlertVisible(); });
  }
  services().clearFaults();
}

TEST_F(SingleSignOnRoadTest, OtherProvidersListSignsInThroughTheLoginPage) {
  auto c = controllerFor("granted");
  ASSERT_FALSE(startFlow(*c));
  ASSERT_TRUE(tapInPicker("other"));
  ASSERT_TRUE(settle([&] { return presented<SSOTier2ViewController>() != nullptr; }));
  auto list = presented<SSOTier2ViewController>();
  EXPECT_EQ(list->modalPresentationStyle(), ui::ModalPresentationStyle::FormSheet);
  std::vector<std::string> expected, shown;
  for (const auto& d : VideoManager::instance()->getDistributors())
    if (d->tier != std::optional<std::string>("0")) expected.push_back(d->idName.value_or(""));
  for (const auto& d : list->providerList()) shown.push_back(d->idName.value_or(""));
  EXPECT_EQ(shown, expected);
  ASSERT_FALSE(shown.empty());

  // Back brings the platform's picker again.
  list->SSOTier2ProvidersViewDidTapBackButton(*list->providerView());
  ASSERT_TRUE(settle([&] { return presented<ProviderPickerViewController>() != nullptr; }));
  ASSERT_TRUE(tapInPicker("other"));
  ASSERT_TRUE(settle([&] { return presented<SSOTier2ViewController>() != nullptr; }));
  list = presented<SSOTier2ViewController>();

  // A row opens the provider's login page over the list; its sign-in is no single sign-on.
  size_t row = 0;
  while (row < list->filteredProviderList().size() && list->filteredProviderList()[row]->idName != "FoxgloveCable") ++row;
  ASSERT_LT(row, list->filteredProviderList().size());
  list->tableViewDidSelectRowAtIndexPath(*list->providerView()->tier2ProvidersTableView(), {0, static_cast<long>(row)});
  auto page = c->adobePassWebViewController();
  // The page loads the provider's address once its presentation has ended.
  ASSERT_TRUE(settle([&] { return page->presentingViewController() == list && page->webView() && !page->webView()->url().empty(); }));
  ASSERT_TRUE(inPage(page->webView(),
                     "var u=document.getElementById('username'),p=document.getElementById('password');"
                     "if(u&&p){u.value='foxglo';p.value='foxglo-test-17';document.forms[0].submit(); true} else false"));
  ASSERT_TRUE(settle([] { return ServiceCallManager::instance()->isUserAuthenticated(); }, 20));
  EXPECT_FALSE(c->isUsingAppleSSO());
  EXPECT_EQ(VideoManager::instance()->currentSelectedProvider(), "FoxgloveCable");

  // The clip the picker's appearance asked for plays; its end closes the list and tells the caller.
  ASSERT_TRUE(c->congratsPlayerManager()->congratsPlayerController());
  ASSERT_TRUE(settle([&] { return finished_->calls == 1 && !c->otherProviders(); }));
  EXPECT_FALSE(presented<SSOTier2ViewController>());
}

TEST_F(SingleSignOnRoadTest, SignOutHappensInTheDevicesSettingsAndIsLearntOnReturn) {
  auto c = controllerFor("granted");
  ASSERT_FALSE(startFlow(*c));
  ASSERT_TRUE(tapInPicker("provider-RiverFiber"));
  ASSERT_TRUE(settle([] { return ServiceCallManager::instance()->isUserAuthenticated(); }, 20));
  ASSERT_TRUE(settle([&] { return finished_->calls == 1; }));

  // The application does not sign a single sign-on out (its profile page says where the viewer does).
  EXPECT_TRUE(c->isUsingAppleSSO());
  EXPECT_TRUE(ServiceCallManager::instance()->isUserAuthenticated());

  // The viewer signs out there; coming back, the application finds itself signed out.
  httplib::Client http(baseUrl());
  auto reply = http.Post("/sso/accounts/granted/signout", "", "application/x-www-form-urlencoded");
  ASSERT_TRUE(reply && reply->status == 200);
  posted_.clear();
  c->checkAuthenticationOnResume();
  ASSERT_TRUE(settle([] { return !ServiceCallManager::instance()->isUserAuthenticated(); }, 20));
  EXPECT_EQ(count(kAdobePassLoggedOut), 1u);
  EXPECT_EQ(VideoManager::instance()->currentSelectedProvider(), "");
}

}  // namespace
