/*
 * Turns authentication operations into requests to the sign-in service, or into page URLs for the
 * delegate to open, and reports outcomes through delegate callbacks. Requests go through send,
 * which reads the address stored by the requestor set-up and starts them on the main loop; a reply
 * handler then interprets the answer with AuthServiceReply. Requestor, address, chosen provider
 * and cached tokens are shared under mutex_, which is released before a delegate is called or
 * another locking method runs. The set-up has to come first: without an address, requests fail and
 * no page URL is built.
 */
#include "platform/clients/HttpAuthClient.h"

#include "platform/clients/AuthServiceReply.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/net/HttpSessionManager.h"

#include <algorithm>

namespace clients {

namespace {

// Keeps every reply, whatever its status: refusals of the service carry their reason in the body.
class AnyStatusSerializer : public net::HttpResponseSerializer {
 public:
  // The error argument is left untouched, so an HTTP refusal is not turned into an error here and
  // its body still reaches send, where the JSON is parsed.
  net::ResponseObject responseObjectForResponseData(const platform::HttpUrlResponse&, const platform::Bytes& data,
                                                    std::optional<platform::Error>&) const override {
    return net::ResponseObject::data(data);
  }
};

constexpr const char* kRequestFailedCode = "Request Failed";
constexpr const char* kBadReplyCode = "Bad Reply";
constexpr const char* kNotAuthenticatedCode = "User Not Authenticated";

}  // namespace

std::shared_ptr<HttpAuthClient> HttpAuthClient::init(HttpAuthClientSettings settings) {
  return std::make_shared<HttpAuthClient>(std::move(settings));
}

HttpAuthClient::HttpAuthClient(HttpAuthClientSettings settings)
    : settings_(std::move(settings)), session_(std::make_shared<net::HttpSessionManager>()) {
  auto serializer = std::make_shared<AnyStatusSerializer>();
  serializer->setMaximumResponseLength(256 * 1024);
  session_->setResponseSerializer(serializer);
}

long HttpAuthClient::setRequestorCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return setRequestorCount_;
}

long HttpAuthClient::checkAuthenticationCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return checkCount_;
}

std::optional<std::string> HttpAuthClient::base() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return base_;
}

// Takes mutex_ itself, and std::mutex is not recursive, so a caller must not hold the lock.
// Methods that build a URL inside their own locked block repeat these two fields for that reason.
std::string HttpAuthClient::callerQuery() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return platform::UrlQuery{{"requestor_id", requestorId_}, {"device_id", settings_.deviceId}}.encoded();
}

// extraQuery is appended as it stands, so it must already be encoded; getMetadata passes the
// result of encoded() for this.
void HttpAuthClient::get(const std::string& path, const std::string& extraQuery, ReplyHandler handler) {
  std::string query = callerQuery();
  if (!extraQuery.empty()) query += "&" + extraQuery;
  send(false, path, query, {}, std::move(handler));
}

void HttpAuthClient::post(const std::string& path, platform::UrlQuery form, ReplyHandler handler) {
  platform::UrlQuery full;
  {
    // The lock covers just the copy of the requestor id. It has to be released before send, which
    // locks the same mutex again through base().
    std::lock_guard<std::mutex> lock(mutex_);
    full.add("requestor_id", requestorId_).add("device_id", settings_.deviceId);
  }
  for (const auto& [k, v] : form.items()) full.add(k, v);
  send(true, path, "", std::move(full), std::move(handler));
}

