#pragma once
// The provider's login and sign-out pages of the back end, used as a browser would use them (page, cookie,
// form), for tests that sign a device in or out without a web view.

#include <optional>
#include <string>

namespace testing_signin {

// Loads the login page at the address and posts its form with the account. True when the service answered
// with a redirect to completionUrl (the sign-in succeeded).
bool submitLoginPage(const std::string& loginUrl, const std::string& username, const std::string& password,
                     const std::string& completionUrl = "zelvor://signin/complete");
// Loads the sign-out page; true when it ended on completionUrl.
bool loadSignOutPage(const std::string& url, const std::string& completionUrl = "zelvor://signin/complete");

// Loads the single sign-on picker page of the account at accountUrl ("{base}/sso/accounts/<account>") and
// chooses the provider, with the page's cookie, as the picker's web view does. The status of the choice's
// reply (302 on success, the account service's refusal otherwise; 0 when the page did not load); location,
// when given, receives the reply's Location header.
int chooseSingleSignOnProvider(const std::string& accountUrl, const std::string& provider,
                               std::string* location = nullptr);

// The device's sign-in at the service behind baseUrl, made or ended there only, as the provider's login page
// and the sign-out page do it: the application learns of it only when it next asks the service. True when the
// service answered as it does on success.
bool signInAtService(const std::string& baseUrl, const std::string& requestor, const std::string& device,
                     const std::string& provider = "NorthCable", const std::string& username = "north",
                     const std::string& password = "north-test-1");
bool endSignInAtService(const std::string& baseUrl, const std::string& requestor, const std::string& device);

// Signs the device in at the service behind baseUrl and has it grant a media token for the resource, as the
// sign-in client would: the requestor set-up signed with the application's key, the provider's login page
// with its test account, the authorisation. The token, or nullopt when any step is refused.
std::optional<std::string> grantMediaToken(const std::string& baseUrl, const std::string& requestor,
                                           const std::string& resource, const std::string& device = "test-device",
                                           const std::string& provider = "NorthCable",
                                           const std::string& username = "north",
                                           const std::string& password = "north-test-1");

// The live channel of a brand as the live screen reaches it: the device signs in, the channel's resource is
// authorised, and the live entitlement opens a session for it. The channel's stream address with the session
// key, or nullopt when any step is refused: the stream is served only under such a session.
std::optional<std::string> entitledLiveStream(const std::string& baseUrl, const std::string& network = "004",
                                              const std::string& requestor = "ZELVOR");

}  // namespace testing_signin
