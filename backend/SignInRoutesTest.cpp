// The sign-in service of the stand-in back end, spoken to as a client and a login page would.
#include "ZelvorSourceDir.h"
#include "backend/Services.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Value.h"
#include "platform/security/Pkcs12Identity.h"
#include "platform/security/RequestorKeySettings.h"
#include "testing/BackendFixture.h"

#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <sstream>


namespace {

using platform::Value;

// The helpers below fall back to this device; authz() takes no device and so speaks for this one
// alone.
constexpr const char* kDevice = "device-1";
// Login and sign-out both end on this address. The HTTP client does not follow redirects unless
// told to, so the tests see the 302 and its Location header themselves.
constexpr const char* kCompletion = "zelvor://signin/complete";

// Signs the given text with the keystore's key and returns it in Base64. Any text can be signed,
// so signature("ZELVOX") is a well-formed signature that fails only because the set-up names
// another requestor.
std::string signature(const std::string& requestor) {
  auto passphrase = security::RequestorKeySettings::readPassphrase();
  auto key = security::Pkcs12Identity::importFile(security::RequestorKeySettings::keystorePath(), passphrase.value());
  return platform::Base64::encode(*key->signRawPkcs1(requestor));
}

// Percent-encodes every byte that is not a letter or digit. Base64 needs this in a form body: a
// bare '+' would be read as a space, while "%2B" comes back as '+'. The loop takes bytes as
// unsigned because std::isalnum is undefined for negative values.
std::string encode(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c)) {
      out += static_cast<char>(c);
    } else {
      // Room for '%', two hex digits and the closing zero: '=' is 0x3D and becomes "%3D".
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

// Builds the resource text that authz() and the entitlement calls send. The arguments go in
// without XML escaping, so pass plain text only; an empty guid or rating leaves its element
// present but empty, which some cases rely on.
std::string resource(const std::string& requestor, const std::string& guid, const std::string& rating) {
  return "<rss version=\"2.0\" xmlns:media=\"http://search.yahoo.com/mrss/\"><channel><title>" + requestor +
         "</title><item><title>Episode</title><guid>" + guid + "</guid><media:rating scheme=\"urn:v-chip\">" + rating +
         "</media:rating></item></channel></rss>";
}

// Each helper opens its own client, so nothing carries over between calls but the state the
// service keeps per device id. A test normally goes through setUp(), then login(), then authn() or
// authz().
class SignInRoutesTest : public BackendTest {
 protected:
  httplib::Client client() {
    httplib::Client c(baseUrl());
    c.set_read_timeout(5, 0);
    return c;
  }
  std::string ids(const std::string& device = kDevice) { return "requestor_id=ZELVOR&device_id=" + device; }
  // A request that got no answer becomes status 0, which matches no HTTP status, so the caller's
  // expectation fails. A body that is not JSON becomes a null value.
  std::pair<int, Value> reply(const httplib::Result& r) {
    if (!r) return {0, Value()};
    return {r->status, platform::parseJson(r->body).value_or(Value())};
  }
  // An ordinary helper, not the test framework's SetUp hook: the names differ in case, so each
  // test must call it itself. The signature covers only the requestor, which is why one signature
  // serves several devices.
  std::pair<int, Value> setUp(const std::string& signed64, const std::string& device = kDevice) {
    auto c = client();
    return reply(c.Post("/signin/requestor", ids(device) + "&signed_requestor_id=" + encode(signed64), kForm));
  }
  // Asks whether the device is signed in. The tests tell its refusals apart by errorCode:
  // "Requestor Not Set" before a set-up, "User Not Authenticated" after a set-up but before a
  // login.
  std::pair<int, Value> authn(const std::string& device = kDevice) {
    auto c = client();
    return reply(c.Get("/signin/authn?" + ids(device)));
  }
  std::pair<int, Value> authz(const std::string& rss) {
    auto c = client();
    return reply(c.Post("/signin/authz", ids() + "&resource=" + encode(rss), kForm));
  }
  // Loads the login page and posts its form back with the page's cookie, as the login web view does.
  httplib::Result login(const std::string& provider, const std::string& user, const std::string& password,
                        bool withCookie = true, const std::string& device = kDevice) {
    auto c = client();
    auto page = c.Get("/signin/login?" + ids(device) + "&provider=" + provider);
    // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return void.
    EXPECT_TRUE(page && page->status == 200);
    std::string body = page ? page->body : "";
    const std::string marker = "name=\"nonce\" value=\"";
    size_t at = body.find(marker);
    EXPECT_NE(at, std::string::npos);
    // The nonce is the 32 characters after the marker. The npos check matters: npos plus the
    // marker's 20 characters would wrap round to offset 19 and cut out unrelated text or throw.
    std::string nonce = at == std::string::npos ? "" : body.substr(at + marker.size(), 32);
    httplib::Headers headers;
    // The client keeps no cookies, so the page's cookie is rebuilt by hand from the nonce. Without
    // it the form still carries the right nonce, which leaves the cookie as the only thing
    // missing.
    if (withCookie) headers.emplace("Cookie", "signin_login=" + nonce);
    return c.Post("/signin/login", headers,
                  ids(device) + "&provider=" + provider + "&nonce=" + nonce + "&username=" + encode(user) +
                      "&password=" + encode(password),
                  kForm);
  }
};

TEST_F(SignInRoutesTest, RequestorSetUpChecksTheSignatureWithTheKeysCertificate) {
  auto [status, body] = setUp(signature("ZELVOR"));
  EXPECT_EQ(status, 200);
  EXPECT_EQ(body.value("status", 0), 1);

  // A signature of another text, a damaged one and none at all are refused, and the refusal sticks.
  for (const std::string& bad : {signature("ZELVOX"), std::string("AAAA"), std::string()}) {
    // This device has had no good set-up, so the authn() call after the loop shows that a refused
    // one does not count as a set-up.
    auto [badStatus, badBody] = setUp(bad, "device-2");
    EXPECT_EQ(badStatus, 403);
    EXPECT_EQ(badBody.value("errorCode", ""), "Invalid Signature");
  }
  EXPECT_EQ(authn("device-2").second.value("errorCode", ""), "Requestor Not Set");

  // A refused set-up changes nothing: a device that is set up and signed in stays so, whoever sends a bad
  // signature with its id.
  ASSERT_EQ(login("NorthCable", "north", "north-test-1")->status, 302);
  for (const std::string& bad : {signature("ZELVOX"), std::string("AAAA"), std::string()}) {
    // Sent for the default device, the one just signed in. The authn() call after each try would
    // show a lost set-up or sign-in at once.
    EXPECT_EQ(setUp(bad).first, 403);
    auto [signedIn, state] = authn();
    EXPECT_EQ(signedIn, 200) << state;
    EXPECT_EQ(state.value("provider", ""), "NorthCable");
  }

  auto c = client();
  // The signature is a true one for "OTHER", so the 404 comes from the requestor being unknown and
  // not from a bad signature.
  auto unknown = reply(c.Post("/signin/requestor", "requestor_id=OTHER&device_id=d&signed_requestor_id=" +
                                                       encode(signature("OTHER")),
                              kForm));
  EXPECT_EQ(unknown.first, 404);
}

// Each brand's configuration names its own requestor id: the service must know every one of them, or that
// brand's set-up and login page fail.
TEST_F(SignInRoutesTest, EveryBrandsRequestorCanBeSetUp) {
  // Finds the first string "requestorId" at any depth, looking at an object's own key before its
  // children. It is a std::function because a plain lambda could not call itself by name. The
  // result is empty when there is none.
  std::function<std::string(const Value&)> requestorId = [&](const Value& v) -> std::string {
    if (v.is_object() && v.contains("requestorId") && v["requestorId"].is_string()) return v["requestorId"];
    if (v.is_structured())
      for (const auto& item : v)
        if (auto id = requestorId(item); !id.empty()) return id;
    return {};
  };
  int brands = 0;
  for (const auto& entry : std::filesystem::directory_iterator(ZELVOR_SOURCE_DIR "/backend/data")) {
    std::ifstream file(entry.path() / "config.json");
    // Entries without a readable config.json, plain files included, are not brands and do not
    // count.
    if (!file) continue;
    std::stringstream text;
    text << file.rdbuf();
    std::string id = requestorId(platform::parseJson(text.str()).value_or(Value()));
    SCOPED_TRACE(entry.path().filename().string() + ": " + id);
    ASSERT_FALSE(id.empty());
    ++brands;
    auto c = client();
    // Every brand uses device id "d", so each set-up after the first follows another brand's on
    // the same device and must still be accepted.
    auto r = reply(c.Post("/signin/requestor",
                          "requestor_id=" + id + "&device_id=d&signed_requestor_id=" + encode(signature(id)), kForm));
    EXPECT_EQ(r.first, 200);
    auto page = c.Get("/signin/login?requestor_id=" + id + "&device_id=d&provider=NorthCable");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    // The title holds the provider's display name with its space, not the id "NorthCable" from the
    // query.
    EXPECT_NE(page->body.find("<title>Sign in to North Cable</title>"), std::string::npos);
  }
  // Without this count the test would pass with nothing checked if the directory held no
  // configurations.
  EXPECT_GE(brands, 3);
}

TEST_F(SignInRoutesTest, LoginFormSignsTheDeviceInOnlyWithItsCookieAndTheTestAccount) {
  setUp(signature("ZELVOR"));
  EXPECT_EQ(authn().second.value("errorCode", ""), "User Not Authenticated");

  auto wrong = login("NorthCable", "north", "wrong");
  ASSERT_TRUE(wrong);
  // A wrong password is no HTTP error: the page comes back with status 200 and a message.
  EXPECT_EQ(wrong->status, 200);
  EXPECT_NE(wrong->body.find("not right"), std::string::npos);

  auto noCookie = login("NorthCable", "north", "north-test-1", false);
  ASSERT_TRUE(noCookie);
  EXPECT_EQ(noCookie->status, 403);
  // The password was right in the try without the cookie, so this shows that the refusal came
  // before any sign-in was recorded.
  EXPECT_EQ(authn().first, 401);

  auto right = login("NorthCable", "north", "north-test-1");
  ASSERT_TRUE(right);
  EXPECT_EQ(right->status, 302);
  EXPECT_EQ(right->get_header_value("Location"), kCompletion);

  auto [status, body] = authn();
  EXPECT_EQ(status, 200);
  EXPECT_EQ(body.value("provider", ""), "NorthCable");
  EXPECT_EQ(body.value("userId", ""), "nc-000101");
  // Another device is not signed in by it.
  setUp(signature("ZELVOR"), "device-3");
  // This device has been set up, so the 401 means that nobody is signed in on it and not that its
  // set-up is missing.
  EXPECT_EQ(authn("device-3").first, 401);

  auto c = client();
  auto meta = reply(c.Get("/signin/metadata?" + ids() + "&name=tokenSource"));
  EXPECT_EQ(meta.second.value("value", ""), "Provider");
}

// Password tries are limited per account and device: after five failures the account's login on that
// device pauses for 15 minutes of the service's clock, refusing the right password too with a page that
// says so; another device or another account is not held up by it.
TEST_F(SignInRoutesTest, LoginPausesAfterFiveFailedTriesOfAnAccountOnADevice) {
  setUp(signature("ZELVOR"));
  setUp(signature("ZELVOR"), "device-3");
  // Four failures still get the ordinary page; the fifth is the one that starts the pause and is
  // itself answered with 429.
  for (int i = 1; i <= 4; ++i) {
    auto wrong = login("NorthCable", "north", "wrong-" + std::to_string(i));
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 200) << i;
    EXPECT_NE(wrong->body.find("not right"), std::string::npos) << i;
  }
  auto fifth = login("NorthCable", "north", "wrong-5");
  ASSERT_TRUE(fifth);
  EXPECT_EQ(fifth->status, 429);
  EXPECT_NE(fifth->body.find("Too many sign-in attempts"), std::string::npos) << fifth->body;
  EXPECT_NE(fifth->body.find("try again in 15 minutes"), std::string::npos) << fifth->body;
  // The header gives the pause in seconds: 15 * 60 = 900.
  EXPECT_EQ(fifth->get_header_value("Retry-After"), "900");

  // 870 seconds into the 900-second pause, 30 seconds are left and the page must round them up to
  // "1 minute". The sums need the failures above to have happened at kStartDate.
  services().setFixedTime(kStartDate + 14 * 60 + 30);
  auto right = login("NorthCable", "north", "north-test-1");
  ASSERT_TRUE(right);
  EXPECT_EQ(right->status, 429) << "the right password too, while paused";
  EXPECT_NE(right->body.find("try again in 1 minute."), std::string::npos) << right->body;
  EXPECT_EQ(authn().first, 401);
  EXPECT_EQ(login("NorthCable", "north", "north-test-1", true, "device-3")->status, 302) << "another device";
  EXPECT_EQ(login("SkyLink", "sky", "sky-test-2")->status, 302) << "another account";

  // Once the pause is over the account signs in again; failures further apart than a pause never add up.
  services().setFixedTime(kStartDate + 15 * 60);
  // Exactly 900 seconds after the fifth failure the pause is already over, so its end is not part
  // of it.
  EXPECT_EQ(login("NorthCable", "north", "north-test-1")->status, 302);
  // Eight failures, well past the limit of five, but each 901 seconds after the one before. A
  // count that never forgot old failures would answer 429 within this loop.
  for (int i = 0; i < 8; ++i) {
    services().setFixedTime(kStartDate + 15 * 60 + (i + 1) * 901.0);
    auto wrong = login("NorthCable", "north", "wrong");
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 200) << i;
  }
}

