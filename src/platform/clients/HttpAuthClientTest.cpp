/*
 * Runs the client against the fixture's sign-in service and checks what reaches a recording
 * delegate. A test makes a client, completes its requestor set-up, calls operations and pumps the
 * main loop with runUntil until the expected callback has been recorded. Signing in takes two
 * steps, as for a viewer: the client hands out a login URL, and a helper submits that page.
 * Clients within a test share one Recorder, so the helpers wait for its lists to grow and not
 * merely to be filled.
 */
#include "platform/clients/HttpAuthClient.h"

#include "platform/foundation/Base64.h"
#include "platform/foundation/Log.h"
#include "platform/security/Pkcs12Identity.h"
#include "platform/security/RequestorKeySettings.h"
#include "testing/BackendFixture.h"
#include "testing/SignInPages.h"

#include <functional>
#include <thread>

using clients::AuthProvider;
using clients::HttpAuthClient;

namespace {

// Signs the requestor name with the key from the configured keystore and encodes it as Base64, the
// form that set-up sends to the service.
std::string signature(const std::string& requestor) {
  auto key = security::Pkcs12Identity::importFile(security::RequestorKeySettings::keystorePath(),
                                                  security::RequestorKeySettings::readPassphrase().value());
  return platform::Base64::encode(*key->signRawPkcs1(requestor));
}

// Builds the resource text for an authorisation. The arguments are inserted without escaping, so
// they must be plain text. The rating steers the outcome: for the "sky" user, TV-Y is granted and
// TV-PG is refused.
std::string rss(const std::string& guid, const std::string& rating) {
  return "<rss version=\"2.0\" xmlns:media=\"http://search.yahoo.com/mrss/\"><channel><title>ZELVOR</title><item>"
         "<title>T</title><guid>" + guid + "</guid><media:rating scheme=\"urn:v-chip\">" + rating +
         "</media:rating></item></channel></rss>";
}

// Records every callback, and whether each came on the main loop.
class Recorder : public clients::AuthClientDelegate, public clients::AuthStatusDelegate {
 public:
  std::vector<platform::Value> statusDictionaries;
  std::vector<long> requestor;
  std::vector<std::pair<long, std::string>> statuses;
  std::vector<std::optional<std::vector<AuthProvider>>> providerLists;
  std::vector<std::string> urls;
  std::vector<std::optional<AuthProvider>> selected;
  // Holds the event's values first and its type second.
  std::vector<std::pair<std::vector<std::string>, long>> tracking;
  std::vector<platform::Value> metadata;
  std::vector<std::pair<std::string, std::string>> tokens;  // token, resource
  std::vector<std::string> failures;                        // error codes
  int offMain = 0;

