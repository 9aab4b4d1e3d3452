#include "platform/clients/AuthClient.h"

#include "platform/foundation/RunLoop.h"

namespace clients {

void LocalAuthClient::setRequestorSignedRequestorIdServiceProviders(const std::string&, const std::string&,
                                                                    const std::string&) {
  ++setRequestorCount_;
  std::weak_ptr<AuthClientDelegate> d = delegate();
  platform::RunLoop::main().post([d] {
    if (auto delegate = d.lock()) delegate->setRequestorComplete(true);
  });
}

void LocalAuthClient::checkAuthentication() {
  ++checkCount_;
  std::weak_ptr<AuthClientDelegate> d = delegate();
  platform::RunLoop::main().post([d] {
    if (auto delegate = d.lock()) delegate->setAuthenticationStatusErrorCode(false, kNotAuthenticatedCode);
  });
}

void LocalAuthClient::checkAuthorization(const std::string& resource) {
  resources_.push_back(resource);
  std::weak_ptr<AuthClientDelegate> d = delegate();
  platform::RunLoop::main().post([d, resource] {
    if (auto delegate = d.lock())
      delegate->tokenRequestFailed(resource, std::string(kNotAuthenticatedCode), std::string("Not signed in"));
  });
}

}  // namespace clients
