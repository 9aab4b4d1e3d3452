#include "games/GamesModel.h"

#include "config/ServiceCallManager.h"
#include "config/ValueReading.h"

namespace {

bool isEmptyValue(const platform::Value& v) {
  if (v.is_null()) return true;
  if (v.is_string()) return v.get_ref<const std::string&>().empty();
  if (v.is_array() || v.is_object()) return v.empty();
  if (v.is_binary()) return v.get_binary().empty();
  return false;
}

// The values at a dotted path where a list met on the way spreads the rest of the path over its entries.
void collect(const platform::Value& at, const std::vector<std::string>& steps, size_t step,
             std::vector<const platform::Value*>& out) {
  if (step == steps.size()) {
    out.push_back(&at);
    return;
  }
  if (at.is_array()) {
    for (const auto& entry : at) collect(entry, steps, step, out);
    return;
  }
  const platform::Value* next = at.is_object() ? platform::find(at, steps[step]) : nullptr;
  if (!next) {
    out.push_back(nullptr);
    return;
  }
  collect(*next, steps, step + 1, out);
}

}  // namespace

bool GamesModel::moduleHasAvailableGames(const platform::Value& module) {
  std::vector<const platform::Value*> games;
  collect(module, {"tilegroup", "tiles", "tile", "game"}, 0, games);
  for (const auto* game : games)
    if (game && !isEmptyValue(*game)) return true;
  return false;
}

void GamesModel::getModuleDataForId(const std::optional<std::string>& moduleId) {
  auto moduleUrl = ServiceCallManager::instance()->getModuleForIdURL(moduleId);
  std::optional<std::string> url;
  if (moduleUrl) url = *moduleUrl + generateQueryParameters() + layoutTypeQuery();
  getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeaders(url, RequestId::kModule, 0, platform::Value::object(),
                                                                    platform::Value{{"Accept", "application/json"}});
}

void GamesModel::makeRequestFor(const std::optional<std::string>& gameId) {
  if (!gameId) return;
  gameId_ = *gameId;
  auto url = ServiceCallManager::instance()->getGameServiceURLForShow(gameId_, std::string("-1"));
  if (!url) return;
  getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeaders(url, RequestId::kGame, 0, platform::Value(),
                                                                    platform::Value{{"Accept", "application/json"}});
}

std::shared_ptr<GameDataModel> GamesModel::gameOfReply(const platform::Value& reply) {
  const platform::Value* games = reply.is_object() ? platform::find(reply, "games") : nullptr;
  const platform::Value* game = games && games->is_object() ? platform::find(*games, "game") : nullptr;
  if (game && game->is_array()) game = game->empty() ? nullptr : &game->front();
  if (!game || !game->is_object()) return nullptr;
  return GameDataModel::initWithDictionary(*game);
}

void GamesModel::onDataReadyResponseRequestId(const net::ResponseObject& data,
                                              const std::optional<platform::HttpUrlResponse>&,
                                              ServiceRequestId requestId) {
  auto self = shared_from_this();  // a delegate may drop its model while it is told
  const platform::Value& reply = jsonOf(data);
  switch (requestId) {
    case RequestId::kLayout:
      // Each layout is a round of its own: what an earlier layout's modules held says nothing of this one.
      startRoundWithLayout(reply, {ModuleType::kTilegroup});
      hasAvailableGames_ = false;
      if (auto d = gameModelDelegate()) {
        d->layoutDataReady(filteredModules_);
        // No module will answer: the round ends here.
        if (filteredModules_.empty()) d->onNoAvailableGames();
      }
      break;
    case RequestId::kModule: onModuleReply(reply); break;
    case RequestId::kGame: {
      auto game = gameOfReply(reply);
      if (game) gameData_ = game;
      if (auto d = gameModelDelegate()) d->gameDataReady(game);
      break;
    }
    default: break;
  }
}

void GamesModel::onModuleReply(const platform::Value& reply) {
  if (moduleHasAvailableGames(reply)) {
    const platform::Value* id = reply.is_object() ? ValueReading::present(reply, "id") : nullptr;
    platform::Value* entry = nullptr;
    if (id) {
      for (auto& module : filteredModules_) {
        const platform::Value* moduleId = platform::find(module, "id");
        if (moduleId && *moduleId == *id) {
          entry = &module;
          break;
        }
      }
    }
    // Games for a module the layout does not list take no place: they are shown nowhere.
    if (entry) {
      *entry = reply;
      hasAvailableGames_ = true;
    }
  }
  // Every reply answers one module request, whatever id it gives: left uncounted, a reply that names another
  // module would keep the round open for good and the tab blank although the other modules answered.
  countModuleAnswer();
}

void GamesModel::countModuleAnswer() {
  ++componentCount_;
  if (componentCount_ < filteredModules_.size()) return;
  componentCount_ = 0;
  auto d = gameModelDelegate();
  if (!d) return;
  if (hasAvailableGames_) d->onAllModuleComponentsReady(filteredModules_);
  else d->onNoAvailableGames();
}

void GamesModel::onRequestFailedWithRequestId(const platform::Error&, ServiceRequestId requestId) {
  auto self = shared_from_this();
  // The request base reports the failure itself; the round must still end, and a launch waiting for its
  // game record must hear that none comes.
  if (requestId == RequestId::kModule && !filteredModules_.empty()) countModuleAnswer();
  else if (requestId == RequestId::kGame) {
    if (auto d = gameModelDelegate()) d->gameDataReady(nullptr);
  } else if (requestId == RequestId::kLayout) {
    if (auto d = gameModelDelegate()) d->onGamesLayoutFailed();
  }
}
