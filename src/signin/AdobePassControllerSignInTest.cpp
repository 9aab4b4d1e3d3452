// The sign-in controller against the in-process sign-in service: the signed requestor, the sign-in and its
// survival across a restart, authorisation by rating, sign-out through the hidden page, and the
// requestor semaphore under concurrent flow starts.

#include "ZelvorSourceDir.h"
#include "config/AppSettings.h"
#include "config/ServiceCallManager.h"
#include "platform/clients/RMQConfiguration.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Url.h"
#include "platform/net/CookieStorage.h"
#include "platform/security/RequestorKeySettings.h"
#include "platform/ui/Window.h"
#include "platform/web/WebDisplay.h"
#include "playback/VideoManager.h"
#include "signin/AdobePassController.h"
#include "signin/AdobePassSignOut.h"
#include "signin/AdobePassWebViewController.h"
#include "signin/SignInNotifications.h"
#include "shell/UniversalAlert.h"
#include "testing/BackendFixture.h"
#include "testing/SignInPages.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using platform::Value;

class SignInControllerTest : public BackendTest {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(web::Display::ensure()) << web::Display::reason(); }

  void SetUp() override {
    BackendTest::SetUp();
    // The brand's configuration as the back end serves it: a set-up moves the start-up flow on, which asks
    // the other services.
    ServiceCallManager::instance()->setConfig(clients::RMQConfiguration::fromDocument(servedConfiguration()));
    ServiceCallManager::instance()->setAuthParams();
    for (const char* name : {kAdobePassAuthenticated, kAdobePassLoggedOut, kAdobePassSetToken, kAdobePassTokenFailed}) {
      tokens_.push_back(platform::NotificationCenter::defaultCenter()->addObserverForName(
          name, nullptr, [this](const platform::Notification& n) {
            EXPECT_TRUE(platform::RunLoop::main().isMainThread());
            posted_.push_back(n);
          }));
    }
    platform::Log::setSink([this](const std::string& line) { lines_.push_back(line); });
  }
  void TearDown() override {
    // Set-ups move the start-up flow on, whose requests this configuration leaves unanswered: their alert.
    if (auto alert = UniversalAlert::visibleAlert()) alert->tapAction(alert->actions()[0]);
    platform::Log::setSink(nullptr);
    for (auto t : tokens_) platform::NotificationCenter::defaultCenter()->removeObserver(t);
    security::RequestorKeySettings::setKeystorePath(std::nullopt);
    security::RequestorKeySettings::setPassphraseFile(std::nullopt);
    BackendTest::TearDown();
  }

  std::shared_ptr<AdobePassController> makeController() {
    auto c = AdobePassController::init();
    VideoManager::instance()->setAdobePassController(c);
    return c;
  }
  // A controller whose requestor set-up has been answered.
  std::shared_ptr<AdobePassController> readyController() {
    auto c = makeController();
    c->setRequestor();
    EXPECT_TRUE(runUntil([&] { return !c->isRequestorPending(); }));
    return c;
  }
  std::string loginUrl(const std::string& provider) {
    return baseUrl() + "/signin/login?" +
           platform::UrlQuery{{"requestor_id", "ZELVOR"}, {"device_id", AdobePassController::deviceIdentifier()},
                              {"provider", provider}}
               .encoded();
  }
  // Signs the device in at the service, then lets the controller learn it as the login page's end would.
  void signIn(AdobePassController& c, const std::string& provider, const std::string& user, const std::string& pass) {
    ASSERT_TRUE(testing_signin::submitLoginPage(loginUrl(provider), user, pass));
    c.getAuthenticationToken();
    ASSERT_TRUE(runUntil([] { return ServiceCallManager::instance()->isUserAuthenticated(); }));
  }
  // The requests the back end took (seconds after the first, path) and the notifications posted since the
  // last clear: what a failure under load needs to be told apart.
  std::string story() {
    std::string out;
    auto requests = services().requests();
    double start = requests.empty() ? 0 : requests.front().time;
    for (const auto& r : requests) out += "  " + std::to_string(r.time - start) + " s " + r.method + " " + r.path + "\n";
    for (const auto& n : posted_) out += "  posted " + n.name + " " + n.userInfo.dump() + "\n";
    return out;
  }
  size_t count(const std::string& name) const {
    size_t n = 0;
    for (const auto& p : posted_) n += p.name == name;
    return n;
  }
  bool logged(const std::string& text) const {
    for (const auto& l : lines_)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }

  std::vector<platform::ObserverToken> tokens_;
  std::vector<platform::Notification> posted_;
  std::vector<std::string> lines_;
};