TEST_F(SignInRoutesTest, AuthorisationFollowsTheProvidersRatingsAndTokensExpire) {
  services().setFixedTime(1780315200.0);
  setUp(signature("ZELVOR"));
  EXPECT_EQ(authz(resource("ZELVOR", "v1", "TV-Y")).first, 401);  // not signed in yet
  ASSERT_TRUE(login("SkyLink", "sky", "sky-test-2"));

  // These cases run as the SkyLink account, which allows TV-Y, TV-G and TV-Y7-FV but not TV-PG. An
  // incomplete or empty rating is refused like one that is too high, and a resource without a guid
  // or with broken XML is a 400 rather than a 403.
  struct Case {
    std::string rss;
    int status;
    std::string code;
  } cases[] = {
      {resource("ZELVOR", "v1", "TV-Y"), 200, ""},
      {resource("ZELVOR", "v1", "TV-G"), 200, ""},
      {resource("ZELVOR", "v1", "TV-Y7-FV"), 200, ""},
      {resource("ZELVOR", "v1", "TV-PG"), 403, "Rating Not Allowed"},
      {resource("ZELVOR", "v1", "TV-PG-V"), 403, "Rating Not Allowed"},
      {resource("ZELVOR", "v1", "TV-"), 403, "Rating Not Allowed"},
      {resource("ZELVOR", "v1", ""), 403, "Rating Not Allowed"},
      {resource("OTHER", "v1", "TV-Y"), 403, "Requestor Mismatch"},
      {resource("ZELVOR", "", "TV-Y"), 400, "Invalid Resource"},
      {"<rss><channel>", 400, "Invalid Resource"},
      {"not xml", 400, "Invalid Resource"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rss);
    auto [status, body] = authz(c.rss);
    EXPECT_EQ(status, c.status);
    if (c.status != 200) {
      EXPECT_EQ(body.value("errorCode", ""), c.code);
    }
  }

  auto [status, body] = authz(resource("ZELVOR", "v9", "TV-Y"));
  ASSERT_EQ(status, 200);
  std::string token = body.value("token", "");
  // The resource must come back exactly as it was sent, since the token is granted for that text.
  EXPECT_EQ(body.value("resource", ""), resource("ZELVOR", "v9", "TV-Y"));
  EXPECT_EQ(body.value("ttl", 0.0), 420.0);
  auto c = client();
  // The fallback is false here and true in the check after expiry, so a reply without "valid"
  // fails both.
  EXPECT_TRUE(reply(c.Get("/signin/token?token=" + token)).second.value("valid", false));
  // One second past the token's life of 420 seconds.
  services().setFixedTime(1780315200.0 + 421);
  EXPECT_FALSE(reply(c.Get("/signin/token?token=" + token)).second.value("valid", true));
}

