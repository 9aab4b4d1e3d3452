// The real client against the stand-in back end, in-process: what the application's requests meet.

#include "platform/net/CookieStorage.h"
#include "platform/net/HttpSessionManager.h"
#include "testing/BackendFixture.h"

#include <optional>

using net::HttpSessionManager;
using net::ResponseObject;

namespace {

// What one request left behind. Either callback sets done as its last step, so a test that has
// waited for it finds the other fields filled. Only the success callback fills status; after a
// failure it stays 0.
struct ClientOutcome {
  bool done = false;
  std::optional<ResponseObject> object;
  std::optional<platform::Error> error;
  long status = 0;
};

// The callback writes through a reference, so the outcome must live until the request has ended.
HttpSessionManager::Success onSuccess(ClientOutcome& o) {
  return [&o](const std::shared_ptr<net::SessionDataTask>& task, const ResponseObject& r) {
    o.object = r;
    if (task->response()) o.status = task->response()->statusCode;
    o.done = true;
  };
}

HttpSessionManager::Failure onFailure(ClientOutcome& o) {
  return [&o](const std::shared_ptr<net::SessionDataTask>&, const platform::Error& e) {
    o.error = e;
    o.done = true;
  };
}

}  // namespace

class BackendClientTest : public BackendTest {
 protected:
  ClientOutcome get(const std::shared_ptr<HttpSessionManager>& session, const std::string& path,
              const platform::Value& params = platform::Value::object()) {
    ClientOutcome o;
    session->GET(baseUrl() + path, params, onSuccess(o), onFailure(o));
    // An EXPECT is used because the ASSERT macros return without a value and do not compile in a
    // function that returns one.
    EXPECT_TRUE(runUntil([&] { return o.done; }, 10));
    return o;
  }
};

TEST_F(BackendClientTest, RequestsReachTheBackEndWithSessionHeadersAndBodies) {
  auto session = HttpSessionManager::manager();
  session->requestSerializer()->setValueForHTTPHeaderField("abc", "X-Session");
  // The space and the ampersand would break the query if sent as they are, so getting the value
  // back whole shows that it was escaped.
  ClientOutcome first = get(session, "/debug/echo", {{"brand", "004"}, {"q", "a b&c"}});
  ASSERT_TRUE(first.object && first.object->json());
  EXPECT_EQ((*first.object->json())["query"]["q"], "a b&c");
  // No header is set for this second request: the one given to the serializer must go with later
  // requests of the session as well.
  ClientOutcome second = get(session, "/debug/echo");
  ASSERT_TRUE(second.object && second.object->json());
  EXPECT_EQ((*second.object->json())["headers"].value("X-Session", ""), "abc");

  ClientOutcome form;
  session->POST(baseUrl() + "/debug/echo", {{"k", "v"}}, onSuccess(form), onFailure(form));
  ASSERT_TRUE(runUntil([&] { return form.done; }, 10));
  ASSERT_TRUE(form.object && form.object->json());
  EXPECT_EQ((*form.object->json())["form"]["k"], "v");

  // The serializer decides the form of the body. As JSON, the 3 must come back as a number, where
  // a form would carry it as text.
  auto jsonSession = HttpSessionManager::manager();
  jsonSession->setRequestSerializer(net::JsonRequestSerializer::serializer());
  ClientOutcome json;
  jsonSession->POST(baseUrl() + "/debug/echo", {{"n", 3}}, onSuccess(json), onFailure(json));
  ASSERT_TRUE(runUntil([&] { return json.done; }, 10));
  ASSERT_TRUE(json.object && json.object->json());
  EXPECT_EQ((*json.object->json())["json"]["n"], 3);

  auto log = services().requests();
  // Two GETs, the form POST and the JSON POST make four entries, so index 2 is the form POST.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[2].method, "POST");
  EXPECT_EQ(log[2].body, "k=v");
}

// Runs one request per fault and compares the outcome with the table. An empty body counts as a
// success with a nil object, while a malformed one is an error.
TEST_F(BackendClientTest, FaultsOfTheBackEndBecomeTheClientsErrors) {
  struct Case {
    const char* spec;
    bool fails;
    long code;          // expected error code when it fails
    bool nilObject;     // expected nil response object when it succeeds
  } cases[] = {
      {"/debug/echo=status:500", true, platform::kUrlErrorBadServerResponse, false},
      {"/debug/echo=drop", true, -1005, false},
      {"/debug/echo=delay:3", true, platform::kUrlErrorTimedOut, false},
      {"/debug/echo=empty", false, 0, true},
      {"/debug/echo=malformed", true, 3840, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spec);
    auto fault = backend::Services::parseFault(c.spec);
    ASSERT_TRUE(fault);
    // The faults of the previous case are removed first, so that each case meets only its own.
    services().clearFaults();
    services().setFault(fault->first, fault->second);
    auto session = HttpSessionManager::manager();
    // Shorter than the wait in the delay:3 case, so there the client gives up before the reply
    // comes.
    session->requestSerializer()->setTimeoutInterval(0.5);
    ClientOutcome o = get(session, "/debug/echo");
    EXPECT_EQ(o.error.has_value(), c.fails);
    if (c.fails && o.error) {
      EXPECT_EQ(o.error->code, c.code);
      // In this case a reply did arrive, so the error must carry it, with its status and the full
      // URL.
      if (c.code == platform::kUrlErrorBadServerResponse) {
        ASSERT_TRUE(o.error->response);
        EXPECT_EQ(o.error->response->statusCode, 500);
        EXPECT_EQ(o.error->response->url, baseUrl() + "/debug/echo");
      }
    }
    if (!c.fails && o.object) {
      EXPECT_EQ(o.object->isNil(), c.nilObject);
    }
  }
}

TEST_F(BackendClientTest, IdentityCookieFromTheTokenRouteIsSentBackAndSurvivesItsPropertyDictionary) {
  auto session = HttpSessionManager::manager();
  ClientOutcome token;
  // The parameters travel in the URL and the body stays empty. The kvun value is expected back as
  // the value of the KVUN cookie.
  session->POST(baseUrl() + "/token?brand=004&device=003_1&kvun=abc-123", platform::Value::object(),
                onSuccess(token), onFailure(token));
  ASSERT_TRUE(runUntil([&] { return token.done; }, 10));
  ASSERT_FALSE(token.error) << token.error->localizedDescription();

  auto storage = net::CookieStorage::sharedStorage();
  auto cookie = storage->cookieNamed("KVUN");
  ASSERT_TRUE(cookie);
  EXPECT_EQ(cookie->value, "abc-123");

  // Kept aside as a dictionary, dropped from the jar, and put back: the next request carries it again.
  platform::Value props = cookie->properties();
  storage->deleteCookie(*cookie);
  // Without this check, the last request could pass with the first cookie, even if the restored
  // one never reached the jar.
  EXPECT_FALSE(storage->cookieNamed("KVUN"));
  auto restored = net::HttpCookie::cookieWithProperties(props);
  ASSERT_TRUE(restored);
  storage->setCookie(*restored);

  ClientOutcome echo = get(session, "/debug/echo");
  ASSERT_TRUE(echo.object && echo.object->json());
  // A missing header reads as an empty string, which fails the search. Searching for the pair, not
  // comparing the whole header, leaves room for other cookies.
  EXPECT_NE((*echo.object->json())["headers"].value("Cookie", "").find("KVUN=abc-123"), std::string::npos);
}
