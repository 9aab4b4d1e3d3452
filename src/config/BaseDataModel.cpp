/*
 * Builds layout and module URLs, sends the requests and hands data or failures to the delegate.
 * The getters narrow down to sendRequest, which sets the headers, picks GET or POST and may repeat
 * a request once with a new token. A usable answer goes on through parseDataResponseRequestId,
 * while a failure goes through onServiceResponseErrorWithRequestId, which tells the delegate and
 * queues displayError on the main run loop. The request id travels along unchanged, so the
 * delegate can match an answer to its call. Headers stay on the session between requests, so
 * sendRequest has to set or clear them each time.
 */
#include "config/BaseDataModel.h"

#include "config/AppSettings.h"
#include "config/ServiceCallDM.h"
#include "config/ServiceCallManager.h"
#include "config/layout_service.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpRequestSerializer.h"
#include "platform/net/HttpSessionManager.h"
#include "shell/AppDelegate.h"
#include "shell/ErrorManager.h"
#include "shell/ErrorViewModel.h"

// Two sessions differ in how they encode the payload. Callers choose one through the isJSONRequest
// flag; the layout and module getters use manager_.
BaseDataModel::BaseDataModel()
    : jsonManager_(net::HttpSessionManager::manager()), manager_(net::HttpSessionManager::manager()) {
  jsonManager_->setRequestSerializer(net::JsonRequestSerializer::serializer());
}

BaseDataModel::~BaseDataModel() = default;

// The result begins with "?", so callers add it straight after a base URL and continue with "&".
// Network code "008" counts as signed in whatever the user's state: it gives "?brand=008", the
// device code and "&authlevel=1". A missing network code leaves the brand empty.
std::string BaseDataModel::generateQueryParameters() const {
  auto network = ServiceCallDM::getNetworkCode();
  bool signedIn = ServiceCallManager::instance()->isUserAuthenticated() || network == std::optional<std::string>("008");
  return "?brand=" + network.value_or("") + "&device=" + ServiceCallDM::getPlatformCode() +
         "&authlevel=" + (signedIn ? "1" : "0");
}

// Also records the layout's type in layouttype_ as a side effect; a layout without a text type
// leaves the earlier value standing. The result is an array in every case, empty when the layout
// yields no module array.
platform::Value BaseDataModel::filteredModulesFromPresentationForPredicate(const platform::Value& layout,
                                                                          const ModulePredicate& predicate) {
  if (const platform::Value* t = platform::find(layout, "type"); t && t->is_string()) layouttype_ = t->get<std::string>();
  platform::Value modules = layout_service::getAllModules(layout);
  if (!modules.is_array()) return platform::Value::array();
  // An empty predicate means no filter, which is how modulesFromPresentation asks for the full
  // list.
  if (!predicate) return modules;
  platform::Value out = platform::Value::array();
  for (const auto& m : modules) {
    if (predicate(m)) out.push_back(m);
  }
  return out;
}

platform::Value BaseDataModel::modulesFromPresentation(const platform::Value& layout) {
  return filteredModulesFromPresentationForPredicate(layout, nullptr);
}

platform::Value BaseDataModel::filteredModulesFromPresentationForType(const platform::Value& layout,
                                                                     const std::string& type) {
  // The object check comes first because the module list may hold other JSON values. The predicate
  // borrows the type by reference, which works because it is called before this method returns.
  return filteredModulesFromPresentationForPredicate(
      layout, [&type](const platform::Value& m) { return m.is_object() && platform::stringOr(m, "type") == type; });
}

void BaseDataModel::getLayoutData(const std::string& layoutType) {
  getLayoutDataWithQuery(generateQueryParameters() + "&type=" + layoutType);
}

// The query must start with "?", since it is joined directly to the base URL. Without a base the
// URL stays absent and is still passed on; sendRequest then turns it into an empty target.
void BaseDataModel::getLayoutDataWithQuery(const std::string& query) {
  auto base = ServiceCallManager::instance()->getLayoutServiceURL();
  std::optional<std::string> url = base ? std::optional<std::string>(*base + query) : std::nullopt;
  getDataWithURLRequestIdRequestTypePayloadHeadersAndManager(url, RequestId::kLayout, 0, platform::Value::object(),
                                                             platform::Value{{"Accept", "application/json"}},
                                                             manager_);
}

// This and the following module getters fill in defaults for one shared method. A start or size of
// 0 means that the parameter is left out of the URL.
void BaseDataModel::getModuleDataForId(const std::optional<std::string>& moduleId) {
  getModuleDataForIdStartSizeRequestIdAuthorizationHeaderRequestProfileList(moduleId, 0, 0, RequestId::kModule,
                                                                           std::nullopt, std::nullopt);
}

