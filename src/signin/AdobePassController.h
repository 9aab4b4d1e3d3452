#pragma once
// The sign-in controller: sets the requestor up with the authentication client and checks whether a
// provider is signed in. The client is an interface; until the sign-in service client exists the only
// backend is clients::LocalAuthClient ("not signed in").

#include "platform/clients/AuthClient.h"

#include <memory>
#include <optional>
#include <string>

class AdobePassController : public clients::AuthClientDelegate,
                            public std::enable_shared_from_this<AdobePassController> {
 public:
  // Takes the requestor id and the sign-in service address from the configuration manager.
  static std::shared_ptr<AdobePassController> init(std::shared_ptr<clients::AuthClient> client = nullptr);

  void launch();
  void setRequestor();
  void checkAuthentication();
  void checkAuthenticationOnResume();

  void setRequestorComplete(bool succeeded) override;
  void setAuthenticationStatusErrorCode(bool authenticated, const std::string& errorCode) override;

  std::shared_ptr<clients::AuthClient> client() const { return client_; }
  bool isSettingRequestor() const { return settingRequestor_; }

 private:
  std::shared_ptr<clients::AuthClient> client_;
  std::string requestorId_, serviceUrl_;
  bool settingRequestor_ = false;
};