void HttpAuthClient::send(bool isPost, const std::string& path, const std::string& query, platform::UrlQuery form,
                          ReplyHandler handler) {
  // The address is copied once, when the operation is called. A later set-up does not redirect a
  // request that is already queued.
  auto address = base();
  std::weak_ptr<HttpAuthClient> weak = weak_from_this();
  if (!address) {
    // No acceptable service: the call fails as a request that could not be made.
    platform::RunLoop::main().postFromAnyThread([weak, handler] {
      // The handler is posted, not called directly, so it runs on the main loop and not inside the
      // caller's own call. The default Reply has status 0, which the handlers treat as a request
      // that failed.
      if (auto self = weak.lock()) handler(*self, Reply{});
    });
    return;
  }
  net::UrlRequest request = net::UrlRequest::requestWithUrl(*address + path + (query.empty() ? "" : "?" + query));
  request.setValueForHTTPHeaderField("application/json", "Accept");
  request.timeoutInterval = 20;
  if (isPost) {
    request.httpMethod = "POST";
    request.setValueForHTTPHeaderField("application/x-www-form-urlencoded", "Content-Type");
    std::string body = form.formEncoded();
    request.httpBody.assign(body.begin(), body.end());
  }
  // Requests start on the main loop, whichever thread asked.
  platform::RunLoop::main().postFromAnyThread([weak, request = std::move(request), handler = std::move(handler)] {
    // The queued work holds a weak pointer, so a pending request does not keep the client alive.
    // If the client is gone by now, nothing is sent and no callback follows.
    auto self = weak.lock();
    if (!self) return;
    auto task = self->session_->dataTaskWithRequestCompletionHandler(
        request, [weak, handler](const std::optional<platform::HttpUrlResponse>& response,
                                 const net::ResponseObject& object, const std::optional<platform::Error>& error) {
          // The client is looked up a second time because it may be destroyed while the request is
          // under way; the reply is then dropped.
          auto self = weak.lock();
          if (!self) return;
          Reply reply;
          // Two kinds of failure stay apart here. A transport error leaves status at 0, while an
          // answer whose body does not parse keeps its HTTP status with an empty body.
          if (!error && response) {
            reply.status = response->statusCode;
            if (const platform::Bytes* data = object.data())
              if (auto parsed = platform::parseJson(std::string(data->begin(), data->end()))) reply.body = std::move(*parsed);
          }
          handler(*self, reply);
        });
    task->resume();
  });
}

void HttpAuthClient::setRequestorSignedRequestorIdServiceProviders(const std::string& requestorId,
                                                                   const std::optional<std::string>& signedRequestorId,
                                                                   const std::vector<std::string>& serviceProviders) {
  // Just the first service provider is used. An empty list gives an empty address, which is
  // refused below.
  std::string address = serviceProviders.empty() ? std::string() : serviceProviders.front();
  if (!address.empty() && address.find("://") == std::string::npos) address = "https://" + address;
  while (!address.empty() && address.back() == '/') address.pop_back();
  bool acceptable = !address.empty() && mayCarryCredentials(address);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // These fields change under one lock, so another thread cannot pair the new requestor with the
    // old address. The tokens are dropped because the cache is keyed by resource alone and would
    // otherwise answer the new requestor with tokens granted under the previous set-up.
    ++setRequestorCount_;
    requestorId_ = requestorId;
    base_ = acceptable ? std::optional<std::string>(address) : std::nullopt;
    tokens_.clear();
  }
  if (!acceptable)
    platform::Log::line("Sign-in: the service address is refused: it must be HTTPS, or HTTP on this machine.");
  // Also called after a refused address: base_ is then empty, so send answers with status 0 and
  // the delegate gets its failure through the same handler as any other failed set-up.
  post("/requestor", {{"signed_requestor_id", signedRequestorId.value_or("")}}, [](HttpAuthClient& self, const Reply& r) {
    bool ok = r.status == 200 && AuthServiceReply::requestorSetUp(r.body ? &*r.body : nullptr);
    if (auto d = self.delegate()) d->setRequestorComplete(ok ? kAuthStatusSucceeded : kAuthStatusFailed);
  });
}

// Copies the requestor under the lock and calls the delegate after releasing it, since a delegate
// that called back into the client would otherwise block on mutex_. The leading "1" marks a
// sign-in; the sign-out event starts with "0".
void HttpAuthClient::trackSignIn(const std::string& provider, const std::string& userId) {
  std::string requestor;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    requestor = requestorId_;
  }
  if (auto d = delegate())
    d->sendTrackingDataForEventType({"1", provider, userId, requestor, settings_.deviceType,
                                     settings_.sdkVersion, settings_.osName},
                                    kTrackingSignedIn);
}

