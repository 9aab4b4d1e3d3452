/*
 * Requests the anonymous identity token and uploads viewing progress, both through the base class.
 * The request id decides what happens with an answer: token replies are checked here and passed to
 * the delegate, other replies go on to the base class. A token is not stored here, but uploads
 * need one already stored by the time they are called. Failures of uploads can record events or
 * reset the identity before the base class handles them.
 */
#include "config/ProfileDataModel.h"

#include "config/AppSettings.h"
#include "config/ServiceCallManager.h"
#include "config/UrlTemplate.h"
#include "shell/ErrorManager.h"
#include "shell/StringUtility.h"

std::shared_ptr<ProfileDataModel> ProfileDataModel::init() { return std::make_shared<ProfileDataModel>(); }

void ProfileDataModel::makeJWTRequest() {
  getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeaders(
      ServiceCallManager::instance()->getAnonymousProfileURL(), RequestId::kAnonymousToken, 1,
      platform::Value::object(), nullptr);
}

void ProfileDataModel::parseDataResponseRequestId(const net::ResponseObject& data,
                                                  const std::optional<platform::HttpUrlResponse>& response,
                                                  ServiceRequestId requestId) {
  if (requestId != RequestId::kAnonymousToken) {
    BaseDataModel::parseDataResponseRequestId(data, response, requestId);
    return;
  }
  auto d = profileDelegate();
  // With no delegate left, nobody could take the token, so the reply is dropped.
  if (!d) return;
  const platform::Value* json = data.json();
  // Stays null when the reply is no JSON object or has no "jwt", which leads to the invalid branch
  // below.
  const platform::Value* jwt = json && json->is_object() ? platform::find(*json, "jwt") : nullptr;
  // Only a token of the form the service issues is taken; anything else is an invalid token.
  if (jwt && jwt->is_string() && StringUtility::isValidJWTToken(jwt->get<std::string>()) &&
      AppSettings::isWellFormedJWTToken(jwt->get<std::string>())) {
    d->profileDataModelDidReturnJWTToken(*this, jwt->get<std::string>());
    return;
  }
  // Passes on the value as it came, even of a wrong type, or null when it was missing. Without a
  // response the URL is empty and the status 0.
  d->profileDataModelDidReturnInvalidJWTTokenFromURLStatusCode(*this, jwt ? *jwt : platform::Value(),
                                                               response ? response->url : std::string(),
                                                               response ? response->statusCode : 0);
}

void ProfileDataModel::trackVideoProgressWithVideoIdProgressIsComplete(const std::string& videoId, long progress,
                                                                       bool isComplete) {
  if (!AppSettings::cachedJWTToken()) return;
  auto url = ServiceCallManager::instance()->getProgressTrackingURL();
  // Without a configured URL there is nothing to fill in, and the empty optional goes on to the
  // request method.
  if (url) {
    UrlTemplate::fill(*url, "%KVUN%", AppSettings::cachedKVUN().value_or(""));
    UrlTemplate::fill(*url, "%VIDEO%", videoId);
  }
  platform::Value body{{"type", "VIDEO"}, {"progress", progress}};
  // The field is added only for a finished video; otherwise it is left out and not sent as false.
  if (isComplete) body["isCompleted"] = true;
  platform::Value headers{{"Authorization", AppSettings::jwtAuthorizationHeader().value_or("")},
                          {"Accept", "application/json"},
                          {"Content-Type", "application/json"}};
  getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeadersIsJSONRequest(url, RequestId::kProgress, 1, body,
                                                                                 headers, true);
}

void ProfileDataModel::onServiceResponseErrorWithRequestId(const platform::Error& error, ServiceRequestId requestId) {
  // Status 0 means that no response came, so neither branch below applies.
  long status = error.response ? error.response->statusCode : 0;
  if (requestId == RequestId::kProgress && status == 401) {
    std::string context = "HTTPStatusCode=" + std::to_string(status);
    ErrorManager::sendErrorWithCodeEventNameAdditionalContextInfo(-40328, "ServiceResponse", context);
    ErrorManager::sendErrorWithCodeEventNameAdditionalContextInfo(1056, "ProfileRequest", context);
  } else if (requestId == RequestId::kProgress && status == 403) {
    // An upload refused with 403 means that the stored identity is no longer accepted, so it is
    // reset.
    AppSettings::resetJWTKVUN();
  }
  // Keeps the model alive through the base call, whose delegate may release the last reference,
  // because members are still used afterwards. The model must therefore be owned by a shared_ptr.
  auto keep = std::static_pointer_cast<ProfileDataModel>(shared_from_this());
  BaseDataModel::onServiceResponseErrorWithRequestId(error, requestId);
  if (requestId == RequestId::kAnonymousToken)
    if (auto d = profileDelegate()) d->profileDataModelJWTRequestFailed(*this);
}
