/*
 * Decides from an address alone whether credentials may be sent to it, and answers the
 * authentication operations with fixed results that need no service. Each answering operation
 * first updates its count or list, if it has one, on the calling thread, then posts the callback
 * to the main loop.
 */
#include "platform/clients/AuthClient.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"

#include <arpa/inet.h>

namespace clients {

bool mayCarryCredentials(const std::string& text) {
  auto url = platform::Url::fromString(text);
  if (!url || url->host().empty()) return false;
  if (url->scheme() == "https") return true;
  if (url->scheme() != "http") return false;
  std::string host = url->host();
  // A bracketed IPv6 host must lose its brackets before inet_pton can parse it: "[::1]" becomes
  // "::1".
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (host == "localhost") return true;
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
  return false;
}

namespace {

// The delegate is the one set when the operation was called, held weakly; if it is gone by the
// time the loop runs the task, the answer is dropped.
void later(const std::weak_ptr<AuthClientDelegate>& d, std::function<void(AuthClientDelegate&)> call) {
  platform::RunLoop::main().postFromAnyThread([d, call = std::move(call)] {
    if (auto delegate = d.lock()) call(*delegate);
  });
}

}  // namespace

void LocalAuthClient::setRequestorSignedRequestorIdServiceProviders(const std::string&,
                                                                    const std::optional<std::string>&,
                                                                    const std::vector<std::string>&) {
  ++setRequestorCount_;
  later(delegate(), [](AuthClientDelegate& d) { d.setRequestorComplete(kAuthStatusSucceeded); });
}

void LocalAuthClient::checkAuthentication() {
  ++checkCount_;
  later(delegate(), [](AuthClientDelegate& d) { d.setAuthenticationStatusErrorCode(kAuthStatusFailed, kNotAuthenticatedCode); });
}

void LocalAuthClient::getAuthentication(const std::optional<std::vector<std::string>>&) {
  // No service, so no provider to offer.
  later(delegate(), [](AuthClientDelegate& d) { d.displayProviderDialog(std::nullopt); });
}

void LocalAuthClient::getSelectedProvider() {
  later(delegate(), [](AuthClientDelegate& d) { d.selectedProvider(std::nullopt); });
}

void LocalAuthClient::checkAuthorization(const std::string& resource) {
  resources_.push_back(resource);
  // The resource is captured by value because the caller's string may no longer exist when the
  // callback runs.
  later(delegate(), [resource](AuthClientDelegate& d) {
    d.tokenRequestFailed(resource, std::string(kNotAuthenticatedCode), std::string("Not signed in"));
  });
}

}  // namespace clients