// Asks the service whether the device is signed in and compares the answer with the provider
// remembered from the last one. With nothing remembered, a reply naming "NorthCable" is tracked as
// a sign-in; the same reply again is not, unless forToken is set. Tracking goes out before the
// status callback in both outcomes.
void HttpAuthClient::askAuthentication(bool forToken) {
  get("/authn", "", [forToken](HttpAuthClient& self, const Reply& r) {
    const platform::Value* body = r.body ? &*r.body : nullptr;
    auto signedIn = r.status == 200 ? AuthServiceReply::authentication(body) : std::nullopt;
    auto d = self.delegate();
    std::string previous;
    {
      // The old provider is read and replaced in one step, so each change is seen by one reply.
      // Cached tokens are dropped when the answer shows no sign-in, which includes a request that
      // failed.
      std::lock_guard<std::mutex> lock(self.mutex_);
      previous = self.signedInProvider_;
      self.signedInProvider_ = signedIn ? signedIn->provider : std::string();
      if (!signedIn) self.tokens_.clear();
    }
    if (signedIn) {
      if (previous != signedIn->provider || forToken) self.trackSignIn(signedIn->provider, signedIn->userId);
      if (d) d->setAuthenticationStatusErrorCode(kAuthStatusSucceeded, "");
      return;
    }
    // Sent just when a provider was remembered, so a device that was not known to be signed in
    // reports no sign-out.
    if (!previous.empty() && d)
      d->sendTrackingDataForEventType({"0", self.settings_.deviceType, self.settings_.sdkVersion, self.settings_.osName},
                                      kTrackingSignedOut);
    std::string code = r.status == 0 ? kRequestFailedCode : AuthServiceReply::failure(body, kBadReplyCode).code;
    if (d) d->setAuthenticationStatusErrorCode(kAuthStatusFailed, code);
  });
}

// Counts explicit status checks; getAuthenticationToken sends the same request without raising the
// count.
void HttpAuthClient::checkAuthentication() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++checkCount_;
  }
  askAuthentication(false);
}

void HttpAuthClient::getAuthenticationToken() { askAuthentication(true); }

void HttpAuthClient::getAuthentication(const std::optional<std::vector<std::string>>& providerFilter) {
  std::optional<std::string> chosen;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The choice is copied when the operation is called, so a provider selected while the request
    // is under way does not affect this answer.
    chosen = selectedProvider_;
  }
  // Already signed in: the answer is the status. Otherwise the viewer picks a provider (or has picked one):
  // in the platform's picker when single sign-on is granted, else from the service's list.
  get("/authn", "", [providerFilter, chosen](HttpAuthClient& self, const Reply& r) {
    if (r.status == 200 && AuthServiceReply::authentication(r.body ? &*r.body : nullptr)) {
      if (auto d = self.delegate()) d->setAuthenticationStatusErrorCode(kAuthStatusSucceeded, "");
      return;
    }
    if (chosen) {
      // Selecting the provider again builds its login URL and sends the viewer there, with no list
      // shown.
      self.setSelectedProvider(chosen);
      return;
    }
    if (!self.settings_.singleSignOn) {
      self.listProviders(providerFilter);
      return;
    }
    std::weak_ptr<HttpAuthClient> weak = self.weak_from_this();
    self.settings_.singleSignOn->checkAccessStatusWithPrompt(
        false, [weak, providerFilter](long status, const std::optional<platform::Error>& error) {
          // Moves to the main loop whatever thread reports the access status. An error counts as
          // not granted, so the viewer still gets the service's list.
          platform::RunLoop::main().postFromAnyThread([weak, providerFilter, granted = !error && status == kSubscriberAccessGranted] {
            auto self = weak.lock();
            if (!self) return;
            if (granted) self->presentSingleSignOnPicker(providerFilter);
            else self->listProviders(providerFilter);
          });
        });
  });
}

// Calls send directly instead of get, because this query carries the requestor without the device
// id. `then` runs after the dialog call even when the list could not be fetched, but not if the
// client is destroyed first.
void HttpAuthClient::listProviders(const std::optional<std::vector<std::string>>& filter, std::function<void()> then) {
  std::string query;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    query = platform::UrlQuery{{"requestor_id", requestorId_}}.encoded();
  }
  send(false, "/providers", query, {}, [filter, then](HttpAuthClient& self, const Reply& r) {
    auto list = r.status == 200 ? AuthServiceReply::providers(r.body ? &*r.body : nullptr) : std::nullopt;
    // No filter keeps the whole list, while an empty filter removes every entry. When the request
    // failed there is no list, and the delegate receives nullopt instead of an empty one.
    if (list && filter) {
      std::erase_if(*list, [&](const AuthProvider& p) {
        return std::find(filter->begin(), filter->end(), p.identifier) == filter->end();
      });
    }
    if (auto d = self.delegate()) d->displayProviderDialog(list);
    if (then) then();
  });
}

// Needs settings_.singleSignOn to be set; getAuthentication checks that before it gets here. When
// no picker is returned, the viewer is given the service's list instead.
void HttpAuthClient::presentSingleSignOnPicker(const std::optional<std::vector<std::string>>& filter) {
  std::weak_ptr<HttpAuthClient> weak = weak_from_this();
  auto picker = settings_.singleSignOn->providerPicker(
      filter, [weak](ProviderPickerResult result, const std::shared_ptr<ui::ViewController>& picker) {
        if (auto self = weak.lock()) self->singleSignOnPickerFinished(result, picker);
      });
  if (!picker) {
    listProviders(filter);
    return;
  }
  if (auto d = delegate()) d->presentTvProviderDialog(picker);
}

