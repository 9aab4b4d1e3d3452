// The account service of single sign-on and the sign-in service's side of it, spoken to as the platform's
// client, the picker page and the sign-in client would.
#include "backend/Services.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Value.h"
#include "platform/security/Pkcs12Identity.h"
#include "platform/security/RequestorKeySettings.h"
#include "testing/BackendFixture.h"
#include "testing/SignInPages.h"

#include <httplib.h>

namespace {

using platform::Value;


// Drives the account service and the sign-in service over HTTP: a provider is chosen on the picker
// page, the account hands an assertion to an application, and the sign-in service exchanges it for
// a device's sign-in. A device is registered first, through setUp, with the requestor's name
// signed by the keystore's key. That signature is Base64, so its '+', '/' and '=' are
// percent-encoded; a bare '+' in a form body would be read as a space. The server keeps the choice
// and the sign-ins between requests, so the steps of a test depend on their order.
std::string formEncodedSignature(const std::string& requestor) {
  auto passphrase = security::RequestorKeySettings::readPassphrase();
  auto key = security::Pkcs12Identity::importFile(security::RequestorKeySettings::keystorePath(), passphrase.value());
  std::string raw = platform::Base64::encode(*key->signRawPkcs1(requestor));
  std::string out;
  for (char c : raw) out += c == '+' ? "%2B" : c == '/' ? "%2F" : c == '=' ? "%3D" : std::string(1, c);
  return out;
}

class SingleSignOnRoutesTest : public BackendTest {
 protected:
  httplib::Client client() {
    httplib::Client c(baseUrl());
    c.set_read_timeout(5, 0);
    return c;
  }
  // A request that got no answer becomes status 0, which matches no status a test expects, and a
  // body that isn't JSON becomes an empty Value.
  std::pair<int, Value> reply(const httplib::Result& r) {
    if (!r) return {0, Value()};
    return {r->status, platform::parseJson(r->body).value_or(Value())};
  }
  std::string account(const std::string& name) { return baseUrl() + "/sso/accounts/" + name; }
  std::string ids(const std::string& device) { return "requestor_id=ZELVOR&device_id=" + device; }
  void setUp(const std::string& device) {
    auto c = client();
    ASSERT_EQ(reply(c.Post("/signin/requestor", ids(device) + "&signed_requestor_id=" + formEncodedSignature("ZELVOR"), kForm)).first, 200);
  }
  // The default application is the requestor that ids() names, so redeem can use the assertion;
  // another name yields one made out to a different application.
  std::pair<int, Value> handBack(const std::string& name, const std::string& app = "ZELVOR") {
    auto c = client();
    return reply(c.Get("/sso/accounts/" + name + "/provider?app=" + app));
  }
  std::pair<int, Value> redeem(const std::string& device, const std::string& assertion) {
    auto c = client();
    return reply(c.Post("/signin/sso", ids(device) + "&assertion=" + assertion, kForm));
  }
  std::pair<int, Value> authn(const std::string& device) {
    auto c = client();
    return reply(c.Get("/signin/authn?" + ids(device)));
  }
};

TEST_F(SingleSignOnRoutesTest, AccessStatusIsTheAccountsOwn) {
  auto c = client();
  // The -1 stands for a missing field, so a reply without a status can't pass for either
  // account's.
  EXPECT_EQ(reply(c.Get("/sso/accounts/granted/access")).second.value("status", -1), 3);
  EXPECT_EQ(reply(c.Get("/sso/accounts/denied/access")).second.value("status", -1), 2);
  auto [status, body] = reply(c.Get("/sso/accounts/nobody/access"));
  EXPECT_EQ(status, 404);
  EXPECT_EQ(body.value("errorCode", ""), "Unknown Account");
  // A denied account shows no picker and hands back nothing.
  EXPECT_EQ(reply(c.Get("/sso/accounts/denied/picker")).first, 403);
  EXPECT_EQ(handBack("denied").first, 403);
}

TEST_F(SingleSignOnRoutesTest, PickerChoiceSignsADeviceInOnceThroughItsAssertion) {
  setUp("device-1");
  EXPECT_EQ(handBack("granted").first, 404) << "nobody signed in yet";

  // The picker offers the providers it signs in with, narrowed to the application's list; the others are
  // left to the application.
  auto c = client();
  // The decoded list is "NorthCable,Hilltop". North Cable is shown, Hilltop is left out although
  // the list names it, and SkyLink is left out because the list doesn't.
  auto page = c.Get("/sso/accounts/granted/picker?providers=NorthCable%2CHilltop");
  ASSERT_TRUE(page && page->status == 200);
  EXPECT_NE(page->body.find("North Cable"), std::string::npos);
  EXPECT_EQ(page->body.find("Hilltop"), std::string::npos);
  EXPECT_EQ(page->body.find("SkyLink"), std::string::npos);
  EXPECT_NE(page->body.find("zelvor://sso/complete?result=other"), std::string::npos);
  // Leaving Hilltop off the page isn't enough: choosing it must fail too, and this choice must not
  // count as the account's provider.
  EXPECT_EQ(testing_signin::chooseSingleSignOnProvider(account("granted"), "Hilltop"), 404);
  // A choice without the page's cookie is refused.
  EXPECT_EQ(reply(c.Post("/sso/accounts/granted/picker", "nonce=x&provider=NorthCable", kForm)).first, 403);

  std::string location;
  ASSERT_EQ(testing_signin::chooseSingleSignOnProvider(account("granted"), "NorthCable", &location), 302);
  EXPECT_EQ(location, "zelvor://sso/complete?result=signed-in");

  auto [handed, provider] = handBack("granted");
  ASSERT_EQ(handed, 200);
  EXPECT_EQ(provider.value("provider", ""), "NorthCable");
  std::string assertion = provider.value("assertion", "");
  ASSERT_FALSE(assertion.empty());

  auto [redeemed, signedIn] = redeem("device-1", assertion);
  ASSERT_EQ(redeemed, 200) << signedIn;
  EXPECT_EQ(authn("device-1").second.value("provider", ""), "NorthCable");
  auto meta = reply(c.Get("/signin/metadata?" + ids("device-1") + "&name=tokenSource"));
  EXPECT_EQ(meta.second.value("value", ""), "Apple");

  // An assertion counts once, and only for the application it was handed to.
  setUp("device-2");
  // Device-2 is registered first, so the refusal comes from the assertion, which device-1 has
  // already used up.
  EXPECT_EQ(redeem("device-2", assertion).second.value("errorCode", ""), "Invalid Assertion");
  // This assertion is fresh, but it was handed to ZELVORPLAY while redeem sends ZELVOR as the
  // requestor.
  std::string other = handBack("granted", "ZELVORPLAY").second.value("assertion", "");
  EXPECT_EQ(redeem("device-2", other).first, 403);
  EXPECT_EQ(authn("device-2").first, 401);
}

TEST_F(SingleSignOnRoutesTest, TheAccountsSignOutEndsTheSignInsItVouchedFor) {
  setUp("device-1");
  // Both devices use RiverFiber, so only the way each signed in can decide which sign-in ends with
  // the account's.
  ASSERT_EQ(testing_signin::chooseSingleSignOnProvider(account("granted"), "RiverFiber"), 302);
  ASSERT_EQ(redeem("device-1", handBack("granted").second.value("assertion", "")).first, 200);
  // Another device signed in through the provider's login page is not the account's business.
  setUp("device-2");
  ASSERT_TRUE(testing_signin::submitLoginPage(baseUrl() + "/signin/login?" + ids("device-2") + "&provider=RiverFiber",
                                              "river", "river-test-3"));

  auto c = client();
  ASSERT_EQ(reply(c.Post("/sso/accounts/granted/signout", "", kForm)).first, 200);
  auto [status, body] = authn("device-1");
  EXPECT_EQ(status, 401);
  EXPECT_EQ(body.value("errorCode", ""), "User Not Authenticated");
  EXPECT_EQ(authn("device-2").first, 200);
  // The provider choice ends too: the account answers 404 again, as it does before any choice.
  EXPECT_EQ(handBack("granted").first, 404);
}

}  // namespace
