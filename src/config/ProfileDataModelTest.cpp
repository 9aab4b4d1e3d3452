// The personalisation service over HTTP: the anonymous token and progress uploads with their failures.
#include "config/AppSettings.h"
#include "config/ProfileDataModel.h"
#include "config/ServiceCallManager.h"
#include "platform/clients/Monitoring.h"
#include "platform/foundation/Singletons.h"
#include "testing/BackendFixture.h"

#include <algorithm>

namespace {

using platform::Value;

// Runs the model against the in-process back end with the configuration that it serves, so token
// and upload addresses are the brand's own.
class ProfileDataModelTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    // The brand's own configuration, as served.
    ServiceCallManager::instance()->setConfig(clients::RMQConfiguration::fromDocument(servedConfiguration()));
  }

  // A token from the service, stored with its cookie as the start-up flow does.
  void obtainToken() {
    // Goes through the manager because it stores the token, which the model does not do. An ASSERT
    // that fails here leaves only this helper, and the calling test goes on.
    auto manager = ServiceCallManager::instance();
    manager->requestJWT();
    ASSERT_TRUE(runUntil([] { return AppSettings::cachedJWTToken().has_value(); }, 5));
    ASSERT_TRUE(AppSettings::cachedKVUN().has_value());
  }
  size_t countPath(const std::string& prefix) {
    size_t n = 0;
    // rfind with position 0 can match only at the start, so the comparison is true for paths that
    // begin with the prefix, and each true adds 1.
    for (const auto& r : services().requests()) n += r.path.rfind(prefix, 0) == 0;
    return n;
  }
};

