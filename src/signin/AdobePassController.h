#pragma once
// The sign-in controller: sets the requestor up with the authentication client, checks whether a provider
// is signed in, and authorises content with an MRSS resource, announcing the token or the refusal. The
// client is an interface; until the sign-in service client exists the only backend is
// clients::LocalAuthClient ("not signed in").
//
// Client callbacks may come on any thread: each is taken to the main loop before it touches anything.

#include "platform/clients/AuthClient.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VideoOnDemandDataModel;

class AdobePassController : public clients::AuthClientDelegate,
                            public std::enable_shared_from_this<AdobePassController> {
 public:
  // Takes the requestor id and the sign-in service address from the configuration manager.
  static std::shared_ptr<AdobePassController> init(std::shared_ptr<clients::AuthClient> client = nullptr);

  void launch();
  void setRequestor();
  void checkAuthentication();
  void checkAuthenticationOnResume();

  // Authorisation.
  static constexpr const char* kResourceTemplate =
      "<rss version=\"2.0\" xmlns:media=\"http://search.yahoo.com/mrss/\"><channel><title>%ADOBE_REQUESTOR_ID%"
      "</title><item><title>%TITLE%</title><guid>%ID%</guid><media:rating scheme=\"urn:%URN%\">%RATING%"
      "</media:rating></item></channel></rss>";
  std::string generateResourceId();
  std::string requestorIdForVODModel(const std::shared_ptr<VideoOnDemandDataModel>& model);
  std::string requestorIdForLiveModelAndRating(const platform::Value& data, const std::optional<std::string>& rating);
  void checkAuthorization();
  void checkAuthorization(const std::string& resource);
  void checkAuthorizationForVOD(const std::shared_ptr<VideoOnDemandDataModel>& model);
  void checkAuthorizationForLiveWithDataAndRating(const platform::Value& data, const std::optional<std::string>& rating);

  // Sign-out and the provider single sign-on of the platform are not part of this build.
  void logout();
  bool isVideoSubscriberPermissionDetermined() const { return false; }
  bool isVideoSubscriberPermissionGranted() const { return false; }
  // The completion receives the ids of the providers the client supports when it first lists them.
  void getSupportedProvidersIDs(std::function<void(const std::vector<std::string>&)> completion);

  // Client callbacks (any thread).
  void setRequestorComplete(bool succeeded) override;
  void setAuthenticationStatusErrorCode(bool authenticated, const std::string& errorCode) override;
  void setToken(const std::optional<std::string>& token, const std::optional<std::string>& resource) override;
  void tokenRequestFailed(const std::optional<std::string>& resource, const std::optional<std::string>& code,
                          const std::optional<std::string>& description) override;

  std::shared_ptr<clients::AuthClient> client() const { return client_; }
  bool isSettingRequestor() const { return settingRequestor_; }

 private:
  std::string fillResource(const std::string& title, const std::string& id, const std::string& rating) const;
  // Runs the step on the main loop: at once when called there, else posted.
  void onMain(std::function<void(AdobePassController&)> step);

  std::shared_ptr<clients::AuthClient> client_;
  std::string requestorId_, serviceUrl_;
  bool settingRequestor_ = false;
  std::function<void(const std::vector<std::string>&)> supportedProvidersCompletion_;
};
