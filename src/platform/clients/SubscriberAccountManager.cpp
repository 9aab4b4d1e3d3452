/*
 * Chooses the account manager for this deployment and supplies the answers given when there is no
 * account service. deploymentDefault takes the address from serviceAddress, checks it and returns
 * either the HTTP manager or the unavailable one. The address override is shared by the whole
 * process and guarded by a mutex.
 */
#include "platform/clients/SubscriberAccountManager.h"

#include "platform/clients/AuthClient.h"
#include "platform/clients/HttpSubscriberAccountManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

#include <cstdlib>
#include <mutex>

namespace clients {

namespace {

std::mutex addressMutex;
std::optional<std::string> addressOverride;

platform::Error unavailable() {
  return platform::Error::make(kSubscriberAccountErrorDomain, kSubscriberAccountUnsupported,
                               "Provider single sign-on is not available on this system.");
}

}  // namespace

// The completion is not called here, so a caller must take nullptr as the final answer and not
// wait.
std::shared_ptr<ui::ViewController> SubscriberAccountManager::providerPicker(const std::optional<std::vector<std::string>>&,
                                                                            PickerCompletion) {
  return nullptr;
}

void SubscriberAccountManager::signedInProviderForApplication(const std::string&, ProviderCompletion completion) {
  if (!completion) return;
  // Posting to the main loop means the completion does not run inside this call, whichever thread
  // made it.
  platform::RunLoop::main().postFromAnyThread([completion] { completion(std::nullopt, unavailable()); });
}

void SubscriberAccountManager::setServiceAddress(std::optional<std::string> address) {
  std::lock_guard<std::mutex> lock(addressMutex);
  addressOverride = std::move(address);
}

std::optional<std::string> SubscriberAccountManager::serviceAddress() {
  {
    std::lock_guard<std::mutex> lock(addressMutex);
    // An override of "" ends the search with nullopt; only an unset override lets the environment
    // variable count.
    if (addressOverride) return addressOverride->empty() ? std::nullopt : addressOverride;
  }
  const char* env = std::getenv("ZELVOR_SSO_ACCOUNT_SERVICE");
  if (env && *env) return std::string(env);
  return std::nullopt;
}

std::shared_ptr<SubscriberAccountManager> SubscriberAccountManager::deploymentDefault() {
  auto address = serviceAddress();
  if (address && !mayCarryCredentials(*address)) {
    platform::Log::line("Single sign-on: the account service address is refused: it must be HTTPS, or HTTP on this machine.");
    // A refused address is treated like none, so the caller still gets a usable manager instead of
    // a null pointer.
    address.reset();
  }
  if (!address) return std::make_shared<UnavailableSubscriberAccountManager>();
  return std::make_shared<HttpSubscriberAccountManager>(*address);
}

void UnavailableSubscriberAccountManager::checkAccessStatusWithPrompt(bool, Completion completion) {
  if (!completion) return;
  platform::RunLoop::main().postFromAnyThread([completion] { completion(kSubscriberAccessNotDetermined, unavailable()); });
}

}  // namespace clients