void HttpAuthClient::dismissPicker(const std::shared_ptr<ui::ViewController>& picker) {
  if (auto d = delegate()) d->dismissTvProviderDialog(picker);
}

// Cancelling or failing just closes the picker, with no status callback. The signed-in case leaves
// the switch and goes on to exchange the account's assertion at the service.
void HttpAuthClient::singleSignOnPickerFinished(ProviderPickerResult result,
                                                const std::shared_ptr<ui::ViewController>& picker) {
  switch (result) {
    case ProviderPickerResult::OtherProvider:
      // The application's own list is built before the picker goes, so that it can follow it.
      listProviders(std::nullopt, [weak = weak_from_this(), picker] {
        if (auto self = weak.lock()) self->dismissPicker(picker);
      });
      return;
    case ProviderPickerResult::Cancelled:
    case ProviderPickerResult::Failed:
      dismissPicker(picker);
      return;
    case ProviderPickerResult::SignedIn:
      break;
  }
  std::string requestor;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    requestor = requestorId_;
  }
  // The account is signed in with a provider: its assertion signs this device in at the service.
  std::weak_ptr<HttpAuthClient> weak = weak_from_this();
  // The error argument is ignored: whether a provider came back decides the outcome. The picker is
  // held by the callbacks so that it can be dismissed once the exchange ends.
  settings_.singleSignOn->signedInProviderForApplication(
      requestor, [weak, picker](const std::optional<SubscriberProvider>& provider, const std::optional<platform::Error>&) {
        auto self = weak.lock();
        if (!self) return;
        if (!provider) {
          self->dismissPicker(picker);
          if (auto d = self->delegate()) {
            d->singleSignOnSignInFailed(kRequestFailedCode);
            d->setAuthenticationStatusErrorCode(kAuthStatusFailed, kRequestFailedCode);
          }
          return;
        }
        self->post("/sso", {{"assertion", provider->assertion}}, [picker](HttpAuthClient& self, const Reply& r) {
          self.dismissPicker(picker);
          // Only an answer that says the device is signed in is one: a reply that cannot be read signed nobody in.
          const platform::Value* status = r.status == 200 && r.body ? platform::find(*r.body, "status") : nullptr;
          // The type is checked before the value is read, so a status sent as the text "1" is not
          // taken as a sign-in.
          if (status && status->is_number() && status->get<double>() == 1) {
            // Success is not reported here. This further request fetches the provider and user,
            // and its handler sends the tracking event and the status callback.
            self.askAuthentication(true);
            return;
          }
          // Status 0 means no answer came, and a 200 that got this far lacked the expected status,
          // so it is a bad reply. Another status, such as 403, takes its code from the body.
          std::string code = r.status == 0   ? kRequestFailedCode
                             : r.status == 200 ? kBadReplyCode
                                               : AuthServiceReply::failure(r.body ? &*r.body : nullptr, kBadReplyCode).code;
          if (auto d = self.delegate()) {
            d->singleSignOnSignInFailed(code);
            d->setAuthenticationStatusErrorCode(kAuthStatusFailed, code);
          }
        });
      });
}

// Reports the provider the service has signed in, not the stored choice in selectedProvider_. Both
// a signed-out device and a failed request give nullopt, so the delegate cannot tell them apart.
void HttpAuthClient::getSelectedProvider() {
  get("/authn", "", [](HttpAuthClient& self, const Reply& r) {
    auto signedIn = r.status == 200 ? AuthServiceReply::authentication(r.body ? &*r.body : nullptr) : std::nullopt;
    auto d = self.delegate();
    if (!d) return;
    if (signedIn) {
      d->selectedProvider(AuthProvider{signedIn->provider, "", "", ""});
    } else {
      d->selectedProvider(std::nullopt);
    }
  });
}

// A null or empty id clears the choice and produces no callback. A real id is stored even when no
// address is set, so a later getAuthentication can use it.
void HttpAuthClient::setSelectedProvider(const std::optional<std::string>& providerId) {
  std::string url;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    selectedProvider_ = providerId && !providerId->empty() ? providerId : std::nullopt;
    if (!selectedProvider_ || !base_) return;
    url = *base_ + "/login?" +
          platform::UrlQuery{{"requestor_id", requestorId_}, {"device_id", settings_.deviceId},
                             {"provider", *selectedProvider_}}
              .encoded();
  }
  // The delegate is held weakly and the client not at all, so the page still opens if the client
  // is released before the main loop gets to this.
  std::weak_ptr<AuthClientDelegate> d = delegate();
  platform::RunLoop::main().postFromAnyThread([d, url] {
    if (auto delegate = d.lock()) delegate->navigateToUrl(url);
  });
}

