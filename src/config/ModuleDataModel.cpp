/*
 * Puts brand and device in front of a module request's query and sends it as a GET through the
 * base class. A reply that is a JSON object is kept, then announced to the module delegate and
 * after it to the general one. Another reply only posts a parsing error, so the module kept before
 * stays as it was.
 */
#include "config/ModuleDataModel.h"

#include "config/Notifications.h"
#include "config/ServiceCallDM.h"
#include "platform/foundation/NotificationCenter.h"

void ModuleDataModel::getDataWithUrl(ServiceRequestId requestId, const std::optional<std::string>& url) {
  getDataWithUrlWithQueryString(requestId, url, "");
}

void ModuleDataModel::getDataWithUrlWithQueryString(ServiceRequestId requestId, const std::optional<std::string>& url,
                                                    const std::string& query) {
  std::string q = query;
  if (q.find("?brand") == std::string::npos) {
    // A query of "&start=5" becomes "?brand=<code>&device=<code>&start=5", so it has to begin with
    // "&"; one that already holds "?brand" is sent unchanged.
    q = "?brand=" + ServiceCallDM::getNetworkCode().value_or("") + "&device=" + ServiceCallDM::getPlatformCode() + q;
  }
  std::optional<std::string> full = url ? std::optional<std::string>(*url + q) : std::nullopt;
  getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeaders(full, requestId, 0, platform::Value::object(),
                                                                    platform::Value{{"Accept", "application/json"}});
}

void ModuleDataModel::parseDataResponseRequestId(const net::ResponseObject& data,
                                                 const std::optional<platform::HttpUrlResponse>& response,
                                                 ServiceRequestId requestId) {
  const platform::Value* json = data.json();
  // A module is a dictionary; anything else cannot be read, and nothing of it is kept.
  if (!json || !json->is_object()) {
    platform::NotificationCenter::defaultCenter()->post(kServiceParsingError);
    return;
  }
  // Stored before the delegates are told, because moduleDataReady carries no data and its receiver
  // reads moduleData().
  moduleData_ = *json;
  if (auto d = delegateModuleDataModel()) d->moduleDataReady();
  if (auto d = delegate()) d->onDataReadyResponseRequestId(data, response, requestId);
}