// The first upload is tried before there is a token, the other two after. They differ in id,
// progress and completion, so each recorded request can be told from the other.
TEST_F(ProfileDataModelTest, UploadsCarryTheTokenAndTheBodyOfTheirKind) {
  auto model = ProfileDataModel::init();
  model->trackVideoProgressWithVideoIdProgressIsComplete("v1", 10, false);
  EXPECT_EQ(countPath("/progress"), 0u) << "no token, no upload";

  obtainToken();
  model->trackVideoProgressWithVideoIdProgressIsComplete("v1", 42, false);
  model->trackVideoProgressWithVideoIdProgressIsComplete("v 2", 99, true);
  ASSERT_TRUE(runUntil([&] { return countPath("/progress") == 2; }, 5));
  auto requests = services().requests();
  std::vector<backend::RequestRecord> uploads;
  for (const auto& r : requests) {
    if (r.path.rfind("/progress", 0) == 0) uploads.push_back(r);
  }
  // Two connections: the replies may come in either order.
  std::sort(uploads.begin(), uploads.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
  // Sorted by path: "v 2" comes before "v1".
  EXPECT_EQ(uploads[1].path, "/progress/zelvor/" + *AppSettings::cachedKVUN() + "/v1");
  // The space in the id is back in the recorded path, so the id reached the service whole.
  EXPECT_EQ(uploads[0].path, "/progress/zelvor/" + *AppSettings::cachedKVUN() + "/v 2") << "escaped on the way out";
  EXPECT_EQ(Value::parse(uploads[1].body), (Value{{"type", "VIDEO"}, {"progress", 42}}));
  EXPECT_EQ(Value::parse(uploads[0].body), (Value{{"type", "VIDEO"}, {"progress", 99}, {"isCompleted", true}}));
  EXPECT_EQ(uploads[1].headers.at("Authorization"), "JWT " + *AppSettings::cachedJWTToken());
}

// The two refusals are handled differently: 401 only records events, while 403 drops the identity
// and leads to a new token request.
TEST_F(ProfileDataModelTest, A401RecordsTwoEventsAndA403ResetsTheIdentity) {
  obtainToken();
  auto monitoring = clients::Monitoring::shared();
  auto model = ProfileDataModel::init();
  services().setFault("/progress", {backend::Fault::Status, 401});
  // The monitoring object is shared and may hold earlier events, so the new ones are found by
  // their position from this count on.
  size_t before = monitoring->recordedEvents().size();
  model->trackVideoProgressWithVideoIdProgressIsComplete("v1", 1, false);
  ASSERT_TRUE(runUntil([&] { return monitoring->recordedEvents().size() >= before + 2; }, 5));
  // Two events have arrived by now; the extra time gives an unwanted third one the chance to
  // appear before the count is checked.
  advance(0.1);
  runUntil([] { return false; }, 0.2);
  auto events = monitoring->recordedEvents();
  ASSERT_EQ(events.size(), before + 2) << "the request base adds nothing for a 401 upload";
  // The code -40328 appears as "ERR-40328" and 1056 as "ERR-1056".
  EXPECT_EQ(events[before].attributes["errorCode"], "ERR-40328");
  EXPECT_EQ(events[before + 1].attributes["errorCode"], "ERR-1056");
  EXPECT_NE(events[before].attributes["errorMessage"].get<std::string>().find("HTTPStatusCode=401"), std::string::npos);

  services().setFault("/progress", {backend::Fault::Status, 403});
  // Getting the token has already made a request to this path, so the test waits for one more than
  // this count.
  size_t tokens = countPath("/token");
  model->trackVideoProgressWithVideoIdProgressIsComplete("v1", 1, false);
  ASSERT_TRUE(runUntil([&] { return countPath("/token") == tokens + 1; }, 5));
  backend::RequestRecord tokenRequest;
  // Later matches overwrite earlier ones, which leaves the newest token request.
  for (const auto& r : services().requests()) {
    if (r.path == "/token") tokenRequest = r;
  }
  auto cookie = tokenRequest.headers.find("Cookie");
  // Either no Cookie header or one without KVUN is accepted.
  EXPECT_TRUE(cookie == tokenRequest.headers.end() || cookie->second.find("KVUN=") == std::string::npos)
      << "the new token request goes without the old identity cookie";
}

// A reply with no "jwt" at all must reach the invalid callback together with the response's
// status.
TEST_F(ProfileDataModelTest, ATokenReplyOfNullIsInvalid) {
  struct Delegate : ProfileDataModelDelegate {
    int valid = 0, invalid = 0;
    long status = 0;
    void profileDataModelDidReturnJWTToken(ProfileDataModel&, const std::string&) override { ++valid; }
    void profileDataModelDidReturnInvalidJWTTokenFromURLStatusCode(ProfileDataModel&, const Value&, const std::string&,
                                                                   long s) override {
      ++invalid;
      status = s;
    }
  };
  // The test has to hold the delegate, since the model keeps only a weak pointer to it.
  auto delegate = std::make_shared<Delegate>();
  auto model = ProfileDataModel::init();
  model->setProfileDelegate(delegate);
  services().setFault("/token", {backend::Fault::Status, 201});  // {"error": ..., "status": 201}: no "jwt"
  model->makeJWTRequest();
  ASSERT_TRUE(runUntil([&] { return delegate->invalid == 1; }, 5));
  EXPECT_EQ(delegate->valid, 0);
  EXPECT_EQ(delegate->status, 201);
}

// A token reply whose token is not of the service's form is an invalid token: nothing is stored, and the
// token kept from before stays.
TEST_F(ProfileDataModelTest, TokenRepliesOfAnotherFormAreInvalidAndStoreNothing) {
  obtainToken();
  const auto kept = AppSettings::cachedJWTToken();
  // Each reply breaks the form in its own way: one part only, three parts that are still not a
  // token, a line break, a null character, a letter outside ASCII, far too long, an array, and
  // null. The escapes stand in raw strings, so they turn into real characters only when the JSON
  // is parsed.
  const std::string replies[] = {
      R"({"jwt":"opaque-token"})",
      R"({"jwt":"a.b.c"})",
      R"({"jwt":"eyJhbGciOiJub25lIn0.eyJzdWIiOiJ4In0.s\nX: 1"})",
      R"({"jwt":"eyJhbGciOiJub25lIn0.eyJzdWIiOiJ4In0.s\u0000"})",
      R"({"jwt":"eyJhbGciOiJub25lIn0.eyJzdWIiOiJ4In0.\u00e9"})",
      R"({"jwt":"eyJhbGciOiJub25lIn0.eyJzdWIiOiJ4In0.)" + std::string(100000, 'a') + R"("})",
      R"({"jwt":["eyJhbGciOiJub25lIn0.eyJzdWIiOiJ4In0.s"]})",
      R"({"jwt":null})",
  };
  auto manager = ServiceCallManager::instance();
  auto monitoring = clients::Monitoring::shared();
  for (const auto& reply : replies) {
    backend::Fault body{backend::Fault::Body};
    body.body = reply;
    services().setFault("/token", body);
    // Counted anew for each reply, so the wait ends on the event of this request and not on one
    // from the round before.
    size_t events = monitoring->recordedEvents().size();
    manager->requestJWT();
    ASSERT_TRUE(runUntil([&] { return monitoring->recordedEvents().size() > events; }, 5)) << reply.substr(0, 60);
    EXPECT_EQ(monitoring->recordedEvents().back().attributes.value("errorCode", ""), "ERR-1057") << reply.substr(0, 60);
    EXPECT_EQ(AppSettings::cachedJWTToken(), kept) << reply.substr(0, 60);
  }
}

// A request whose token the service refuses (it forgot the tokens it issued, or they expired) asks for a new
// token once and is sent again with it; when no new token comes, or the new one is refused as well, the
// request fails as it would have, once.
TEST_F(ProfileDataModelTest, ARefusedTokenIsRenewedOnceAndTheRequestSentAgain) {
  // Counts both outcomes, so that a request reported twice, or as both ready and failed, is
  // noticed.
  struct Recorder : BaseDataModelDelegate {
    int ready = 0, failed = 0;
    void onDataReadyResponseRequestId(const net::ResponseObject&, const std::optional<platform::HttpUrlResponse>&,
                                      ServiceRequestId) override { ++ready; }
    void onRequestFailedWithRequestId(const platform::Error&, ServiceRequestId) override { ++failed; }
  };
  // The last two numbers are the requests expected for the list and for the token. A renewed token
  // gives 2 and 1: refused, renewed, sent again. With no new token the list is asked for once. If
  // the new token is refused too, it stays at 2 and 1, as no second renewal follows.
  struct Case {
    const char* name;
    std::optional<backend::Fault> tokenFault;
    bool alwaysRefused;
    int ready, failed;
    size_t lists, tokens;
  } cases[] = {{"renewed", std::nullopt, false, 1, 0, 2, 1},
               {"no new token", backend::Fault{backend::Fault::Status, 500}, false, 0, 1, 1, 1},
               {"the new one refused too", std::nullopt, true, 0, 1, 2, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Faults of the case before would otherwise hit the token request that comes next.
    services().clearFaults();
    obtainToken();
    // A token of the service's form that it never issued.
    std::string stale = *AppSettings::cachedJWTToken();
    // Changes the last character to "1" if it is "0" and to "0" otherwise, so the token always
    // differs but keeps its form.
    stale.back() = stale.back() == '0' ? '1' : '0';
    AppSettings::setJWTToken(stale);
    // Set only after the first token was obtained, so that the fault meets just the renewal.
    if (c.tokenFault) services().setFault("/token", *c.tokenFault);
    if (c.alwaysRefused) services().setFault("/profile/history", {backend::Fault::Status, 403});
    // Forgets the requests made while preparing, so the counts below start at zero.
    services().clearRequests();
    auto recorder = std::make_shared<Recorder>();
    auto model = std::make_shared<BaseDataModel>();
    model->setIgnoreErrorAlert(true);
    model->setDelegate(recorder);
    model->getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeaders(
        baseUrl() + "/profile/history?start=0&size=10", RequestId::kModule, 0, Value::object(),
        Value{{"Authorization", "JWT " + stale}});
    ASSERT_TRUE(runUntil([&] { return recorder->ready + recorder->failed > 0; }, 10));
    // The condition never holds, so the loop runs for the full 0.3 seconds.
    runUntil([] { return false; }, 0.3);  // nothing more comes
    EXPECT_EQ(recorder->ready, c.ready);
    EXPECT_EQ(recorder->failed, c.failed);
    EXPECT_EQ(countPath("/profile/history"), c.lists);
    EXPECT_EQ(countPath("/token"), c.tokens);
    if (c.lists == 2) {
      auto requests = services().requests();
      // Searches from the end to find the request that was sent again; it must carry the newly
      // stored token and not the refused one.
      auto last = std::find_if(requests.rbegin(), requests.rend(), [](const auto& r) { return r.path == "/profile/history"; });
      EXPECT_EQ(last->headers.at("Authorization"), "JWT " + AppSettings::cachedJWTToken().value_or("?"));
      EXPECT_NE(last->headers.at("Authorization"), "JWT " + stale);
    }
  }
}

}  // namespace