  // Each callback calls this before it records anything. It counts instead of asserting, so a test
  // can check once at its end that the total is still 0.
  void on() { offMain += platform::RunLoop::main().isMainThread() ? 0 : 1; }
  void setRequestorComplete(long status) override { on(), requestor.push_back(status); }
  void status(const platform::Value& dictionary) override { on(), statusDictionaries.push_back(dictionary); }
  void setAuthenticationStatusErrorCode(long status, const std::string& code) override {
    on(), statuses.emplace_back(status, code);
  }
  void displayProviderDialog(const std::optional<std::vector<AuthProvider>>& p) override { on(), providerLists.push_back(p); }
  void navigateToUrl(const std::string& url) override { on(), urls.push_back(url); }
  void selectedProvider(const std::optional<AuthProvider>& p) override { on(), selected.push_back(p); }
  void sendTrackingDataForEventType(const std::vector<std::string>& d, long type) override {
    on(), tracking.emplace_back(d, type);
  }
  void setMetadataStatusEncryptedForKeyAndArguments(const platform::Value& v, bool, long, const platform::Value&) override {
    on(), metadata.push_back(v);
  }
  // Missing values are stored as empty text, so a test cannot tell nullopt from an empty string
  // here.
  void setToken(const std::optional<std::string>& t, const std::optional<std::string>& r) override {
    on(), tokens.emplace_back(t.value_or(""), r.value_or(""));
  }
  void tokenRequestFailed(const std::optional<std::string>&, const std::optional<std::string>& code,
                          const std::optional<std::string>&) override {
    on(), failures.push_back(code.value_or(""));
  }
};

class HttpAuthClientTest : public BackendTest {
 protected:
  std::shared_ptr<HttpAuthClient> makeClient(const std::string& device = "device-A") {
    auto c = HttpAuthClient::init({device, "phone"});
    c->setDelegate(recorder_);
    return c;
  }
  // A client whose requestor set-up has succeeded.
  std::shared_ptr<HttpAuthClient> readyClient(const std::string& device = "device-A") {
    auto c = makeClient(device);
    // The recorder may already hold set-ups of earlier clients in the same test, so the wait is
    // for one more entry than before.
    size_t before = recorder_->requestor.size();
    c->setRequestorSignedRequestorIdServiceProviders("ZELVOR", signature("ZELVOR"), {baseUrl() + "/signin"});
    EXPECT_TRUE(runUntil([&] { return recorder_->requestor.size() > before; }));
    EXPECT_EQ(recorder_->requestor.back(), 1);
    return c;
  }
  // Signs the device in at the service and waits for no status callback. The client learns of the
  // sign-in from its next request, which is why tests follow this with lastStatus or an
  // authorisation.
  void signIn(HttpAuthClient& c, const std::string& provider, const std::string& user, const std::string& password) {
    size_t before = recorder_->urls.size();
    c.setSelectedProvider(provider);
    ASSERT_TRUE(runUntil([&] { return recorder_->urls.size() > before; }));
    ASSERT_TRUE(testing_signin::submitLoginPage(recorder_->urls.back(), user, password));
  }
  // Runs one status request and returns its result: 1 for signed in, 0 for not, and -1 if nothing
  // was ever recorded. With token set it uses getAuthenticationToken, which sends a sign-in event
  // even when the provider is unchanged.
  long lastStatus(HttpAuthClient& c, bool token = false) {
    size_t before = recorder_->statuses.size();
    token ? c.getAuthenticationToken() : c.checkAuthentication();
    EXPECT_TRUE(runUntil([&] { return recorder_->statuses.size() > before; }));
    return recorder_->statuses.empty() ? -1 : recorder_->statuses.back().first;
  }
  // Compares the whole path, so it has to include the "/signin" prefix that is part of the service
  // address.
  size_t requestsTo(const std::string& path) {
    size_t n = 0;
    for (const auto& r : services().requests()) n += r.path == path;
    return n;
  }
  std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
};

TEST_F(HttpAuthClientTest, RequestorSetUpNeedsTheKeysSignatureAndAnAcceptableAddress) {
  readyClient();
  auto c = makeClient();
  // In turn: a signature over another name, text that is no valid signature, no signature at all,
  // and a valid signature with an address the client refuses.
  struct Case {
    std::optional<std::string> signedId;
    std::string address;
  } cases[] = {
      {signature("OTHER"), baseUrl() + "/signin"},
      {std::string("AAAA"), baseUrl() + "/signin"},
      {std::nullopt, baseUrl() + "/signin"},
      // Neither HTTPS nor this machine: nothing is sent there.
      {signature("ZELVOR"), "http://signin.example.com/signin"},
  };
  std::vector<std::string> lines;
  // Captures the log during the refusals to show that the signature does not appear in it. The
  // sink refers to a local vector, so it is removed again before the test ends.
  platform::Log::setSink([&](const std::string& l) { lines.push_back(l); });
  for (const auto& k : cases) {
    size_t before = recorder_->requestor.size();
    c->setRequestorSignedRequestorIdServiceProviders("ZELVOR", k.signedId, {k.address});
    ASSERT_TRUE(runUntil([&] { return recorder_->requestor.size() > before; }));
    EXPECT_EQ(recorder_->requestor.back(), 0) << k.address;
  }
  platform::Log::setSink(nullptr);
  // One request comes from readyClient and three from the cases that use the fixture's address.
  // The fourth case fails inside the client and adds none.
  EXPECT_EQ(requestsTo("/signin/requestor"), 4u);
  for (const auto& l : lines) EXPECT_EQ(l.find(signature("ZELVOR")), std::string::npos);
}

TEST(MayCarryCredentials, OnlyHttpsOrThisMachine) {
  struct Case {
    const char* url;
    bool ok;
  } cases[] = {{"https://sp.example.com/signin", true}, {"http://127.0.0.1:8080/signin", true},
               {"http://127.9.9.9/x", true},           {"http://[::1]:99/x", true},
               {"http://localhost/x", true},           {"http://sp.example.com/signin", false},
               {"http://128.0.0.1/x", false},          {"http://localhost.example.com/x", false},
               {"ftp://127.0.0.1/x", false},           {"sp.example.com/signin", false},
               {"", false}};
  for (const auto& c : cases) EXPECT_EQ(clients::mayCarryCredentials(c.url), c.ok) << c.url;
}

TEST_F(HttpAuthClientTest, SignsInThroughTheLoginPageAndStaysSignedInAcrossARestart) {
  auto c = readyClient();
  EXPECT_EQ(lastStatus(*c), 0);
  EXPECT_EQ(recorder_->statuses.back().second, "User Not Authenticated");

  // Without a chosen provider the viewer is offered the (filtered) list.
  c->getAuthentication(std::vector<std::string>{"SkyLink", "Hilltop", "Unknown"});
  ASSERT_TRUE(runUntil([&] { return !recorder_->providerLists.empty(); }));
  ASSERT_TRUE(recorder_->providerLists[0]);
  ASSERT_EQ(recorder_->providerLists[0]->size(), 2u);
  EXPECT_EQ((*recorder_->providerLists[0])[1].identifier, "Hilltop");
  EXPECT_EQ((*recorder_->providerLists[0])[1].tier, "1");

  signIn(*c, "NorthCable", "north", "north-test-1");
  EXPECT_EQ(recorder_->urls.back().rfind(baseUrl() + "/signin/login?", 0), 0u);
  EXPECT_EQ(lastStatus(*c, true), 1);
  ASSERT_FALSE(recorder_->tracking.empty());
  EXPECT_EQ(recorder_->tracking.back().second, HttpAuthClient::kTrackingSignedIn);
  // A sign-in event's values are "1", provider, user id, requestor and device type, so positions
  // 1, 2 and 4 are checked here.
  EXPECT_EQ(recorder_->tracking.back().first.at(1), "NorthCable");
  EXPECT_EQ(recorder_->tracking.back().first.at(2), "nc-000101");
  EXPECT_EQ(recorder_->tracking.back().first.at(4), "phone");

  c->getSelectedProvider();
  c->getMetadata({{"opCode", 3}, {"user_metadata_name", "tokenSource"}});
  ASSERT_TRUE(runUntil([&] { return !recorder_->selected.empty() && !recorder_->metadata.empty(); }));
  ASSERT_TRUE(recorder_->selected[0]);
  EXPECT_EQ(recorder_->selected[0]->identifier, "NorthCable");
  EXPECT_EQ(recorder_->metadata[0], "Provider");

  // The program starts again: a new client on the same device finds the sign-in; another device does not.
  c.reset();
  // The default device id is the same as before, and the sign-in is kept at the service per
  // device, so the new client finds it without any stored state of its own.
  auto again = readyClient();
  EXPECT_EQ(lastStatus(*again), 1);
  auto other = readyClient("device-B");
  EXPECT_EQ(lastStatus(*other), 0);
  EXPECT_EQ(recorder_->offMain, 0);
}

TEST_F(HttpAuthClientTest, AuthorisationByRatingWithTokensKeptUntilTheyExpire) {
  auto c = readyClient();
  c->checkAuthorization(rss("v1", "TV-Y"));
  ASSERT_TRUE(runUntil([&] { return !recorder_->failures.empty(); }));
  EXPECT_EQ(recorder_->failures[0], "User Not Authenticated");

  signIn(*c, "SkyLink", "sky", "sky-test-2");
  c->checkAuthorization(rss("v1", "TV-PG"));
  // Two failures are expected because the refusal before the sign-in is still in the list.
  ASSERT_TRUE(runUntil([&] { return recorder_->failures.size() == 2; }));
  EXPECT_EQ(recorder_->failures[1], "Rating Not Allowed");

  c->checkAuthorization(rss("v1", "TV-Y"));
  ASSERT_TRUE(runUntil([&] { return recorder_->tokens.size() == 1; }));
  EXPECT_EQ(recorder_->tokens[0].second, rss("v1", "TV-Y"));
  // Remembers the number of requests so far, so that the next steps can show whether an answer
  // came from the cache or from the service.
  size_t asked = requestsTo("/signin/authz");

  // Within its life the token is reused; after it, a new one is asked for.
  advance(400);
  c->checkAuthorization(rss("v1", "TV-Y"));
  ASSERT_TRUE(runUntil([&] { return recorder_->tokens.size() == 2; }));
  EXPECT_EQ(recorder_->tokens[1].first, recorder_->tokens[0].first);
  EXPECT_EQ(requestsTo("/signin/authz"), asked);

  advance(21);
  // Moves the service's time to 421 after the start, the sum of the two advances of 400 and 21, so
  // that it agrees with the client's clock when the new token is issued.
  services().setFixedTime(kStartDate + 421);
  c->checkAuthorization(rss("v1", "TV-Y"));
  ASSERT_TRUE(runUntil([&] { return recorder_->tokens.size() == 3; }));
  EXPECT_NE(recorder_->tokens[2].first, recorder_->tokens[0].first);
  EXPECT_EQ(requestsTo("/signin/authz"), asked + 1);
}

TEST_F(HttpAuthClientTest, SignOutPageEndsTheSignIn) {
  auto c = readyClient();
  signIn(*c, "RiverFiber", "river", "river-test-3");
  // This check also makes the client remember the provider. Without it the later check would have
  // nothing to compare with and would send no sign-out event.
  EXPECT_EQ(lastStatus(*c, true), 1);
  c->checkAuthorization(rss("v1", "TV-Y"));
  ASSERT_TRUE(runUntil([&] { return recorder_->tokens.size() == 1; }));

  size_t before = recorder_->urls.size();
  c->logout();
  ASSERT_TRUE(runUntil([&] { return recorder_->urls.size() > before; }));
  EXPECT_EQ(recorder_->urls.back().rfind(baseUrl() + "/signin/logout?", 0), 0u);
  // logout just hands out the URL; loading the page is what ends the sign-in at the service.
  ASSERT_TRUE(testing_signin::loadSignOutPage(recorder_->urls.back()));
  EXPECT_EQ(lastStatus(*c), 0);
  EXPECT_EQ(recorder_->tracking.back().second, HttpAuthClient::kTrackingSignedOut);

  // The kept token went with the sign-in.
  c->checkAuthorization(rss("v1", "TV-Y"));
  ASSERT_TRUE(runUntil([&] { return !recorder_->failures.empty(); }));
  EXPECT_EQ(recorder_->failures[0], "User Not Authenticated");
}

TEST_F(HttpAuthClientTest, CallsFromAnyThreadAnswerOnTheMainLoop) {
  auto c = readyClient();
  std::thread worker([&] {
    c->checkAuthentication();
    // No provider is chosen when this is called, and that choice is copied at the call, so
    // selecting one two lines later does not replace the list with a login page.
    c->getAuthentication(std::nullopt);
    c->checkAuthorization(rss("v1", "TV-Y"));
    c->setSelectedProvider(std::string("NorthCable"));
  });
  // Joining before the loop runs works because the operations queue their work and return without
  // waiting for an answer.
  worker.join();
  // The four calls lead to four different callbacks, so each list stands for one of them.
  ASSERT_TRUE(runUntil([&] {
    return !recorder_->statuses.empty() && !recorder_->providerLists.empty() && !recorder_->failures.empty() &&
           !recorder_->urls.empty();
  }));
  EXPECT_EQ(recorder_->offMain, 0);
}

// Whatever thread asks, every callback arrives on the main loop; an authorisation that finds no sign-in at
// the service is refused, then reported on the status callback.
TEST_F(HttpAuthClientTest, EveryCallbackArrivesOnTheMainLoop) {
  auto c = makeClient();
  // The status delegate is registered apart from the main one, which makeClient has already set.
  // The set-up is then done by hand, because readyClient would call it from the test's own thread.
  c->setStatusDelegate(recorder_);
  // Each step gets a new thread and is joined at once, so the references its lambda captures stay
  // valid.
  auto onWorker = [](const std::function<void()>& step) { std::thread(step).join(); };
  onWorker([&] {
    c->setRequestorSignedRequestorIdServiceProviders("ZELVOR", signature("ZELVOR"), {baseUrl() + "/signin"});
  });
  ASSERT_TRUE(runUntil([&] { return !recorder_->requestor.empty(); }));
  onWorker([&] { c->checkAuthorization(rss("v1", "TV-Y")); });
  // The refusal is delivered before the status callback, so once this wait ends the failure has
  // been recorded too.
  ASSERT_TRUE(runUntil([&] { return !recorder_->statusDictionaries.empty(); }));
  ASSERT_EQ(recorder_->failures, std::vector<std::string>{"User Not Authenticated"});
  EXPECT_EQ(recorder_->statusDictionaries[0].value("errorId", ""), HttpAuthClient::kStatusNotAuthenticated);

  onWorker([&] { c->setSelectedProvider(std::string("NorthCable")); });
  ASSERT_TRUE(runUntil([&] { return !recorder_->urls.empty(); }));
  ASSERT_TRUE(testing_signin::submitLoginPage(recorder_->urls.back(), "north", "north-test-1"));
  onWorker([&] {
    c->getAuthenticationToken();
    c->getSelectedProvider();
    c->getMetadata(platform::Value{{"opCode", 3}, {"user_metadata_name", "tokenSource"}});
    c->checkAuthorization(rss("v1", "TV-Y"));
    // Only the sign-out URL is handed out and its page is not loaded, so the service still has the
    // sign-in when it answers the requests above.
    c->logout();
  });
  // Two URLs are expected: the login page from before and the sign-out page from logout.
  ASSERT_TRUE(runUntil([&] {
    return !recorder_->statuses.empty() && !recorder_->selected.empty() && !recorder_->metadata.empty() &&
           !recorder_->tracking.empty() && !recorder_->tokens.empty() && recorder_->urls.size() == 2;
  }));
  EXPECT_EQ(recorder_->statusDictionaries.size(), 1u) << "a granted authorisation reports no status";
  EXPECT_EQ(recorder_->offMain, 0);
}

TEST_F(HttpAuthClientTest, AnUnreachableServiceIsARequestFailure) {
  auto c = readyClient();
  // The service stops after a successful set-up, so the client still has an address and its
  // requests fail on the way, not for want of one.
  services().stop();
  c->checkAuthentication();
  c->checkAuthorization(rss("v1", "TV-Y"));
  ASSERT_TRUE(runUntil([&] { return !recorder_->statuses.empty() && !recorder_->failures.empty(); }, 10));
  // Status 0 is the failed sign-in status; the text beside it tells a service that could not be
  // reached from a device that is not signed in.
  EXPECT_EQ(recorder_->statuses[0], std::make_pair(0L, std::string("Request Failed")));
  EXPECT_EQ(recorder_->failures[0], "Request Failed");
}

}  // namespace
