#pragma once
// Provider single sign-on over the deployment's account service (docs/single-sign-on.md). The address names
// the device's account at the service ("https://accounts.example/sso/accounts/<account>"); the service
// answers the application's access to that account, serves the provider picker as a web page (shown by
// ProviderPickerViewController) and hands back the provider the account is signed in with.
//
// Requests run on the main loop and every answer is delivered there. A service that cannot be reached, or
// answers with anything but a good reply, is an error ("SubscriberAccountErrorDomain", code 1) with the status
// "not determined", which the sign-in controller takes as access denied.

#include "platform/clients/SubscriberAccountManager.h"

namespace net {
class HttpSessionManager;
}

namespace clients {

class HttpSubscriberAccountManager : public SubscriberAccountManager {
 public:
  explicit HttpSubscriberAccountManager(std::string address);

  void checkAccessStatusWithPrompt(bool prompt, Completion completion) override;
  std::shared_ptr<ui::ViewController> providerPicker(const std::optional<std::vector<std::string>>& filter,
                                                     PickerCompletion completion) override;
  void signedInProviderForApplication(const std::string& application, ProviderCompletion completion) override;

  const std::string& address() const { return address_; }
  // The address the picker page ends on; the picker stops there and never loads it.
  static constexpr const char* kPickerCompletionUrl = "zelvor://sso/complete";

 private:
  std::string address_;
  std::shared_ptr<net::HttpSessionManager> session_;
};

}  // namespace clients
