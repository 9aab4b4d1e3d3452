#include "signin/AdobePassController.h"

#include "config/ServiceCallManager.h"
#include "platform/foundation/RunLoop.h"

std::shared_ptr<AdobePassController> AdobePassController::init(std::shared_ptr<clients::AuthClient> client) {
  auto c = std::make_shared<AdobePassController>();
  c->client_ = client ? std::move(client) : std::make_shared<clients::LocalAuthClient>();
  c->client_->setDelegate(std::static_pointer_cast<clients::AuthClientDelegate>(c));
  auto manager = ServiceCallManager::instance();
  c->requestorId_ = manager->AUTH_REQUESTOR_ID().value_or("");
  c->serviceUrl_ = manager->getAdobePassAuthURL().value_or("");
  return c;
}

// Without the platform's provider single sign-on here the permission is never determined, so launch
// goes straight to the requestor set-up.
void AdobePassController::launch() { setRequestor(); }

void AdobePassController::setRequestor() {
  if (settingRequestor_) return;
  settingRequestor_ = true;
  std::weak_ptr<AdobePassController> weak = weak_from_this();
  platform::RunLoop::main().post([weak] {
    auto self = weak.lock();
    if (!self) return;
    // The requestor is signed with the deployment's key by the sign-in service client; the local client
    // needs no signature.
    self->client_->setRequestorSignedRequestorIdServiceProviders(self->requestorId_, "", self->serviceUrl_);
  });
  ServiceCallManager::instance()->continueInitServiceFlow();
}

void AdobePassController::checkAuthentication() { client_->checkAuthentication(); }

void AdobePassController::checkAuthenticationOnResume() { checkAuthentication(); }

void AdobePassController::setRequestorComplete(bool) { settingRequestor_ = false; }

void AdobePassController::setAuthenticationStatusErrorCode(bool authenticated, const std::string&) {
  if (ServiceCallManager::instance()->isUserAuthenticated() != authenticated) {
    ServiceCallManager::instance()->setIsUserAuthenticated(authenticated);
  }
}
