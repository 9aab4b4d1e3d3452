#pragma once
// The provider's login and sign-out pages of the back end, used as a browser would use them (page, cookie,
// form), for tests that sign a device in or out without a web view.

#include <string>

namespace testing_signin {

// Loads the login page at the address and posts its form with the account. True when the service answered
// with a redirect to completionUrl (the sign-in succeeded).
bool submitLoginPage(const std::string& loginUrl, const std::string& username, const std::string& password,
                     const std::string& completionUrl = "zelvor://signin/complete");
// Loads the sign-out page; true when it ended on completionUrl.
bool loadSignOutPage(const std::string& url, const std::string& completionUrl = "zelvor://signin/complete");

}  // namespace testing_signin
