/*
 * Loads a show or collection page in stages and reports to a weakly held delegate. The layout
 * reply starts a round over its slideshow and tile-group modules, and the replies to module
 * requests are then placed into filteredModules_, which the delegate receives again once the round
 * is complete. Failed and unplaced answers are counted too, so the round can still end. Further
 * tile pages bypass the round and go straight to the delegate. The tile type must be set before
 * requests are made, because it shapes their queries.
 */
#include "config/ShowModel.h"

#include "config/ServiceCallManager.h"
#include "shell/ErrorManager.h"

// The tile type is still 0 here, which means a collection page; a show page needs setTileType(4)
// before getLayoutData.
std::shared_ptr<ShowModel> ShowModel::initWithShow(const std::string& showId) {
  auto model = makeSelfDelegated<ShowModel>();
  model->showId_ = showId;
  return model;
}

// The page kind serves as both the type and the name of the id parameter. For id 12, tile type 4
// adds "&type=show&show=12", and another value adds "&type=collection&collection=12".
void ShowModel::getLayoutData() {
  getLayoutDataWithQuery(generateQueryParameters() + "&type=" + pageKind() + "&" + pageKind() + "=" + showId_);
}

// An empty url isn't stopped here but passed on to the request base.
void ShowModel::sendGet(const std::optional<std::string>& url, ServiceRequestId requestId) {
  getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeaders(url, requestId, 0, platform::Value::object(),
                                                                    platform::Value{{"Accept", "application/json"}});
}

// With tile type 4, id 12, start 20 and size 10, the text after the module type is
// "&show=12&start=20&size=10".
std::string ShowModel::generateTileGroupQueryWithModuleTypeWithShowIdWithStartWithSize(const std::string& moduleType,
                                                                                     const std::string& showId,
                                                                                     long start, long size) const {
  return generateQueryParameters() + "&type=" + moduleType + "&" + pageKind() + "=" + showId +
         "&start=" + std::to_string(start) + "&size=" + std::to_string(size);
}

// A slideshow is requested without a range, so size matters only for tile groups, whose first page
// starts at 0.
void ShowModel::getModuleDataForIdSize(const platform::Value& module, long size) {
  std::string type = platform::stringOr(module, "type");
  auto moduleUrl = ServiceCallManager::instance()->getModuleForIdURL(platform::stringOr(module, "id"));
  std::string query;
  if (type == ModuleType::kSlideshow) {
    query = generateQueryParameters() + "&type=" + type + "&" + pageKind() + "=" + showId_;
  } else if (type == ModuleType::kTilegroup) {
    query = generateTileGroupQueryWithModuleTypeWithShowIdWithStartWithSize(type, showId_, 0, size);
  } else {
    // No request means no answer to count. The types handled here must therefore match those given
    // to startRoundWithLayout, or the round would hold a module that is not asked for.
    return;
  }
  std::optional<std::string> url;
  if (moduleUrl) url = *moduleUrl + query + layoutTypeQuery();
  sendGet(url, RequestId::kModule);
}

// A call made while the flag is set is dropped, not queued. Both answer handlers clear the flag
// first, so the delegate can ask for the next page from within its callback.
void ShowModel::getNextTileGroupPageForModuleIdStartSize(const std::string& moduleId, long start, long size) {
  if (isMakingRequest_) return;
  isMakingRequest_ = true;
  auto moduleUrl = ServiceCallManager::instance()->getModuleForIdURL(moduleId);
  std::optional<std::string> url;
  if (moduleUrl)
    url = *moduleUrl +
          generateTileGroupQueryWithModuleTypeWithShowIdWithStartWithSize(ModuleType::kTilegroup, showId_, start, size);
  sendGet(url, RequestId::kNextPage);
}

void ShowModel::onDataReadyResponseRequestId(const net::ResponseObject& data,
                                             const std::optional<platform::HttpUrlResponse>& response,
                                             ServiceRequestId requestId) {
  isMakingRequest_ = false;
  const platform::Value& reply = jsonOf(data);
  // Locked once so that the delegate stays alive through the whole switch; it may be null, in
  // which case the model still updates its own state.
  auto delegate = showModelDelegate();
  switch (requestId) {
    case RequestId::kLayout: {
      if (const platform::Value* page = platform::find(reply, pageKind())) {
        if (const platform::Value* title = platform::find(*page, "tracktitle"); title && title->is_string())
          trackTitle_ = title->get<std::string>();
      }
      if (const platform::Value* background = styleBackground(reply); background && delegate)
        delegate->setStyle(*background);
      // The round must start before the delegate hears of the layout: this call prepares the
      // filteredModules_ passed below, and the delegate may request modules from inside that
      // callback.
      startRoundWithLayout(reply, {ModuleType::kSlideshow, ModuleType::kTilegroup});
      const platform::Value* style = platform::find(reply, "style");
      if (delegate) delegate->layoutDataReadyWithStyle(filteredModules_, style ? *style : platform::Value::object());
      break;
    }
    case RequestId::kModule:
      // A reply that names none of the kept modules still answers one request: counting it lets the
      // round complete (with that module's layout entry left in place) instead of waiting for ever.
      if (!placeModuleReply(reply)) countUnplacedModuleAnswer();
      completeRoundIfAllAnswered();
      break;
    case RequestId::kNextPage:
      if (delegate) delegate->appendTilesToList(reply);
      break;
    default:
      break;
  }
}

// A failure of any request first gives the delegate an empty layout, then reports the error, and
// last calls onParsingServiceError. Only a failed module request also counts towards the round.
void ShowModel::onRequestFailedWithRequestId(const platform::Error& error, ServiceRequestId requestId) {
  isMakingRequest_ = false;
  auto delegate = showModelDelegate();
  if (delegate) delegate->layoutDataReadyWithStyle(platform::Value::array(), platform::Value::object());
  ErrorManager::sendErrorWithCodeEventNameAdditionalContextInfo(error.code, "ShowModel", "showId=" + showId_);
  if (delegate) delegate->onParsingServiceError();
  // A failed module still answers its request, as for the home page: the page then shows what the other
  // modules brought (or its empty message) instead of staying blank for good.
  if (requestId == RequestId::kModule) {
    countUnplacedModuleAnswer();
    completeRoundIfAllAnswered();
  }
}

// The count stops at the number of modules: with two modules and a count of 2, another unplaced
// answer leaves it at 2.
void ShowModel::countUnplacedModuleAnswer() {
  if (componentCount_ < filteredModules_.size()) ++componentCount_;
}

void ShowModel::completeRoundIfAllAnswered() {
  if (!roundIsComplete()) return;
  // Reset before the callback, so that requests the delegate makes from there count from zero.
  componentCount_ = 0;
  // Read again: a delegate that gave up on the page after a failure has let go by now.
  if (auto delegate = showModelDelegate()) delegate->onAllModuleComponentsReady(filteredModules_);
}
