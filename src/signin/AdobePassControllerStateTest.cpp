// The sign-in controller's tables and its single sign-on branches, with a local client and a test double
// of the platform's single sign-on: the MRSS resource, the status dictionary, the tracking values, the
// token-source answer and the flow's roads.

#include "config/AppSettings.h"
#include "config/ServiceCallManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "playback/VideoManager.h"
#include "shell/UniversalAlert.h"
#include "signin/AdobePassController.h"
#include "signin/DistributorDataModel.h"
#include "signin/SignInNotifications.h"
#include "testing/ZelvorTest.h"

#include <atomic>
#include <thread>

namespace {

using platform::Value;

// The platform's single sign-on, answering with a chosen status (on another thread, as the platform does).
class FakeSubscriberAccountManager : public clients::SubscriberAccountManager {
 public:
  explicit FakeSubscriberAccountManager(long status) : status_(status) {}
  void checkAccessStatusWithPrompt(bool, Completion completion) override {
    std::thread([completion, status = status_] { completion(status, std::nullopt); }).join();
  }

 private:
  long status_;
};

class CountingClient : public clients::LocalAuthClient {
 public:
  void getAuthentication(const std::optional<std::vector<std::string>>& filter) override { filters.push_back(filter); }
  void logout() override { ++logouts; }
  // Held checks go unanswered: a flow started by a set-up stays in progress until the test ends it.
  void checkAuthentication() override {
    if (!holdChecks) LocalAuthClient::checkAuthentication();
  }
  std::vector<std::optional<std::vector<std::string>>> filters;
  int logouts = 0;
  std::atomic<bool> holdChecks{false};
};

class SignInStateTest : public ZelvorTest {
 protected:
  void SetUp() override {
    ZelvorTest::SetUp();
    client_ = std::make_shared<CountingClient>();
    for (const char* name : {kAdobePassAuthenticated, kAdobePassLoggedOut, kVideoSubscriberAccessStatusChanged}) {
      tokens_.push_back(platform::NotificationCenter::defaultCenter()->addObserverForName(
          name, nullptr, [this](const platform::Notification& n) { posted_.push_back(n.name); }));
    }
  }
  void TearDown() override {
    for (auto t : tokens_) platform::NotificationCenter::defaultCenter()->removeObserver(t);
    if (auto alert = UniversalAlert::visibleAlert()) alert->tapAction(alert->actions()[0]);
    ZelvorTest::TearDown();
  }
  std::shared_ptr<AdobePassController> make(long accessStatus) {
    auto c = AdobePassController::init(client_, [accessStatus] {
      return std::static_pointer_cast<clients::SubscriberAccountManager>(
          std::make_shared<FakeSubscriberAccountManager>(accessStatus));
    });
    VideoManager::instance()->setAdobePassController(c);
    return c;
  }
  void settle() { runUntil([] { return false; }, 0.05); }
  void setProviders(const std::vector<std::string>& ids) {
    Value list = Value::array();
    for (const auto& id : ids) list.push_back({{"@id", id}, {"@tier", "0"}});
    VideoManager::instance()->onDataReadyResponseRequestId(net::ResponseObject::json(list), std::nullopt,
                                                           RequestId::kDistributors);
  }
  size_t count(const std::string& name) const { return std::count(posted_.begin(), posted_.end(), name); }

