/*
 * Asks the account service, over HTTP, for an account's access status and signed-in provider, and
 * builds the address of its picker page. Both requests take the same path: a GET on the shared
 * session, a check of the body, then one call of the completion. An unusable body and a failed
 * request both end in the same error code, so callers tell them apart by text alone. The picker
 * sends nothing from here.
 */
#include "platform/clients/HttpSubscriberAccountManager.h"

#include "platform/clients/ProviderPickerViewController.h"
#include "platform/foundation/Url.h"
#include "platform/net/HttpSessionManager.h"

namespace clients {

namespace {

platform::Error serviceFailed(const std::string& what) {
  return platform::Error::make(kSubscriberAccountErrorDomain, kSubscriberAccountServiceFailed, what);
}

// A missing member and one that is not a string both come back empty, so callers need a single
// check.
std::string textOf(const platform::Value& v, const char* key) {
  const platform::Value* f = platform::find(v, key);
  return f && f->is_string() ? f->get<std::string>() : std::string();
}

}  // namespace

HttpSubscriberAccountManager::HttpSubscriberAccountManager(std::string address)
    : address_(std::move(address)), session_(std::make_shared<net::HttpSessionManager>()) {
  while (!address_.empty() && address_.back() == '/') address_.pop_back();
}

// The prompt flag is ignored: the request is the same either way.
void HttpSubscriberAccountManager::checkAccessStatusWithPrompt(bool, Completion completion) {
  // The session is kept by the request until it has answered.
  auto session = session_;
  session_->GET(
      address_ + "/access", platform::Value(),
      [completion, session](const std::shared_ptr<net::SessionDataTask>&, const net::ResponseObject& object) {
        const platform::Value* body = object.json();
        const platform::Value* status = body ? platform::find(*body, "status") : nullptr;
        // The type test must come before get<long>(); a status sent as text or as a fraction is
        // refused, as is an integer outside the known range.
        if (!status || !status->is_number_integer() || status->get<long>() < kSubscriberAccessNotDetermined ||
            status->get<long>() > kSubscriberAccessGranted) {
          if (completion) completion(kSubscriberAccessNotDetermined, serviceFailed("The account service's answer is not an access status."));
          return;
        }
        if (completion) completion(status->get<long>(), std::nullopt);
      },
      [completion, session](const std::shared_ptr<net::SessionDataTask>&, const platform::Error&) {
        if (completion) completion(kSubscriberAccessNotDetermined, serviceFailed("The account service did not answer."));
      });
}

std::shared_ptr<ui::ViewController> HttpSubscriberAccountManager::providerPicker(
    const std::optional<std::vector<std::string>>& filter, PickerCompletion completion) {
  platform::UrlQuery query;
  // Without a filter no "providers" parameter is added, and the address then ends at "/picker"
  // with no "?".
  if (filter) {
    std::string ids;
    for (const auto& id : *filter) ids += (ids.empty() ? "" : ",") + id;
    query.add("providers", ids);
  }
  std::string encoded = query.encoded();
  return ProviderPickerViewController::initWithUrl(address_ + "/picker" + (encoded.empty() ? "" : "?" + encoded),
                                                   kPickerCompletionUrl, std::move(completion));
}

void HttpSubscriberAccountManager::signedInProviderForApplication(const std::string& application,
                                                                  ProviderCompletion completion) {
  auto session = session_;
  session_->GET(
      address_ + "/provider", platform::Value{{"app", application}},
      [completion, session](const std::shared_ptr<net::SessionDataTask>&, const net::ResponseObject& object) {
        const platform::Value* body = object.json();
        SubscriberProvider p;
        if (body) p = {textOf(*body, "provider"), textOf(*body, "name"), textOf(*body, "assertion")};
        // The name may be empty, but a provider without an identifier or an assertion counts as
        // none.
        if (p.identifier.empty() || p.assertion.empty()) {
          if (completion) completion(std::nullopt, serviceFailed("The account service named no provider."));
          return;
        }
        if (completion) completion(p, std::nullopt);
      },
      [completion, session](const std::shared_ptr<net::SessionDataTask>&, const platform::Error&) {
        if (completion) completion(std::nullopt, serviceFailed("The account is not signed in with a provider."));
      });
}

}  // namespace clients