void BaseDataModel::getModuleDataForIdAuthorizationHeader(const std::optional<std::string>& moduleId,
                                                          const std::optional<std::string>& authorization) {
  getModuleDataForIdStartSizeRequestIdAuthorizationHeaderRequestProfileList(moduleId, 0, 0, RequestId::kModule,
                                                                           authorization, std::nullopt);
}

void BaseDataModel::getModuleDataForIdSize(const std::optional<std::string>& moduleId, long size) {
  getModuleDataForIdStartSizeRequestIdAuthorizationHeaderRequestProfileList(moduleId, 0, size, RequestId::kModule,
                                                                           std::nullopt, std::nullopt);
}

void BaseDataModel::getModuleDataForIdSizeAuthorizationHeader(const std::optional<std::string>& moduleId, long size,
                                                              const std::optional<std::string>& authorization) {
  getModuleDataForIdStartSizeRequestIdAuthorizationHeaderRequestProfileList(moduleId, 0, size, RequestId::kModule,
                                                                           authorization, std::nullopt);
}

void BaseDataModel::getModuleDataForIdSizeAuthorizationHeaderLinkProfileList(
    const std::optional<std::string>& moduleId, long size, const std::optional<std::string>& authorization,
    const std::optional<std::string>& profileList) {
  getModuleDataForIdStartSizeRequestIdAuthorizationHeaderRequestProfileList(moduleId, 0, size, RequestId::kModule,
                                                                           authorization, profileList);
}

// Takes the same path as a first load, but with the kNextPage id, by which the delegate can tell a
// further page from a new module.
void BaseDataModel::getNextTileGroupPageForModuleIdStartSize(const std::optional<std::string>& moduleId, long start,
                                                            long size) {
  getModuleDataForIdStartSizeRequestIdAuthorizationHeaderRequestProfileList(moduleId, start, size,
                                                                           RequestId::kNextPage, std::nullopt,
                                                                           std::nullopt);
}

void BaseDataModel::getNextTileGroupPageForModuleIdStartSizeAuthorizationHeader(
    const std::optional<std::string>& moduleId, long start, long size, const std::optional<std::string>& authorization) {
  getModuleDataForIdStartSizeRequestIdAuthorizationHeaderRequestProfileList(moduleId, start, size,
                                                                           RequestId::kNextPage, authorization,
                                                                           std::nullopt);
}

// Collects the variants above into one request. Values below 1 add nothing to the query: size 20
// with start 40 gives "&size=20&start=40", while start 0 gives just "&size=20".
void BaseDataModel::getModuleDataForIdStartSizeRequestIdAuthorizationHeaderRequestProfileList(
    const std::optional<std::string>& moduleId, long start, long size, ServiceRequestId requestId,
    const std::optional<std::string>& authorization, const std::optional<std::string>& profileList) {
  std::string query = generateQueryParameters();
  if (size >= 1) query += "&size=" + std::to_string(size);
  if (start >= 1) query += "&start=" + std::to_string(start);
  auto manager = ServiceCallManager::instance();
  std::optional<std::string> url;
  // A profile list takes precedence over the module id. Its URL receives start and size as
  // arguments, so the query built above is used for the module URL alone.
  if (profileList) {
    url = manager->getModuleFromProfileListWithStartWithSize(*profileList, start, size);
  } else {
    auto moduleUrl = manager->getModuleForIdURL(moduleId);
    if (moduleUrl) url = *moduleUrl + query;
  }
  // The delegate may name a layout type, which is added to either kind of URL. This has to wait
  // until a URL exists, because there is nothing to append to otherwise.
  if (url) {
    if (auto d = delegate()) {
      if (auto type = d->layoutDataType()) *url += "&layouttype=" + *type;
    }
  }
  platform::Value headers{{"Accept", "application/json"}};
  // The key is left out when there is no authorization; its absence is what makes sendRequest
  // clear the header of the previous request.
  if (authorization) headers["Authorization"] = *authorization;
  getDataWithURLRequestIdRequestTypePayloadHeadersAndManager(url, requestId, 0, platform::Value::object(), headers,
                                                             manager_);
}

void BaseDataModel::getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeaders(
    const std::optional<std::string>& url, ServiceRequestId requestId, long requestType,
    const platform::Value& parameters, const platform::Value& headers) {
  getDataWithURLRequestIdRequestTypePayloadHeadersAndManager(url, requestId, requestType, parameters, headers,
                                                             manager_);
}

// The flag changes the session and with it the payload encoding; the request id, type and headers
// are passed on alike in both branches.
void BaseDataModel::getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeadersIsJSONRequest(
    const std::optional<std::string>& url, ServiceRequestId requestId, long requestType,
    const platform::Value& parameters, const platform::Value& headers, bool isJSONRequest) {
  if (isJSONRequest) {
    getDataWithURLRequestIdRequestTypePayloadHeadersAndManager(url, requestId, requestType, parameters, headers,
                                                               jsonManager_);
  } else {
    getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeaders(url, requestId, requestType, parameters,
                                                                      headers);
  }
}