TEST_F(SignInControllerTest, RequestorIsSignedWithTheDeploymentKeyAndAnotherKeyIsRefused) {
  auto c = readyController();
  EXPECT_TRUE(c->reqSignedId());
  EXPECT_TRUE(c->didSetRequestor());

  // Another key (made as the build makes its own) signs a requestor the service does not accept.
  std::string other = dataDir() + "/other-key";
  ASSERT_EQ(std::system((std::string(ZELVOR_SOURCE_DIR "/scripts/make-signin-key ") + other).c_str()), 0);
  security::RequestorKeySettings::setKeystorePath(other + "/requestor.p12");
  security::RequestorKeySettings::setPassphraseFile(other + "/requestor.pass");
  auto refused = readyController();
  ASSERT_TRUE(refused->reqSignedId());
  EXPECT_NE(refused->reqSignedId(), c->reqSignedId());
  EXPECT_FALSE(refused->didSetRequestor());

  // A wrong passphrase: no signature, a console line that names neither the passphrase nor the keystore.
  std::string wrong = dataDir() + "/wrong.pass";
  std::ofstream(wrong) << "not-the-passphrase\n";
  security::RequestorKeySettings::setPassphraseFile(wrong);
  EXPECT_FALSE(AdobePassController::signRequestorId("ZELVOR"));
  EXPECT_TRUE(logged("Cannot sign the device id info: failed importing keystore."));
  std::ifstream realPass(other + "/requestor.pass");
  std::string secret;
  std::getline(realPass, secret);
  for (const auto& l : lines_) {
    EXPECT_EQ(l.find(secret), std::string::npos);
    EXPECT_EQ(l.find("not-the-passphrase"), std::string::npos);
    EXPECT_EQ(l.find("requestor.p12"), std::string::npos);
  }
}

TEST_F(SignInControllerTest, SignInSurvivesARestartOfTheProgram) {
  auto c = readyController();
  // The set-up's own check finds nobody signed in.
  ASSERT_TRUE(runUntil([&] { return count(kAdobePassLoggedOut) == 1; }));
  EXPECT_FALSE(ServiceCallManager::instance()->isUserAuthenticated());

  signIn(*c, "NorthCable", "north", "north-test-1");
  EXPECT_EQ(count(kAdobePassAuthenticated), 1u);
  EXPECT_EQ(VideoManager::instance()->currentSelectedProvider(), "NorthCable");
  EXPECT_FALSE(c->isUsingAppleSSO());
  ASSERT_TRUE(runUntil([] { return AppSettings::getAPMVPDID() == std::optional<std::string>("NorthCable"); }));
  EXPECT_EQ(AppSettings::getAPUserId(), std::optional<std::string>("nc-000101"));

  // A new controller (the program started again) is signed in at once and the service agrees.
  c.reset();
  posted_.clear();
  auto again = readyController();
  EXPECT_TRUE(ServiceCallManager::instance()->isUserAuthenticated());
  ASSERT_TRUE(runUntil([&] { return again->authenticationStatus() == 1 && again->didSelectProvider(); }));
  EXPECT_EQ(count(kAdobePassLoggedOut), 0u);
  EXPECT_EQ(count(kAdobePassAuthenticated), 0u) << "already signed in: nothing new to announce";
}

TEST_F(SignInControllerTest, TheChosenProvidersRecordIsCurrentWhenTheSignInIsAnnounced) {
  // Screens that appear as the login page goes (the live tab) take a viewer signed in without a current
  // provider for a stale sign-in and sign out; the record must not wait for the provider list to come again.
  auto c = readyController();
  auto video = VideoManager::instance();
  video->requestChannelsData();
  ASSERT_TRUE(runUntil([&] { return !video->distributors().empty(); }));
  // The list fetched again after the choice comes late, as on a slow network.
  services().setFault("/distributors", {backend::Fault::Delay, 0, 3});
  std::vector<std::string> atAnnouncement;
  auto token = platform::NotificationCenter::defaultCenter()->addObserverForName(
      kAdobePassAuthenticated, nullptr, [&](const platform::Notification&) {
        const Value& record = video->currentDistributor();
        atAnnouncement.push_back(record.is_object() ? record.value("@id", "") : "");
      });
  signIn(*c, "RiverFiber", "river", "river-test-3");
  platform::NotificationCenter::defaultCenter()->removeObserver(token);
  EXPECT_EQ(atAnnouncement, std::vector<std::string>{"RiverFiber"});
}