TEST_F(SignInRoutesTest, SignOutPageEndsTheSignInAndItsTokens) {
  setUp(signature("ZELVOR"));
  ASSERT_TRUE(login("NorthCable", "north", "north-test-1"));
  std::string token = authz(resource("ZELVOR", "v1", "TV-Y")).second.value("token", "");
  // An empty token would be invalid anyway and would make the check after sign-out prove nothing.
  ASSERT_FALSE(token.empty());

  auto c = client();
  auto out = c.Get("/signin/logout?" + ids());
  ASSERT_TRUE(out);
  EXPECT_EQ(out->status, 302);
  EXPECT_EQ(out->get_header_value("Location"), kCompletion);
  // The error is not "Requestor Not Set": sign-out ends the sign-in but leaves the device's set-up
  // in place.
  EXPECT_EQ(authn().second.value("errorCode", ""), "User Not Authenticated");
  EXPECT_FALSE(reply(c.Get("/signin/token?token=" + token)).second.value("valid", true));
  EXPECT_EQ(authz(resource("ZELVOR", "v1", "TV-Y")).first, 401);
}

TEST_F(SignInRoutesTest, ProviderListCarriesTiers) {
  auto c = client();
  auto [status, body] = reply(c.Get("/signin/providers?requestor_id=ZELVOR"));
  ASSERT_EQ(status, 200);
  const Value& list = body["providers"];
  // Stops the test on a wrong size, so the indexing below stays within the list.
  ASSERT_EQ(list.size(), 20u);
  EXPECT_EQ(list[0].value("id", ""), "NorthCable");
  EXPECT_EQ(list[0].value("tier", ""), "0");
  EXPECT_EQ(list[3].value("tier", ""), "1");
  // rfind with start position 0 can match only at the front, so this checks that the logo address
  // begins with the server's own base address.
  EXPECT_EQ(list[0].value("logo", "").rfind(baseUrl(), 0), 0u);
}

}  // namespace