// A missing or non-integer opCode becomes key 0, and a missing or non-text name is sent as empty
// text. If the service gives no metadata, the delegate gets a null value marked as not encrypted,
// along with the original request, so each request can be matched to its answer.
void HttpAuthClient::getMetadata(const platform::Value& request) {
  const platform::Value* name = platform::find(request, "user_metadata_name");
  const platform::Value* opCode = platform::find(request, "opCode");
  long key = opCode && opCode->is_number_integer() ? opCode->get<long>() : 0;
  std::string query =
      platform::UrlQuery{{"name", name && name->is_string() ? name->get<std::string>() : std::string()}}.encoded();
  get("/metadata", query, [request, key](HttpAuthClient& self, const Reply& r) {
    auto meta = r.status == 200 ? AuthServiceReply::metadata(r.body ? &*r.body : nullptr) : std::nullopt;
    if (auto d = self.delegate())
      d->setMetadataStatusEncryptedForKeyAndArguments(meta ? meta->value : platform::Value(), meta && meta->encrypted,
                                                     key, request);
  });
}

void HttpAuthClient::checkAuthorization(const std::string& resource) {
  double now = platform::RunLoop::main().now();
  std::optional<std::string> cached;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = tokens_.find(resource);
    // The comparison is strict: a token stored at 100 with a life of 420 is served at 519 and
    // erased at 520.
    if (it != tokens_.end() && it->second.expires > now) cached = it->second.token;
    else if (it != tokens_.end()) tokens_.erase(it);
  }
  if (cached) {
    std::weak_ptr<AuthClientDelegate> d = delegate();
    // A cached answer is also posted, so the callback comes after this method returns, as it does
    // when the service is asked.
    platform::RunLoop::main().postFromAnyThread([d, token = *cached, resource] {
      if (auto delegate = d.lock()) delegate->setToken(token, resource);
    });
    return;
  }
  post("/authz", {{"resource", resource}}, [resource](HttpAuthClient& self, const Reply& r) {
    const platform::Value* body = r.body ? &*r.body : nullptr;
    auto token = r.status == 200 ? AuthServiceReply::token(body) : std::nullopt;
    auto d = self.delegate();
    if (!token) {
      auto failure = r.status == 0 ? AuthServiceReply::Failure{kRequestFailedCode, "The sign-in service could not be reached."}
                                   : AuthServiceReply::failure(body, kBadReplyCode);
      if (d) d->tokenRequestFailed(resource, failure.code, failure.description);
      // The service has no sign-in for this device any more (it ended there, or expired): after the refusal,
      // the status callback says so, so that an application that still believes itself signed in signs out.
      if (r.status == 401 && failure.code == kNotAuthenticatedCode) {
        if (auto s = self.statusDelegate())
          s->status(platform::Value{{"errorId", kStatusNotAuthenticated}, {"errorCode", failure.code}});
      }
      return;
    }
    {
      std::lock_guard<std::mutex> lock(self.mutex_);
      // Life is counted from the arrival of the reply. A token with no positive ttl is delivered
      // but not kept. The key is the resource that was asked for, since the next lookup uses that
      // text, while the delegate receives the resource named in the reply.
      if (token->ttl > 0) self.tokens_[resource] = {token->token, platform::RunLoop::main().now() + token->ttl};
    }
    if (d) d->setToken(token->token, token->resource);
  });
}

// Clears the local state even when no address is set, then sends the viewer to the service's
// sign-out page. signedInProvider_ is left alone on purpose of the comparison in
// askAuthentication: the next check that finds no sign-in still sees the old provider and sends
// the sign-out event.
void HttpAuthClient::logout() {
  std::string url;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tokens_.clear();
    selectedProvider_.reset();
    if (!base_) return;
    url = *base_ + "/logout?" +
          platform::UrlQuery{{"requestor_id", requestorId_}, {"device_id", settings_.deviceId}}.encoded();
  }
  std::weak_ptr<AuthClientDelegate> d = delegate();
  platform::RunLoop::main().postFromAnyThread([d, url] {
    if (auto delegate = d.lock()) delegate->navigateToUrl(url);
  });
}

}  // namespace clients
