/*
 * Runs the shared cookie store against a loopback HTTP server and against hand-made cookies. The
 * fixture starts a server for each test; get() lets a reply set a cookie, and cookieHeaderSent()
 * reads back what the next request carried, so the path from reply to store to request is checked
 * end to end. The other tests work on the store or on HttpCookie's conversions directly. They
 * reach the store through the process-wide singleton, the same one the sessions use.
 */
#include "platform/net/CookieStorage.h"

#include "platform/net/HttpSessionManager.h"
#include "platform/net/LoopbackServer.h"
#include "platform/foundation/Singletons.h"
#include "testing/ZelvorTest.h"

#include <cmath>
#include <limits>

namespace {

using net::CookieStorage;
using net::HttpCookie;

class CookieStorageTest : public ZelvorTest {
 protected:
  void SetUp() override {
    ZelvorTest::SetUp();
    server_.start();
  }
  void TearDown() override {
    ZelvorTest::TearDown();
    server_.stop();
  }

  // The Cookie header the server saw with a fresh GET of /echo.
  std::string cookieHeaderSent() {
    auto session = net::HttpSessionManager::manager();
    std::string header = "<no reply>";
    bool done = false;
    session->GET(server_.url("/echo"), nullptr,
                 [&](const std::shared_ptr<net::SessionDataTask>&, const net::ResponseObject& o) {
                   auto* h = o.json() ? platform::findPath(*o.json(), "headers.Cookie") : nullptr;
                   header = h ? h->get<std::string>() : "<none>";
                   done = true;
                 },
                 [&](const std::shared_ptr<net::SessionDataTask>&, const platform::Error&) { done = true; });
    // The callbacks run on later turns of the run loop, so the loop has to be driven here. EXPECT
    // is used because ASSERT returns without a value and cannot stand in a function that returns a
    // string.
    EXPECT_TRUE(runUntil([&] { return done; }));
    return header;
  }

  // Success and failure both count as done: the caller wants the reply's effect on the cookie
  // store and checks that itself.
  void get(const std::string& path) {
    bool done = false;
    net::HttpSessionManager::manager()->GET(
        server_.url(path), nullptr, [&](const std::shared_ptr<net::SessionDataTask>&, const net::ResponseObject&) { done = true; },
        [&](const std::shared_ptr<net::SessionDataTask>&, const platform::Error&) { done = true; });
    ASSERT_TRUE(runUntil([&] { return done; }));
  }