void BaseDataModel::getDataWithURLRequestIdRequestTypePayloadHeadersAndManager(
    const std::optional<std::string>& url, ServiceRequestId requestId, long requestType,
    const platform::Value& payload, const platform::Value& headers,
    const std::shared_ptr<net::HttpSessionManager>& session) {
  // The last argument marks a first attempt, which may still be repeated once with a new token.
  sendRequest(url, requestId, requestType, payload, headers, session, false);
}

namespace {
// A refusal of the identity token the request carried: one a new token may cure. The token's own request and
// the progress uploads (whose refusal resets the identity) are not retried.
bool tokenRefused(const platform::Error& error, const platform::Value& headers, ServiceRequestId requestId) {
  if (requestId == RequestId::kAnonymousToken || requestId == RequestId::kProgress) return false;
  // A failure without a response, such as a lost connection, gets status 0 and so never counts as
  // a refused token.
  long status = error.response ? error.response->statusCode : 0;
  if (status != 401 && status != 403) return false;
  const platform::Value* auth = headers.is_object() ? platform::find(headers, "Authorization") : nullptr;
  // The prefix includes the space and is case-sensitive. "JWT abc" can be renewed, while a header
  // with another scheme, or none, is reported as a plain failure.
  return auth && auth->is_string() && auth->get_ref<const std::string&>().rfind("JWT ", 0) == 0;
}
}  // namespace

// Type 0 is sent as GET and 1 as POST. The model must be owned by a shared_ptr, because
// shared_from_this throws otherwise.
void BaseDataModel::sendRequest(const std::optional<std::string>& url, ServiceRequestId requestId, long requestType,
                                const platform::Value& payload, const platform::Value& headers,
                                const std::shared_ptr<net::HttpSessionManager>& session, bool tokenRenewed) {
  // The completions hold the model: a request in flight keeps its model alive until it is handled.
  auto self = shared_from_this();
  if (requestType != 0 && requestType != 1) {
    // A request that can never be sent must still be answered, or its caller waits for ever.
    platform::RunLoop::main().post([self, requestId] {
      self->onServiceResponseErrorWithRequestId(
          platform::Error::make(kErrorDomain, kUnsupportedRequestType, "unsupported request type"), requestId);
    });
    return;
  }
  // The serializer belongs to the session, so the values set below stay for later requests on it
  // until they are overwritten or cleared.
  auto serializer = session->requestSerializer();
  serializer->setValueForHTTPHeaderField(AppSettings::getAppVersion(), "appversion");
  // Headers stay on the session: an authorisation given for one request must not ride along to the next
  // request of the same model, whatever address that one goes to.
  if (!headers.is_object() || !headers.contains("Authorization")) {
    serializer->setValueForHTTPHeaderField(std::nullopt, "Authorization");
  }
  if (headers.is_object()) {
    for (const auto& [key, value] : headers.items()) {
      // Values that are not text are skipped. The caller's headers are applied after "appversion",
      // so one of that name replaces the value set above.
      if (value.is_string()) serializer->setValueForHTTPHeaderField(value.get<std::string>(), key);
    }
  }
  bool isGet = requestType == 0;
  auto success = [self, requestId, isGet](const std::shared_ptr<net::SessionDataTask>& task,
                                          const net::ResponseObject& object) {
    // A GET without a body is turned into a failure with code 404, since the delegate would have
    // nothing to read. The real response is kept in the error, so an empty 200 is reported as code
    // 404 with HTTPStatusCode=200. A POST may answer with an empty body and still succeed.
    if (isGet && object.isNil()) {
      platform::Error e;
      e.domain = kErrorDomain;
      e.code = 404;
      e.response = task->response();
      self->onServiceResponseErrorWithRequestId(e, requestId);
      return;
    }
    self->parseDataResponseRequestId(object, task->response(), requestId);
  };
  // Keeps its own copies of the request's parts, because a repeat is sent long after the caller's
  // arguments are gone.
  auto failure = [self, url, requestId, requestType, payload, headers, session, tokenRenewed](
                     const std::shared_ptr<net::SessionDataTask>&, const platform::Error& error) {
    // The flag limits the repeat to one: a 401 leads to a new token and a second attempt, and a
    // 401 on that attempt is reported. Without it a token that is refused each time would loop for
    // ever.
    if (!tokenRenewed && tokenRefused(error, headers, requestId)) {
      ServiceCallManager::instance()->renewJWTThen(
          [self, url, requestId, requestType, payload, headers, session, error](std::optional<std::string> auth) {
            // No new token could be had, so the delegate receives the error of the first attempt.
            if (!auth) return self->onServiceResponseErrorWithRequestId(error, requestId);
            platform::Value renewed = headers;
            // Replaces the token in a copy of the headers; the URL, payload and request id stay
            // the same, so the delegate cannot tell a repeated request from a first one.
            renewed["Authorization"] = *auth;
            self->sendRequest(url, requestId, requestType, payload, renewed, session, true);
          });
      return;
    }
    self->onServiceResponseErrorWithRequestId(error, requestId);
  };
  std::string target = url.value_or("");
  // A null payload becomes an empty object, so the session is given an object in that case too.
  if (isGet) session->GET(target, payload.is_null() ? platform::Value::object() : payload, success, failure);
  else session->POST(target, payload.is_null() ? platform::Value::object() : payload, success, failure);
}