namespace {

// The entitlement service takes a media token only as the sign-in service issued it: for that resource and
// video, to that requestor, unexpired, while the sign-in it was granted under stands.
TEST_F(SignInRoutesTest, EntitlementTakesOnlyTokensTheServiceIssued) {
  services().setFixedTime(1780315200.0);
  setUp(signature("ZELVOR"));
  ASSERT_TRUE(login("NorthCable", "north", "north-test-1"));
  // The first video needs a token; the second is free, and serves here to get a genuine token for
  // a different video.
  const std::string locked = "v-1001-102", other = "v-1001-101";
  std::string granted = resource("ZELVOR", locked, "TV-Y");
  std::string token = authz(granted).second.value("token", "");
  ASSERT_FALSE(token.empty());
  std::string otherResource = resource("ZELVOR", other, "TV-Y");
  std::string otherToken = authz(otherResource).second.value("token", "");
  std::string liveResource = resource("ZELVOR", "zelvor-east", "TV-Y");  // the channel's id is its item
  std::string liveToken = authz(liveResource).second.value("token", "");
  ASSERT_FALSE(liveToken.empty());

  // Posts one entitlement request and reduces the reply to a word: the error code if there is one,
  // otherwise "granted". Refusals also come with HTTP status 200, so the status alone says nothing
  // about the outcome.
  auto entitle = [&](const std::string& type, const std::string& video, const std::string& tok,
                     const std::string& res, const std::string& requestor = "ZELVOR") {
    auto c = client();
    std::string form = "brand=004&device=003_1&video_type=" + type + "&video_id=" + video +
                       "&auth_flag=1&token_type=ap&adobe_requestor_id=" + requestor + "&adobe_resource_id=" +
                       encode(res) + "&token=" + encode(tok);
    auto [status, body] = reply(c.Post("/entitlement/auth", form, kForm));
    EXPECT_EQ(status, 200);
    const Value* code = platform::findPath(body, "entitlement.errors.error.@code");
    return code && code->is_string() ? code->get<std::string>() : std::string("granted");
  };
  // Token and resource have to match each other and also the video. In "another video's token" the
  // two belong together, so only the video id can cause the refusal. The live rows send no video
  // id, and the channel is matched through the guid "zelvor-east".
  struct Case {
    const char* what;
    std::string type, video, token, resource, requestor, outcome;
  } cases[] = {
      {"the token as issued", "lf", locked, token, granted, "ZELVOR", "granted"},
      {"the live channel with its own token", "lv", "", liveToken, liveResource, "ZELVOR", "granted"},
      {"the live channel with an episode's token", "lv", "", token, granted, "ZELVOR", "4010"},
      {"an episode with the live channel's token", "lf", locked, liveToken, liveResource, "ZELVOR", "4010"},
      {"a made-up token", "lf", locked, "0123456789abcdef", granted, "ZELVOR", "4010"},
      {"no token", "lf", locked, "", granted, "ZELVOR", "4010"},
      {"another resource's text", "lf", locked, token, otherResource, "ZELVOR", "4010"},
      {"another video's token", "lf", locked, otherToken, otherResource, "ZELVOR", "4010"},
      {"another requestor", "lf", locked, token, granted, "ZELVORPLAY", "4010"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(entitle(c.type, c.video, c.token, c.resource, c.requestor), c.outcome);
  }
  // A free video needs no token at all.
  EXPECT_EQ(entitle("lf", "v-1001-101", "", ""), "granted");

  // Expiry, then a fresh grant; sign-out takes every token of the device with it.
  services().setFixedTime(1780315200.0 + 421);
  EXPECT_EQ(entitle("lf", locked, token, granted), "4010");
  // No new login is needed: the sign-in outlives the 420-second token, so a fresh one can be
  // granted at once.
  std::string renewed = authz(granted).second.value("token", "");
  EXPECT_EQ(entitle("lf", locked, renewed, granted), "granted");
  auto c = client();
  ASSERT_TRUE(c.Get("/signin/logout?" + ids()));
  // The clock has not moved since the renewed token was granted, so it is refused because of the
  // sign-out and not because of its age.
  EXPECT_EQ(entitle("lf", locked, renewed, granted), "4010");
}

}  // namespace
