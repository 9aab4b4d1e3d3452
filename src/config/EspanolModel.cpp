/*
 * Loads the Spanish section in rounds: a layout reply starts a round, the module replies fill it,
 * and the delegate gets the whole list once every module has answered or failed. Replies and
 * failures arrive by request id, which decides the step taken. The round's list and its counter
 * come from the base class, while a flag of this class holds back a further tile page until an
 * earlier request has ended.
 */
#include "config/EspanolModel.h"

#include "config/ServiceCallManager.h"
#include "shell/ErrorManager.h"

void EspanolModel::sendGet(const std::optional<std::string>& url, ServiceRequestId requestId) {
  getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeaders(url, requestId, 0, platform::Value::object(),
                                                                    platform::Value{{"Accept", "application/json"}});
}

std::string EspanolModel::generateTileGroupQueryWithModuleTypeWithStartWithSize(const std::string& moduleType,
                                                                               long start, long size) const {
  // With start 5 and size 6 the text ends in "&start=5&size=6", after the common query and the
  // type.
  return generateQueryParameters() + "&type=" + moduleType + "&start=" + std::to_string(start) +
         "&size=" + std::to_string(size);
}

void EspanolModel::getModuleDataForId(const platform::Value& module) {
  std::string type = platform::stringOr(module, "type");
  auto moduleUrl = ServiceCallManager::instance()->getModuleForIdURL(platform::stringOr(module, "id"));
  std::string query;
  if (type == ModuleType::kSlideshow) {
    query = generateQueryParameters() + "&type=" + type;
  } else if (type == ModuleType::kTilegroup) {
    query = generateTileGroupQueryWithModuleTypeWithStartWithSize(type, 0, kFirstPageSize);
  } else {
    // The two types handled above are the two passed to startRoundWithLayout. A type added there
    // needs a query here too, or its module is never requested.
    return;
  }
  std::optional<std::string> url;
  if (moduleUrl) url = *moduleUrl + query + layoutTypeQuery();
  sendGet(url, RequestId::kModule);
}

void EspanolModel::getNextTileGroupPageForModuleIdWithStart(const std::string& moduleId, long start) {
  // A call made while a page is under way is dropped, not queued; the caller has to ask again.
  if (isMakingRequest_) return;
  isMakingRequest_ = true;
  auto moduleUrl = ServiceCallManager::instance()->getModuleForIdURL(moduleId);
  std::optional<std::string> url;
  if (moduleUrl)
    url = *moduleUrl + generateTileGroupQueryWithModuleTypeWithStartWithSize(ModuleType::kTilegroup, start,
                                                                            kNextPageSize);
  sendGet(url, RequestId::kNextPage);
}

void EspanolModel::throwParsingServiceError() {
  if (auto delegate = espanolModelDelegate()) delegate->onParsingServiceError();
}

void EspanolModel::onDataReadyResponseRequestId(const net::ResponseObject& data,
                                                const std::optional<platform::HttpUrlResponse>& response,
                                                ServiceRequestId requestId) {
  // Cleared before the delegate is called, so the delegate can ask for the next page from inside
  // its callback.
  isMakingRequest_ = false;
  const platform::Value& reply = jsonOf(data);
  auto delegate = espanolModelDelegate();
  switch (requestId) {
    case RequestId::kLayout:
      startRoundWithLayout(reply, {ModuleType::kTilegroup, ModuleType::kSlideshow});
      if (delegate) delegate->layoutDataReady(filteredModules_);
      break;
    case RequestId::kModule:
      if (placeModuleReply(reply)) completeRoundIfAllAnswered();
      break;
    case RequestId::kNextPage:
      if (delegate) delegate->appendTilesToList(reply);
      break;
    default:
      break;
  }
}

void EspanolModel::onRequestFailedWithRequestId(const platform::Error& error, ServiceRequestId requestId) {
  isMakingRequest_ = false;
  ErrorManager::sendErrorWithCodeEventNameAdditionalContextInfo(error.code, "Espanol", std::nullopt);
  // The screen must hear of the failure, or it waits for ever: a failed module counts toward the round
  // (its layout entry stays in place); a failed layout is reported as the section's error.
  if (requestId == RequestId::kModule) {
    // The bound keeps the count from passing the number of modules when more failures arrive than
    // the round has entries.
    if (componentCount_ < filteredModules_.size()) ++componentCount_;
    completeRoundIfAllAnswered();
  } else if (requestId == RequestId::kLayout) {
    throwParsingServiceError();
  }
}

void EspanolModel::completeRoundIfAllAnswered() {
  if (!roundIsComplete()) return;
  // Reset before the callback, so that a round started from inside it does not have its count
  // wiped afterwards.
  componentCount_ = 0;
  if (auto delegate = espanolModelDelegate()) delegate->onAllModuleComponentReady(filteredModules_);
}