void BaseDataModel::parseDataResponseRequestId(const net::ResponseObject& data,
                                               const std::optional<platform::HttpUrlResponse>& response,
                                               ServiceRequestId requestId) {
  // Without a delegate the answer is dropped silently.
  if (auto d = delegate()) d->onDataReadyResponseRequestId(data, response, requestId);
}

// The delegate is told within this call, while the display is queued for the main run loop. The
// queued task holds the model, so it still exists when the error is shown.
void BaseDataModel::onServiceResponseErrorWithRequestId(const platform::Error& error, ServiceRequestId requestId) {
  auto self = shared_from_this();
  platform::RunLoop::main().post([self, error, requestId] { self->displayError(error, requestId); });
  onRequestFailWithRequestId(error, requestId);
}

void BaseDataModel::onRequestFailWithRequestId(const platform::Error& error, ServiceRequestId requestId) {
  if (auto d = delegate()) d->onRequestFailedWithRequestId(error, requestId);
}

// Tries three outlets in order: an event alone when alerts are ignored, then the app's own error
// display, then an alert. The first one that applies ends the method.
void BaseDataModel::displayError(const platform::Error& error, ServiceRequestId requestId) {
  // Status 0 stands for a failure that brought no response.
  unsigned long status = error.response ? static_cast<unsigned long>(error.response->statusCode) : 0;
  // A 401 on a progress upload shows nothing and sends no event; the delegate has still been told
  // of it.
  if (status == 401 && requestId == RequestId::kProgress) return;
  // A bad server response is reported as 404, other codes as they are. The HTTP status goes
  // separately into the context, so a 500 with that error code gives model code 404 and
  // "HTTPStatusCode=500".
  long code = error.code == platform::kUrlErrorBadServerResponse ? 404 : error.code;
  auto model = ErrorViewModel::initWithCode(code);
  std::string statusPart = "HTTPStatusCode=" + std::to_string(status);
  std::string context;
  if (requestId == RequestId::kAnonymousToken || requestId == RequestId::kProgress) {
    // Those URLs carry the identity value: keep it out of the event.
    context = statusPart;
  } else {
    // The two parts are joined with "|", the address first. Without a response there is no address
    // to pass, and addressForEvent receives an empty optional.
    context = "url=" + ErrorManager::addressForEvent(error.response ? std::optional(error.response->url) : std::nullopt) +
              "|" + statusPart;
  }
  if (ignoreErrorAlert_) {
    ErrorManager::sendErrorWithCodeEventNameAdditionalContextInfo(model.type, "ServiceResponse", context);
    return;
  }
  if (auto app = AppDelegate::shared()) {
    // A true result means the app has taken over the error, so no alert follows. On false, or
    // without an app delegate, the code goes on to the alert.
    if (app->setErrorWithCodeMessageEventNameAdditionalContextInfo(model.type, model.message, "ServiceResponse",
                                                                   context)) {
      return;
    }
  }
  // At most one alert per model: when several requests fail together, the first opens the alert
  // and later failures reaching this point are dropped until its button is pressed.
  if (showingErrorAlert_) return;
  // Set before the alert is requested, so that a button action running during that call is not
  // overwritten afterwards and the flag left stuck.
  showingErrorAlert_ = true;
  // A weak reference, so an open alert does not keep the model alive; if the model is gone when
  // the button is pressed, there is no flag left to reset.
  std::weak_ptr<BaseDataModel> weak = weak_from_this();
  bool shown = ErrorManager::showErrorWithCodeEventNameAdditionalContextInfoButtonAction(
      model.type, "ServiceResponse", context, [weak](long) {
        if (auto self = weak.lock()) self->setShowingErrorAlert(false);
      });
  // When another alert was up nothing was shown and no button will ever reset the flag: reset it now,
  // or this model would never report again.
  if (!shown) showingErrorAlert_ = false;
}