  std::shared_ptr<CountingClient> client_;
  std::vector<platform::ObserverToken> tokens_;
  std::vector<std::string> posted_;
};

TEST(MrssResource, ValuesAreEscapedAndPlaceholdersFilledOnce) {
  auto expect = [](const std::string& req, const std::string& title, const std::string& id, const std::string& urn,
                   const std::string& rating) {
    return "<rss version=\"2.0\" xmlns:media=\"http://search.yahoo.com/mrss/\"><channel><title>" + req +
           "</title><item><title>" + title + "</title><guid>" + id + "</guid><media:rating scheme=\"urn:" + urn +
           "\">" + rating + "</media:rating></item></channel></rss>";
  };
  struct Case {
    std::string requestor, title, id, rating, expected;
  } cases[] = {
      {"ZELVOR", "Pip", "v1", "TV-PG", expect("ZELVOR", "Pip", "v1", "v-chip", "TV-PG")},
      {"ZELVOR", "Film", "v1", "PG-13", expect("ZELVOR", "Film", "v1", "mpaa", "PG-13")},
      {"", "", "", "", expect("", "", "", "mpaa", "")},
      {"ZELVOR", "Tom & Jerry <live>", "v1", "TV-Y",
       expect("ZELVOR", "Tom &amp; Jerry &lt;live&gt;", "v1", "v-chip", "TV-Y")},
      {"ZELVOR", "</title><guid>evil</guid>", "v1", "TV-Y",
       expect("ZELVOR", "&lt;/title&gt;&lt;guid&gt;evil&lt;/guid&gt;", "v1", "v-chip", "TV-Y")},
      {"ZELVOR", "Say \"hi\" 'now'", "a&b", "TV-Y", expect("ZELVOR", "Say &quot;hi&quot; &apos;now&apos;", "a&amp;b", "v-chip", "TV-Y")},
      // Placeholder texts in values stay as they are: nothing put in is searched again.
      {"%TITLE%", "%ID% and %RATING%", "%URN%", "TV-Y", expect("%TITLE%", "%ID% and %RATING%", "%URN%", "v-chip", "TV-Y")},
      {"ZELVOR", "%ADOBE_REQUESTOR_ID%", "v1", "%ID%", expect("ZELVOR", "%ADOBE_REQUESTOR_ID%", "v1", "mpaa", "%ID%")},
      {"ZELVOR", "100%", "v1", "TV-Y", expect("ZELVOR", "100%", "v1", "v-chip", "TV-Y")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(AdobePassController::fillResource(c.requestor, c.title, c.id, c.rating), c.expected);
  }
}

TEST_F(SignInStateTest, StatusDictionaryTable) {
  struct Case {
    Value status;
    bool signedIn;
    int logouts;              // the client's sign-out asked for
    bool congratsAfterwards;  // with the clip wanted before
  } cases[] = {
      {{{"errorId", "N005"}}, true, 0, false},
      {{{"errorId", "N000"}}, true, 1, true},
      {{{"errorId", "N000"}}, false, 0, true},
      {{{"errorId", "N130"}}, true, 0, true},
      {{{"errorId", 5}}, true, 0, true},
      {Value(), true, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status.dump());
    client_->logouts = 0;
    auto controller = make(clients::kSubscriberAccessDenied);
    ServiceCallManager::instance()->setIsUserAuthenticated(c.signedIn);
    // The clip is wanted once the platform's picker has appeared.
    controller->presentTvProviderDialog(nullptr);
    settle();
    ASSERT_TRUE(controller->shouldShowCongratsVideo());
    controller->status(c.status);
    settle();
    EXPECT_EQ(client_->logouts, c.logouts);
    EXPECT_EQ(controller->shouldShowCongratsVideo(), c.congratsAfterwards);
    if (c.logouts) {
      EXPECT_FALSE(ServiceCallManager::instance()->isUserAuthenticated());
    }
  }
}

TEST_F(SignInStateTest, TrackingDataTable) {
  using Row = std::array<std::optional<std::string>, 5>;  // APMVPDID, APUserId, APDeviceType, APSDK, APOS
  auto stored = [] {
    return Row{AppSettings::getAPMVPDID(), AppSettings::getAPUserId(), AppSettings::getAPDeviceType(),
               AppSettings::getAPSDK(), AppSettings::getAPOS()};
  };
  std::vector<std::string> items{"i0", "i1", "i2", "i3", "i4", "i5", "i6", "i7", "i8"};
  struct Case {
    long type;
    Row expected;
  } cases[] = {
      {0, {"i1", "i2", "i4", "i5", "i6"}},
      {1, {"i1", "i2", "i6", "i7", "i8"}},
      {2, {"", "before", "i1", "i2", "i3"}},
      {7, {"before", "before", "before", "before", "before"}},
  };
  auto controller = make(clients::kSubscriberAccessDenied);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    for (auto set : {AppSettings::setAPMVPDID, AppSettings::setAPUserId, AppSettings::setAPDeviceType,
                     AppSettings::setAPSDK, AppSettings::setAPOS})
      set("before");
    // Delivered from another thread, stored on the main loop.
    std::thread([&] { controller->sendTrackingDataForEventType(items, c.type); }).join();
    settle();
    EXPECT_EQ(stored(), c.expected);
  }
  // A short list leaves the missing items empty rather than reading past its end.
  controller->sendTrackingDataForEventType({"only"}, 0);
  settle();
  EXPECT_EQ(stored(), (Row{"", "", "", "", ""}));
}

TEST_F(SignInStateTest, TokenSourceDecidesTheSignInWithSingleSignOn) {
  setProviders({"NorthCable", "SkyLink"});
  struct Case {
    Value source;
    std::string selected;
    bool signedIn, unsupported;
  } cases[] = {
      {"Provider", "Anything", true, false},
      {"Apple", "SkyLink", true, false},
      {"Apple", "Elsewhere", false, true},
      {"Apple", "", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source.dump() + " " + c.selected);
    AppSettings::setVideoSubscriberAccessStatus(clients::kSubscriberAccessGranted);
    ServiceCallManager::instance()->setIsUserAuthenticated(false);
    AppSettings::setTvProviderUnsupported(false);
    posted_.clear();
    auto controller = make(clients::kSubscriberAccessGranted);
    controller->setAuthenticationStatusErrorCode(1, "");
    settle();
    VideoManager::instance()->setCurrentSelectedProvider(c.selected);
    controller->setMetadataStatusEncryptedForKeyAndArguments(c.source, false, 3, Value());
    settle();
    EXPECT_EQ(ServiceCallManager::instance()->isUserAuthenticated(), c.signedIn);
    EXPECT_EQ(AppSettings::isTvProviderUnsupported(), c.unsupported);
    EXPECT_EQ(count(kAdobePassAuthenticated), c.signedIn ? 1u : 0u);
    EXPECT_EQ(count(kAdobePassLoggedOut), 0u);
  }
  // Signing in while signed in announces nothing.
  auto controller = make(clients::kSubscriberAccessGranted);
  posted_.clear();
  ServiceCallManager::instance()->setIsUserAuthenticated(true);
  controller->authenticate();
  EXPECT_EQ(count(kAdobePassAuthenticated), 0u);
}

TEST_F(SignInStateTest, AnswersAskedBeforeASignOutDoNotSignInAgain) {
  // The provider and metadata answers of a sign-in check can land after the sign-out they crossed (as when
  // the service refuses an authorisation and the controller signs out): they are let go.
  setProviders({"NorthCable"});
  auto controller = make(clients::kSubscriberAccessDenied);
  controller->setAuthenticationStatusErrorCode(clients::kAuthStatusSucceeded, "");
  settle();
  controller->selectedProvider(clients::AuthProvider{"NorthCable", "", "", ""});
  controller->setMetadataStatusEncryptedForKeyAndArguments("Provider", false, 3, Value());
  settle();
  ASSERT_TRUE(ServiceCallManager::instance()->isUserAuthenticated());
  controller->logout();
  posted_.clear();
  controller->selectedProvider(clients::AuthProvider{"NorthCable", "", "", ""});
  controller->setMetadataStatusEncryptedForKeyAndArguments("Provider", false, 3, Value());
  settle();
  EXPECT_FALSE(ServiceCallManager::instance()->isUserAuthenticated());
  EXPECT_EQ(VideoManager::instance()->currentSelectedProvider(), "");
  EXPECT_EQ(count(kAdobePassAuthenticated), 0u);
  // A later sign-in check that succeeds signs in as before.
  controller->setAuthenticationStatusErrorCode(clients::kAuthStatusSucceeded, "");
  settle();
  controller->setMetadataStatusEncryptedForKeyAndArguments("Provider", false, 3, Value());
  settle();
  EXPECT_TRUE(ServiceCallManager::instance()->isUserAuthenticated());
  EXPECT_EQ(count(kAdobePassAuthenticated), 1u);
}

TEST_F(SignInStateTest, FlowRoadsBySingleSignOnAccess) {
  setProviders({"NorthCable", "SkyLink"});
  int classic = 0;
  auto handler = [&classic] { ++classic; };

  // This platform: the stand-in answers "not available", taken as denied; the classic flow runs.
  {
    auto c = AdobePassController::init(client_);
    c->presentAuthenticationFlowFromOriginClassicFlowHandler("nav", handler);
    ASSERT_TRUE(runUntil([&] { return classic == 1; }));
    EXPECT_EQ(AppSettings::getVideoSubscriberAccessStatus(), clients::kSubscriberAccessDenied);
    EXPECT_TRUE(client_->filters.empty());
  }
  // Granted: the client is asked with the provider list's ids, once however often the flow starts while
  // it is in progress (the sign-in check after the set-up, which would end it, is held back).
  client_->holdChecks = true;
  AppSettings::setVideoSubscriberAccessStatus(clients::kSubscriberAccessNotDetermined);
  auto c = make(clients::kSubscriberAccessGranted);
  c->presentAuthenticationFlowFromOriginClassicFlowHandler("settings", handler);
  ASSERT_TRUE(runUntil([&] { return AppSettings::isVideoSubscriberPermissionGranted(); }));
  // The access check started a requestor set-up; the local client answers it.
  ASSERT_TRUE(runUntil([&] { return client_->filters.size() == 1; }));
  ASSERT_TRUE(c->getAuthenticationFlowInProgress());
  c->presentAuthenticationFlowFromOriginClassicFlowHandler("settings", handler);
  settle();
  EXPECT_EQ(client_->filters.size(), 1u);
  ASSERT_TRUE(client_->filters[0]);
  EXPECT_EQ(*client_->filters[0], (std::vector<std::string>{"NorthCable", "SkyLink"}));
  EXPECT_EQ(classic, 1);
  EXPECT_EQ(c->authenticationOrigin(), std::optional<std::string>("settings"));

  // Granted but the signed-in provider is not ours: the classic flow again.
  c->setGetAuthenticationFlowInProgress(false);
  AppSettings::setTvProviderUnsupported(true);
  c->presentAuthenticationFlowFromOriginClassicFlowHandler("nav", handler);
  ASSERT_TRUE(runUntil([&] { return classic == 2; }));

  // A resume that finds access changed announces it once and sets the requestor up again.
  auto resumed = make(clients::kSubscriberAccessDenied);
  AppSettings::setVideoSubscriberAccessStatus(clients::kSubscriberAccessGranted);
  posted_.clear();
  resumed->checkAuthenticationOnResume();
  settle();
  EXPECT_EQ(count(kVideoSubscriberAccessStatusChanged), 1u);
  EXPECT_FALSE(AppSettings::isVideoSubscriberPermissionGranted());
}

TEST_F(SignInStateTest, APendingRequestShowsATurningSpinnerUntilTheGuardTimerEndsIt) {
  auto root = std::make_shared<ui::ViewController>();
  auto window = ui::Window::initWithFrame({0, 0, 375, 667});
  window->setRootViewController(root);
  window->makeKeyAndVisible();
  auto c = make(clients::kSubscriberAccessDenied);
  c->setGetAuthenticationFlowInProgress(true);
  settle();
  auto spinner = c->activityIndicator();
  ASSERT_TRUE(spinner);
  ASSERT_TRUE(c->tintedView());
  EXPECT_EQ(spinner->superview(), root->view());
  EXPECT_EQ(c->tintedView()->superview(), root->view());
  EXPECT_TRUE(spinner->isAnimating());
  EXPECT_FALSE(spinner->isHidden());
  EXPECT_EQ(spinner->activityIndicatorViewStyle(), ui::ActivityIndicatorViewStyle::Gray);
  EXPECT_EQ(spinner->transform().a, 2);
  EXPECT_EQ(spinner->transform().d, 2);
  EXPECT_EQ(spinner->center().x, 375.0 / 2);
  EXPECT_EQ(spinner->center().y, 667.0 / 2);
  // Over the tint, which covers the screen.
  auto& subviews = root->view()->subviews();
  EXPECT_EQ(subviews.back(), spinner);
  EXPECT_EQ(c->tintedView()->frame(), root->view()->bounds());

  advance(AdobePassController::kFlowGuardSeconds);
  settle();
  EXPECT_FALSE(c->getAuthenticationFlowInProgress());
  EXPECT_FALSE(c->activityIndicator());
  EXPECT_FALSE(c->tintedView());
  EXPECT_EQ(spinner->superview(), nullptr);
  EXPECT_FALSE(spinner->isAnimating());
  window->setRootViewController(nullptr);
}

TEST_F(SignInStateTest, LinkNamesOfTheSignInAnalytics) {
  auto c = make(clients::kSubscriberAccessDenied);
  EXPECT_EQ(c->getSSOLinkNameWithElements({"sso picker", "sso success"}), "sso picker:sso success");
  c->setAuthenticationOrigin(std::string("live"));
  EXPECT_EQ(c->getSSOLinkNameWithElements({"sso permission:true"}), "live:sso permission:true");
}

}  // namespace