TEST_F(SignInControllerTest, AuthorisationFollowsTheProvidersRatings) {
  auto c = readyController();
  signIn(*c, "SkyLink", "sky", "sky-test-2");
  Value channels{{"channels", {{"channel", {{"@id", "east"}, {"title", "Live & Loud"}}}}}};
  c->checkAuthorizationForLiveWithDataAndRating(channels, std::string("TV-PG"));
  ASSERT_TRUE(runUntil([&] { return count(kAdobePassTokenFailed) == 1; }));
  EXPECT_EQ(posted_.back().userInfo.value("errorCode", ""), "Rating Not Allowed");

  c->checkAuthorizationForLiveWithDataAndRating(channels, std::nullopt);
  ASSERT_TRUE(runUntil([&] { return count(kAdobePassSetToken) == 1; }));
  EXPECT_FALSE(posted_.back().userInfo.value("token", "").empty());
  EXPECT_EQ(posted_.back().userInfo.value("resourceId", ""),
            AdobePassController::fillResource("ZELVOR", "Live & Loud", "east", "TV-Y"));
}

TEST_F(SignInControllerTest, SignOutPageEndsTheSignInEverywhere) {
  auto c = readyController();
  signIn(*c, "RiverFiber", "river", "river-test-3");
  posted_.clear();
  c->logout();
  EXPECT_FALSE(ServiceCallManager::instance()->isUserAuthenticated());
  EXPECT_EQ(VideoManager::instance()->currentSelectedProvider(), "");
  // The client's sign-out address loads in the hidden page, which ends on the completion URL.
  ASSERT_TRUE(runUntil([&] { return c->adobePassSignOut() != nullptr; }));
  ASSERT_TRUE(runUntil([&] { return count(kAdobePassLoggedOut) >= 1; }, 20));
  EXPECT_FALSE(c->isLogOut());

  // Signed out at the service too: a restart stays signed out.
  auto again = readyController();
  ASSERT_TRUE(runUntil([&] { return again->authenticationStatus() == 0 && count(kAdobePassLoggedOut) >= 2; }));
  EXPECT_FALSE(ServiceCallManager::instance()->isUserAuthenticated());
}

// The sign-in ended at the service while the application still believed itself signed in: the refusal of
// the next authorisation is announced first (the player closes on it), then the controller signs out.
TEST_F(SignInControllerTest, ASignInEndedAtTheServiceSignsTheApplicationOut) {
  auto c = readyController();
  signIn(*c, "NorthCable", "north", "north-test-1");
  ASSERT_TRUE(testing_signin::loadSignOutPage(
      baseUrl() + "/signin/logout?" +
      platform::UrlQuery{{"requestor_id", "ZELVOR"}, {"device_id", AdobePassController::deviceIdentifier()}}.encoded()));
  EXPECT_TRUE(ServiceCallManager::instance()->isUserAuthenticated());
  posted_.clear();
  c->checkAuthorizationForLiveWithDataAndRating(Value{{"channels", {{"channel", {{"@id", "east"}, {"title", "Live"}}}}}},
                                                std::string("TV-Y"));
  ASSERT_TRUE(runUntil([] { return !ServiceCallManager::instance()->isUserAuthenticated(); }, 20))
      << "what the service saw and the application posted:\n" << story();
  ASSERT_EQ(count(kAdobePassTokenFailed), 1u);
  EXPECT_EQ(posted_[0].name, kAdobePassTokenFailed);
  EXPECT_EQ(posted_[0].userInfo.value("errorCode", ""), "User Not Authenticated");
  // Its own sign-out runs as the sign-out button's does: through the hidden sign-out page.
  ASSERT_TRUE(runUntil([&] { return c->adobePassSignOut() != nullptr; }));
  ASSERT_TRUE(runUntil([&] { return count(kAdobePassLoggedOut) >= 1; }, 20));
}

TEST_F(SignInControllerTest, LoginPageSignsInWithItsOwnCookiesAndStopsAtTheCompletionUrl) {
  auto root = std::make_shared<ui::ViewController>();
  auto window = std::make_shared<ui::Window>();
  window->setFrame({0, 0, 375, 667});
  window->setRootViewController(root);
  window->makeKeyAndVisible();

  auto c = readyController();
  c->setSelectedProviderFromViewController("NorthCable", root);
  auto page = c->adobePassWebViewController();
  // Presentation is animated on the run loop's clock.
  ASSERT_TRUE(runUntil([&] { return page->presentingViewController() == root && page->webView(); }, 5));
  advance(1);
  EXPECT_TRUE(VideoManager::instance()->isOverrideAdobepassRating());
  // The viewer fills in the form; submitting it must carry the page's own cookie.
  bool submitted = false;
  ASSERT_TRUE(runUntil(
      [&] {
        if (!submitted && !page->webView()->isLoading())
          page->webView()->evaluateJavaScript(
              "var u=document.getElementById('username'),p=document.getElementById('password');"
              "if(u&&p){u.value='north';p.value='north-test-1';document.forms[0].submit(); true} else false",
              [&](std::optional<Value> r, std::optional<platform::Error>) { submitted = r && r->is_boolean() && r->get<bool>(); });
        return ServiceCallManager::instance()->isUserAuthenticated();
      },
      20));
  // Signing in closes the page; the login's cookie never reached the shared store.
  ASSERT_TRUE(runUntil([&] {
    advance(0.1);
    return page->presentingViewController() == nullptr;
  }, 5));
  for (const auto& cookie : net::CookieStorage::sharedStorage()->cookies()) EXPECT_NE(cookie.name, "signin_login");
  EXPECT_FALSE(logged("did not load")) << "the stop at the completion address is no failure";
  window.reset();
}

