/*
 * Routes the replies of a page load to the delegate: the layout starts a round, module replies
 * fill it, and the delegate hears once all have been answered.
 */
#include "config/MainModel.h"

std::optional<std::string> MainModel::layoutDataType() {
  // An empty type is given as no value, not as an empty text.
  if (layouttype().empty()) return std::nullopt;
  return layouttype();
}

void MainModel::onDataReadyResponseRequestId(const net::ResponseObject& data,
                                             const std::optional<platform::HttpUrlResponse>& response,
                                             ServiceRequestId requestId) {
  const platform::Value& reply = jsonOf(data);
  // Locked once for the whole call, so the delegate cannot go away midway; it is null when already
  // gone.
  auto delegate = mainModelDelegate();
  switch (requestId) {
    case RequestId::kLayout:
      if (const platform::Value* background = styleBackground(reply); background && delegate)
        delegate->setStyle(*background);
      // Starts the round first, because the delegate is then handed that round's modules.
      startRoundWithLayout(reply, {ModuleType::kSlideshow, ModuleType::kTilegroup, ModuleType::kProfileList});
      if (delegate) delegate->layoutDataReady(filteredModules_);
      break;
    case RequestId::kModule:
      // A reply that finds no place does not trigger the completion check.
      if (placeModuleReply(reply)) completeRoundIfAllAnswered();
      break;
    case RequestId::kNextPage:
      if (delegate) delegate->appendTilesToList(reply);
      break;
    default:
      break;
  }
}

void MainModel::onRequestFailedWithRequestId(const platform::Error& error, ServiceRequestId requestId) {
  // A failed module still counts, so the round completes with the layout's own entry in its place.
  ++componentCount_;
  completeRoundIfAllAnswered();
  if (requestId == RequestId::kLayout) {
    if (auto delegate = mainModelDelegate()) delegate->layoutDataFailed(error);
  }
}

void MainModel::completeRoundIfAllAnswered() {
  if (!roundIsComplete()) return;
  if (auto delegate = mainModelDelegate()) delegate->onAllModuleComponentsReady(filteredModules_);
}
