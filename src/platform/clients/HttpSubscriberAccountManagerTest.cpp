// The platform's single sign-on against the account service of the in-process back end: the account the
// deployment names, none named, and a service that fails.
#include "platform/clients/HttpSubscriberAccountManager.h"
#include "platform/clients/ProviderPickerViewController.h"

#include "testing/BackendFixture.h"
#include "testing/SignInPages.h"

namespace {

using clients::SubscriberAccountManager;

// Each test reaches the manager through deploymentDefault(), so choosing the service address is
// tested along with the requests themselves.
class HttpSubscriberAccountManagerTest : public BackendTest {
 protected:
  void TearDown() override {
    // The service address is static and outlives the fixture; without this reset the next test
    // would start with this one's account.
    SubscriberAccountManager::setServiceAddress(std::nullopt);
    BackendTest::TearDown();
  }
  std::string account(const std::string& name) { return baseUrl() + "/sso/accounts/" + name; }

  struct Answer {
    // The defaults describe an answer that never came: -1 differs from the 0 the failing cases
    // expect, and onMain stays false.
    long status = -1;
    std::optional<platform::Error> error;
    bool onMain = false;
  };
  // Turns the callback into a return value by running the loop until it has fired. If the wait
  // gives up, the default Answer is returned, so the caller's checks fail instead of reading an
  // empty optional.
  Answer accessOf(SubscriberAccountManager& manager) {
    std::optional<Answer> answer;
    manager.checkAccessStatusWithPrompt(true, [&](long status, const std::optional<platform::Error>& error) {
      answer = Answer{status, error, platform::RunLoop::main().isMainThread()};
    });
    EXPECT_TRUE(runUntil([&] { return answer.has_value(); }));
    return answer.value_or(Answer{});
  }
};

TEST_F(HttpSubscriberAccountManagerTest, AccessStatusComesFromTheAccountTheDeploymentNames) {
  struct Case {
    const char* what;
    std::string address;  // empty: none named
    std::optional<backend::Fault> fault;
    long status;
    // No value means the case must end without an error.
    std::optional<long> errorCode;
  };
  const Case cases[] = {
      {"granted", account("granted"), std::nullopt, clients::kSubscriberAccessGranted, std::nullopt},
      {"denied", account("denied"), std::nullopt, clients::kSubscriberAccessDenied, std::nullopt},
      {"unknown account", account("nobody"), std::nullopt, 0, clients::kSubscriberAccountServiceFailed},
      {"service failing", account("granted"), backend::Fault{backend::Fault::Status, 503}, 0,
       clients::kSubscriberAccountServiceFailed},
      {"service answering nonsense", account("granted"), backend::Fault{backend::Fault::Malformed}, 0,
       clients::kSubscriberAccountServiceFailed},
      {"connection dropped", account("granted"), backend::Fault{backend::Fault::Drop}, 0,
       clients::kSubscriberAccountServiceFailed},
      {"none named", "", std::nullopt, 0, clients::kSubscriberAccountUnsupported},
      // The picker's hand-back carries a credential: an address that may not carry one names none.
      {"plain HTTP elsewhere", "http://accounts.example.net/sso/accounts/granted", std::nullopt, 0,
       clients::kSubscriberAccountUnsupported},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Set for every case, with None where the case names no fault, so that a fault does not carry
    // over: "none named" runs right after "connection dropped".
    services().setFault("/sso", c.fault.value_or(backend::Fault{backend::Fault::None}));
    SubscriberAccountManager::setServiceAddress(c.address);
    auto manager = SubscriberAccountManager::deploymentDefault();
    Answer a = accessOf(*manager);
    EXPECT_EQ(a.status, c.status);
    EXPECT_TRUE(a.onMain);
    // An ASSERT, because the block below dereferences c.errorCode: once both sides agree, an error
    // in the answer implies an expected code.
    ASSERT_EQ(a.error.has_value(), c.errorCode.has_value());
    if (a.error) {
      EXPECT_EQ(a.error->domain, clients::kSubscriberAccountErrorDomain);
      EXPECT_EQ(a.error->code, *c.errorCode);
    }
  }
}

TEST_F(HttpSubscriberAccountManagerTest, TheEnvironmentNamesTheServiceUnlessTheProgramDoes) {
  // No address has been set by the program here, so the environment variable decides. The call
  // further down then overrides it while the variable still says "denied".
  setenv("ZELVOR_SSO_ACCOUNT_SERVICE", account("denied").c_str(), 1);
  EXPECT_EQ(accessOf(*SubscriberAccountManager::deploymentDefault()).status, clients::kSubscriberAccessDenied);
  SubscriberAccountManager::setServiceAddress(account("granted"));
  EXPECT_EQ(accessOf(*SubscriberAccountManager::deploymentDefault()).status, clients::kSubscriberAccessGranted);
  // TearDown resets only the program's address; the variable would otherwise stay set for later
  // tests in the process.
  unsetenv("ZELVOR_SSO_ACCOUNT_SERVICE");
}

TEST_F(HttpSubscriberAccountManagerTest, HandsBackTheProviderTheAccountSignedInWith) {
  SubscriberAccountManager::setServiceAddress(account("granted"));
  auto manager = SubscriberAccountManager::deploymentDefault();
  auto handBack = [&] {
    // The outer optional says whether the callback has run, the inner one whether it brought a
    // provider. With a single optional, an answer of "no provider" would look like no answer and
    // the wait would not end.
    std::optional<std::optional<clients::SubscriberProvider>> got;
    manager->signedInProviderForApplication("ZELVOR", [&](const std::optional<clients::SubscriberProvider>& p,
                                                          const std::optional<platform::Error>&) { got = p; });
    EXPECT_TRUE(runUntil([&] { return got.has_value(); }));
    return got.value_or(std::nullopt);
  };
  EXPECT_FALSE(handBack()) << "not signed in with a provider yet";

  // Makes the provider choice at the service, which the hand-backs below depend on; the test stops
  // here if it did not succeed.
  ASSERT_EQ(testing_signin::chooseSingleSignOnProvider(account("granted"), "SkyLink"), 302);
  auto first = handBack();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->identifier, "SkyLink");
  EXPECT_EQ(first->name, "SkyLink TV");
  auto second = handBack();
  ASSERT_TRUE(second);
  // Both hand-backs follow the same single choice, so the differing assertions come from the
  // requests and not from a new sign-in.
  EXPECT_NE(first->assertion, second->assertion) << "every hand-back is a fresh one-time assertion";

  // The account is signed in by now, so a missing provider can only come from the failing service.
  services().setFault("/sso", {backend::Fault::Status, 500});
  EXPECT_FALSE(handBack());
}

TEST_F(HttpSubscriberAccountManagerTest, ThePickerIsTheAccountServicesPageForTheFilter) {
  SubscriberAccountManager::setServiceAddress(account("granted"));
  // The picker's view is never loaded, so only the address it was built with is examined.
  auto picker = SubscriberAccountManager::deploymentDefault()->providerPicker(
      std::vector<std::string>{"NorthCable", "SkyLink"}, nullptr);
  auto page = std::dynamic_pointer_cast<clients::ProviderPickerViewController>(picker);
  ASSERT_TRUE(page);
  // The two identifiers are joined as "NorthCable,SkyLink" and the comma is then percent-encoded
  // as %2C.
  EXPECT_EQ(page->url(), account("granted") + "/picker?providers=NorthCable%2CSkyLink");
  // An empty address names no service, and the default manager then has no picker to offer.
  SubscriberAccountManager::setServiceAddress("");
  EXPECT_FALSE(SubscriberAccountManager::deploymentDefault()->providerPicker(std::nullopt, nullptr));
}

}  // namespace
