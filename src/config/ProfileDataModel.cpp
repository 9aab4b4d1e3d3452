#include "config/ProfileDataModel.h"

#include "config/ServiceCallManager.h"
#include "shell/StringUtility.h"

std::shared_ptr<ProfileDataModel> ProfileDataModel::init() {
  auto m = std::make_shared<ProfileDataModel>();
  m->setIgnoreErrorAlert(true);
  return m;
}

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
  if (!d) return;
  const platform::Value* json = data.json();
  const platform::Value* jwt = json && json->is_object() ? platform::find(*json, "jwt") : nullptr;
  if (jwt && jwt->is_string() && StringUtility::isValidJWTToken(jwt->get<std::string>())) {
    d->profileDataModelDidReturnJWTToken(*this, jwt->get<std::string>());
    return;
  }
  d->profileDataModelDidReturnInvalidJWTTokenFromURLStatusCode(*this, jwt ? *jwt : platform::Value(),
                                                               response ? response->url : std::string(),
                                                               response ? response->statusCode : 0);
}
