#pragma once
// The authentication client over the sign-in service (docs/signin-service.md). The service address is the
// one service provider given at requestor set-up; an address without a scheme is taken as HTTPS, and one
// that is neither HTTPS nor loopback HTTP is refused (the set-up fails and nothing is sent there).
//
// With the platform's provider single sign-on (settings' singleSignOn) granted, an authentication request of a
// viewer who is not signed in shows the platform's provider picker (presentTvProviderDialog): a provider signed
// in there signs the device in at the service with the account service's assertion; "other provider" lists
// the service's providers (displayProviderDialog) for the application's own list. The picker is dismissed
// (dismissTvProviderDialog) after either.
//
// Operations may be called from any thread; requests run on the main loop and every callback is delivered
// there. Media tokens are kept per resource for the life the service gives them (on the run loop's clock),
// so a second authorisation of the same resource within it is answered without asking again.
//
// Nothing the client logs holds a token, the signed requestor id, a device id or a request's fields.

#include "platform/clients/AuthClient.h"
#include "platform/clients/SubscriberAccountManager.h"
#include "platform/foundation/Url.h"

#include <map>
#include <mutex>

namespace net {
class HttpSessionManager;
}

namespace clients {

struct HttpAuthClientSettings {
  std::string deviceId;    // stable for the installation: the service keeps its sign-in per device
  std::string deviceType;  // for the tracking values ("phone", "tablet")
  std::string osName = "Linux";
  std::string sdkVersion = "1.0";
  std::string completionUrl = "zelvor://signin/complete";
  // The platform's provider single sign-on; none: the viewer always picks from the service's list.
  std::shared_ptr<SubscriberAccountManager> singleSignOn;
};

class HttpAuthClient : public AuthClient, public std::enable_shared_from_this<HttpAuthClient> {
 public:
  static std::shared_ptr<HttpAuthClient> init(HttpAuthClientSettings settings);
  explicit HttpAuthClient(HttpAuthClientSettings settings);

  void setRequestorSignedRequestorIdServiceProviders(const std::string& requestorId,
                                                     const std::optional<std::string>& signedRequestorId,
                                                     const std::vector<std::string>& serviceProviders) override;
  void checkAuthentication() override;
  void getAuthentication(const std::optional<std::vector<std::string>>& providerFilter) override;
  void getSelectedProvider() override;
  void setSelectedProvider(const std::optional<std::string>& providerId) override;
  void getMetadata(const platform::Value& request) override;
  void checkAuthorization(const std::string& resource) override;
  void getAuthenticationToken() override;
  void logout() override;
  std::string completionUrl() const override { return settings_.completionUrl; }
  long setRequestorCount() const override;
  long checkAuthenticationCount() const override;

  // Tracking event types of sendTrackingDataForEventType.
  static constexpr long kTrackingSignedIn = 0;
  static constexpr long kTrackingAuthorized = 1;
  static constexpr long kTrackingSignedOut = 2;
  // The status callback's "errorId" when an authorisation finds no sign-in for the device at the service.
  static constexpr const char* kStatusNotAuthenticated = "N000";

 private:
  struct Reply {
    long status = 0;  // HTTP status; 0 when the request failed on the way
    std::optional<platform::Value> body;
  };
  using ReplyHandler = std::function<void(HttpAuthClient&, const Reply&)>;

  // The service's address, nullopt until a set-up named an acceptable one.
  std::optional<std::string> base() const;
  std::string callerQuery() const;
  void get(const std::string& path, const std::string& extraQuery, ReplyHandler handler);
  void post(const std::string& path, platform::UrlQuery form, ReplyHandler handler);
  void send(bool isPost, const std::string& path, const std::string& query, platform::UrlQuery form,
            ReplyHandler handler);
  void askAuthentication(bool forToken);
  // The service's providers (narrowed to the filter) to the delegate's displayProviderDialog, then `then`.
  void listProviders(const std::optional<std::vector<std::string>>& filter, std::function<void()> then = nullptr);
  void presentSingleSignOnPicker(const std::optional<std::vector<std::string>>& filter);
  void singleSignOnPickerFinished(ProviderPickerResult result, const std::shared_ptr<ui::ViewController>& picker);
  void dismissPicker(const std::shared_ptr<ui::ViewController>& picker);
  void trackSignIn(const std::string& provider, const std::string& userId);

  HttpAuthClientSettings settings_;
  std::shared_ptr<net::HttpSessionManager> session_;

  mutable std::mutex mutex_;  // guards everything below
  std::string requestorId_;
  std::optional<std::string> base_;
  long setRequestorCount_ = 0;
  long checkCount_ = 0;
  std::optional<std::string> selectedProvider_;
  struct CachedToken {
    std::string token;
    double expires = 0;
  };
  std::map<std::string, CachedToken> tokens_;  // resource -> token
  std::string signedInProvider_;               // last provider the service reported, for sign-out tracking
};

}  // namespace clients
