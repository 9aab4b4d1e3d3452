#pragma once
// The television-provider authentication client: requestor set-up, authentication, the selected provider,
// metadata, authorisation of a resource with its media token, and sign-out, each answered through a
// callback. Callbacks arrive on the main loop.
//
// HttpAuthClient (HttpAuthClient.h) talks to the sign-in service (docs/signin-service.md).
// LocalAuthClient needs no service: it completes every requestor set-up, answers every check with "not
// signed in" and refuses every authorisation; tests that need no service use it.

#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class ViewController;
}

namespace clients {

// One provider as the client lists it.
struct AuthProvider {
  std::string identifier, name, tier, logoUrl;
};

// Status values of the callbacks.
inline constexpr long kAuthStatusFailed = 0;
inline constexpr long kAuthStatusSucceeded = 1;

// The entitlement callbacks. Every method is optional.
class AuthClientDelegate {
 public:
  virtual ~AuthClientDelegate() = default;
  virtual void setRequestorComplete(long status) {}
  virtual void setAuthenticationStatusErrorCode(long status, const std::string& errorCode) {}
  virtual void setToken(const std::optional<std::string>& token, const std::optional<std::string>& resource) {}
  virtual void tokenRequestFailed(const std::optional<std::string>& resource, const std::optional<std::string>& code,
                                  const std::optional<std::string>& description) {}
  virtual void preauthorizedResources(const std::vector<std::string>& resources) {}
  virtual void selectedProvider(const std::optional<AuthProvider>& provider) {}
  virtual void setMetadataStatusEncryptedForKeyAndArguments(const platform::Value& value, bool encrypted, long key,
                                                           const platform::Value& arguments) {}
  // The providers to choose from (nullopt when the list could not be had).
  virtual void displayProviderDialog(const std::optional<std::vector<AuthProvider>>& providers) {}
  // A page to show: the provider's login page, or the sign-out page after logout.
  virtual void navigateToUrl(const std::string& url) {}
  // Values for the analytics trackers; the layout of the list depends on the event type.
  virtual void sendTrackingDataForEventType(const std::vector<std::string>& data, long eventType) {}
  // The operating system's provider picker (single sign-on only).
  virtual void presentTvProviderDialog(const std::shared_ptr<ui::ViewController>& viewController) {}
  virtual void dismissTvProviderDialog(const std::shared_ptr<ui::ViewController>& viewController) {}
  // A provider the viewer chose in that picker did not sign the device in: the account service's answer could
  // not be read or named no provider, or the sign-in service refused its assertion. Sent after the picker's
  // dismissal and before the failed status.
  virtual void singleSignOnSignInFailed(const std::string& errorCode) {}
};

// The status callback: a dictionary of the client's status ("errorId" among others).
class AuthStatusDelegate {
 public:
  virtual ~AuthStatusDelegate() = default;
  virtual void status(const platform::Value& statusDictionary) {}
};

class AuthClient {
 public:
  virtual ~AuthClient() = default;
  void setDelegate(std::weak_ptr<AuthClientDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<AuthClientDelegate> delegate() const { return delegate_.lock(); }
  void setStatusDelegate(std::weak_ptr<AuthStatusDelegate> d) { statusDelegate_ = std::move(d); }
  std::shared_ptr<AuthStatusDelegate> statusDelegate() const { return statusDelegate_.lock(); }

  // The operations may be called from any thread.
  virtual void setRequestorSignedRequestorIdServiceProviders(const std::string& requestorId,
                                                             const std::optional<std::string>& signedRequestorId,
                                                             const std::vector<std::string>& serviceProviders) = 0;
  virtual void checkAuthentication() = 0;
  // With a filter, only those providers are offered.
  virtual void getAuthentication(const std::optional<std::vector<std::string>>& providerFilter) = 0;
  virtual void getSelectedProvider() = 0;
  virtual void setSelectedProvider(const std::optional<std::string>& providerId) = 0;
  // request: {"opCode": 3, "user_metadata_name": NAME}.
  virtual void getMetadata(const platform::Value& request) = 0;
  // Answered through setToken or tokenRequestFailed.
  virtual void checkAuthorization(const std::string& resource) = 0;
  // Answered through setAuthenticationStatusErrorCode.
  virtual void getAuthenticationToken() = 0;
  virtual void logout() = 0;

  // The address a login or sign-out page ends on when it has finished.
  virtual std::string completionUrl() const = 0;
  virtual long setRequestorCount() const = 0;
  virtual long checkAuthenticationCount() const = 0;

 private:
  std::weak_ptr<AuthClientDelegate> delegate_;
  std::weak_ptr<AuthStatusDelegate> statusDelegate_;
};

// Whether an address may receive credentials (a provider token, a signed requestor id): HTTPS, or plain
// HTTP to this machine only (127.0.0.0/8, ::1, "localhost").
bool mayCarryCredentials(const std::string& url);

class LocalAuthClient : public AuthClient {
 public:
  void setRequestorSignedRequestorIdServiceProviders(const std::string& requestorId,
                                                     const std::optional<std::string>& signedRequestorId,
                                                     const std::vector<std::string>& serviceProviders) override;
  void checkAuthentication() override;
  void getAuthentication(const std::optional<std::vector<std::string>>& providerFilter) override;
  void getSelectedProvider() override;
  void setSelectedProvider(const std::optional<std::string>& providerId) override {}
  void getMetadata(const platform::Value& request) override {}
  void checkAuthorization(const std::string& resource) override;
  void getAuthenticationToken() override { checkAuthentication(); }
  void logout() override {}
  std::string completionUrl() const override { return kCompletionUrl; }
  long setRequestorCount() const override { return setRequestorCount_; }
  long checkAuthenticationCount() const override { return checkCount_; }
  // The resources asked for, in order.
  const std::vector<std::string>& authorizedResources() const { return resources_; }

  static constexpr const char* kNotAuthenticatedCode = "User Not Authenticated";
  static constexpr const char* kCompletionUrl = "zelvor://signin/complete";

 private:
  long setRequestorCount_ = 0;
  long checkCount_ = 0;
  std::vector<std::string> resources_;
};

}  // namespace clients