// ---- The requestor semaphore and concurrent flow starts, with a client that answers when told ----

class HeldClient : public clients::LocalAuthClient {
 public:
  void setRequestorSignedRequestorIdServiceProviders(const std::string&, const std::optional<std::string>&,
                                                     const std::vector<std::string>&) override {
    std::lock_guard<std::mutex> lock(mutex);
    ++setUps;
  }
  void getAuthentication(const std::optional<std::vector<std::string>>&) override {
    std::lock_guard<std::mutex> lock(mutex);
    ++authentications;
  }
  void checkAuthentication() override {}
  void answerSetUp(long status) { delegate()->setRequestorComplete(status); }
  int setUpsMade() {
    std::lock_guard<std::mutex> lock(mutex);
    return setUps;
  }
  int authenticationsMade() {
    std::lock_guard<std::mutex> lock(mutex);
    return authentications;
  }
  std::mutex mutex;
  int setUps = 0, authentications = 0;
};

TEST_F(SignInControllerTest, AnOldSetUpAnswerNeverReleasesANewerSetUp) {
  auto client = std::make_shared<HeldClient>();
  auto c = AdobePassController::init(client);
  c->setRequestorWaitSeconds(0.2);
  c->setRequestor();
  c->setRequestor();  // while one is pending: nothing more
  ASSERT_TRUE(runUntil([&] { return client->setUpsMade() == 1; }));
  EXPECT_TRUE(logged("setRequestor already in progress, returning."));

  // The flow's wait for set-up 1 times out: set-up 2 starts.
  c->getAuthentication(std::nullopt);
  ASSERT_TRUE(runUntil([&] { return client->setUpsMade() == 2; }, 5));
  ASSERT_TRUE(runUntil([&] { return !c->getAuthenticationFlowInProgress(); }));
  EXPECT_TRUE(c->isRequestorPending());

  client->answerSetUp(1);  // the late answer of set-up 1
  EXPECT_TRUE(c->isRequestorPending()) << "set-up 2 still waits for its own answer";
  EXPECT_FALSE(c->didSetRequestor());
  client->answerSetUp(1);
  EXPECT_FALSE(c->isRequestorPending());
  EXPECT_TRUE(c->didSetRequestor());
  runUntil([] { return false; }, 0.2);  // let the follow-up steps of the answer run
}

TEST_F(SignInControllerTest, ConcurrentFlowStartsMakeOneRequestThatWaitsForTheSetUp) {
  auto client = std::make_shared<HeldClient>();
  auto c = AdobePassController::init(client);
  c->setRequestor();
  ASSERT_TRUE(runUntil([&] { return client->setUpsMade() == 1; }));

  // Starts from the main loop and from other threads at once; the one that goes on waits (off the main
  // loop) for the pending set-up.
  std::vector<std::thread> starts;
  for (int i = 0; i < 4; ++i) starts.emplace_back([&] { c->getAuthentication(std::nullopt); });
  c->getAuthentication(std::nullopt);
  ASSERT_TRUE(runUntil([&] { return c->getAuthenticationFlowInProgress(); }));
  runUntil([] { return false; }, 0.3);
  EXPECT_EQ(client->authenticationsMade(), 0) << "the request waits for the pending set-up";

  client->answerSetUp(1);
  for (auto& t : starts) t.join();
  ASSERT_TRUE(runUntil([&] { return client->authenticationsMade() == 1; }));
  runUntil([] { return false; }, 0.3);
  EXPECT_EQ(client->authenticationsMade(), 1);

  // The request stays in progress until the client answers, or the guard timer gives up on it.
  EXPECT_TRUE(c->getAuthenticationFlowInProgress());
  advance(AdobePassController::kFlowGuardSeconds);
  EXPECT_FALSE(c->getAuthenticationFlowInProgress());
  c->getAuthentication(std::nullopt);
  ASSERT_TRUE(runUntil([&] { return client->authenticationsMade() == 2; }));
}

}  // namespace