  net::testing::LoopbackServer server_;
};

TEST_F(CookieStorageTest, IdentityCookieFromAReplyIsSentBackAndSurvivesItsPropertyDictionary) {
  auto storage = CookieStorage::sharedStorage();
  get("/cookie?name=KVUN&value=abc123");
  auto cookie = storage->cookieNamed("KVUN");
  ASSERT_TRUE(cookie);
  EXPECT_EQ(cookie->value, "abc123");
  EXPECT_EQ(cookie->domain, "127.0.0.1");
  EXPECT_EQ(cookie->path, "/");
  // No expiry came with the reply, which makes this a session cookie; the store must still send
  // it.
  EXPECT_TRUE(cookie->isSessionOnly());
  EXPECT_EQ(cookieHeaderSent(), "KVUN=abc123");  // another session, same store

  // The settings store's round trip: to properties (kept in the keychain), out of the store, back in.
  platform::Value props = cookie->properties();
  EXPECT_EQ(props[net::kHttpCookieName], "KVUN");
  EXPECT_EQ(props[net::kHttpCookieValue], "abc123");
  EXPECT_EQ(props[net::kHttpCookieDomain], "127.0.0.1");
  EXPECT_EQ(props[net::kHttpCookiePath], "/");
  // The copy in `cookie` outlives the deletion and serves below as the reference for the restored
  // one.
  storage->deleteCookie(*cookie);
  EXPECT_FALSE(storage->cookieNamed("KVUN"));
  EXPECT_EQ(cookieHeaderSent(), "<none>");

  auto restored = HttpCookie::cookieWithProperties(props);
  ASSERT_TRUE(restored);
  EXPECT_EQ(*restored, *cookie);
  // Building a cookie from properties does not store it; only setCookie makes it go out again.
  storage->setCookie(*restored);
  EXPECT_EQ(cookieHeaderSent(), "KVUN=abc123");
}

// Name, domain and path together identify a cookie. Four calls to setCookie leave three cookies,
// because the second one for `a` has the identity of the first and only changes its value from
// "one" to "two".
TEST_F(CookieStorageTest, SetReplacesSameNameDomainAndPathAndDeleteKeepsTheOthers) {
  auto storage = CookieStorage::sharedStorage();
  HttpCookie a{"KVUN", "one", "127.0.0.1", "/", std::nullopt, false, false};
  HttpCookie other{"other", "x", "127.0.0.1", "/", platform::Date{4102444800.0}, false, true};  // year 2100
  HttpCookie elsewhere{"KVUN", "far", ".example.org", "/", std::nullopt, true, false};
  storage->setCookie(a);
  storage->setCookie(other);
  storage->setCookie(elsewhere);
  a.value = "two";
  storage->setCookie(a);
  auto all = storage->cookies();
  ASSERT_EQ(all.size(), 3u);
  // `a` now holds "two", so one match in a list of three also shows that "one" is gone.
  EXPECT_EQ(std::count(all.begin(), all.end(), a), 1);
  EXPECT_EQ(std::count(all.begin(), all.end(), other), 1);
  EXPECT_EQ(std::count(all.begin(), all.end(), elsewhere), 1);

  storage->deleteCookie(a);
  all = storage->cookies();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(storage->cookieNamed("KVUN")->value, "far");
  // Only cookies for this host go out; the secure one for another domain does not.
  EXPECT_EQ(cookieHeaderSent(), "other=x");
}

TEST_F(CookieStorageTest, PropertyDictionaries) {
  HttpCookie c{"KVUN", "v", ".example.org", "/api", platform::Date{4102444800.0}, true, true};
  auto p = c.properties();
  ASSERT_TRUE(platform::dateOf(p[net::kHttpCookieExpires]));
  EXPECT_EQ(*platform::dateOf(p[net::kHttpCookieExpires]), 4102444800.0);
  // The flag travels as the text "TRUE", not as a boolean.
  EXPECT_EQ(p[net::kHttpCookieSecure], "TRUE");
  EXPECT_EQ(HttpCookie::cookieWithProperties(p), c);

  struct Case {
    const char* what;
    platform::Value props;
    bool accepted;
  };
  // The checks after the loop pick entries 0 and 1 by index, so new cases belong at the end. The
  // rejected characters are ones that carry structure elsewhere: tabs separate the fields of
  // curl's cookie lines, line breaks end them, and a semicolon ends a pair in a Cookie header.
  std::vector<Case> cases = {
      {"minimal, path defaults to /", {{"Name", "a"}, {"Value", "b"}, {"Domain", "h"}}, true},
      {"expires as seconds", {{"Name", "a"}, {"Value", "b"}, {"Domain", "h"}, {"Expires", 4102444800.0}}, true},
      {"no name", {{"Value", "b"}, {"Domain", "h"}}, false},
      {"no domain", {{"Name", "a"}, {"Value", "b"}}, false},
      {"not a dictionary", platform::Value::array({1, 2}), false},
      {"tab in value", {{"Name", "a"}, {"Value", "b\tEVIL\tc"}, {"Domain", "h"}}, false},
      {"newline in name", {{"Name", "a\nb"}, {"Value", "b"}, {"Domain", "h"}}, false},
      {"semicolon in name", {{"Name", "a;b"}, {"Value", "b"}, {"Domain", "h"}}, false},
  };
  for (auto& c : cases) EXPECT_EQ(HttpCookie::cookieWithProperties(c.props).has_value(), c.accepted) << c.what;
  auto minimal = HttpCookie::cookieWithProperties(cases[0].props);
  EXPECT_EQ(minimal->path, "/");
  EXPECT_TRUE(minimal->isSessionOnly());
  EXPECT_FALSE(HttpCookie::cookieWithProperties(cases[1].props)->isSessionOnly());
}

TEST_F(CookieStorageTest, ExpiriesBeyondAnyCalendarAreHeldAtTheLastOne) {
  // Expiries from a reply, a keychain item or another program's dictionary can be any number.
  struct Case {
    double expires;
    bool listed;
  };
  const double kLatest = 253402300799.0;
  // 9.3e18 lies just above the largest signed 64-bit integer (about 9.22e18), so a plain cast
  // would overflow. NaN counts as far away, not as past. 0.5 is long past and must not be cut to
  // 0, which curl's cookie lines use for a session cookie.
  const Case cases[] = {{1e300, true}, {9.3e18, true}, {std::numeric_limits<double>::infinity(), true},
                        {std::nan(""), true}, {-1e300, false}, {0.5, false}, {4102444800.0, true}};
  auto storage = CookieStorage::sharedStorage();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expires);
    storage->setCookie(HttpCookie{"far", "v", "h", "/", platform::Date{c.expires}, false, false});
    auto back = storage->cookieNamed("far");
    ASSERT_EQ(back.has_value(), c.listed);
    if (back) {
      // Only the ordinary date comes back unchanged; the other listed cases are all held at
      // kLatest.
      EXPECT_EQ(back->expiresDate->secondsSince1970, c.expires == 4102444800.0 ? c.expires : kLatest);
    }
    // The expiry is no part of a cookie's identity, so this deletes it without one and the next
    // case starts clean.
    storage->deleteCookie(HttpCookie{"far", "v", "h", "/", std::nullopt, false, false});
  }
  // A line of curl's list with an expiry past its integers reads as that far date.
  auto line = HttpCookie::fromCookieListLine("h\tFALSE\t/\tFALSE\t99999999999999999999\tn\tv");
  ASSERT_TRUE(line.has_value());
  // The holding seen above is the store's work: a line that is merely parsed keeps a date past
  // kLatest.
  EXPECT_GT(line->expiresDate->secondsSince1970, kLatest);
}

TEST_F(CookieStorageTest, ResetStartsEmpty) {
  CookieStorage::sharedStorage()->setCookie(HttpCookie{"KVUN", "v", "h", "/", std::nullopt, false, false});
  // The store is fetched anew on each side of the reset; a pointer kept from before would still
  // refer to the old one.
  platform::Singletons::resetForTesting();
  EXPECT_TRUE(CookieStorage::sharedStorage()->cookies().empty());
}

}  // namespace
