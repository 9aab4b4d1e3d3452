/*
 * Turns the tile of the playing video into a layout request and the reply's first module into
 * end-card items for the delegate. The reply arrives in a subscription callback, which passes the
 * layout's modules on to handleModules. A failed request, a null layout, or a first module that is
 * not a tile group leaves the delegate uncalled.
 */
#include "config/PromoDataModel.h"

#include "config/ServiceCallDM.h"
#include "config/ServiceCallManager.h"

void PromoDataModel::requestPromoForTileDataModel(const std::shared_ptr<TileDataModel>& tile) {
  auto manager = ServiceCallManager::instance();
  long auth = manager->isUserAuthenticated() ? 1 : 0;
  auto params = clients::RMQLayoutParams::initWithBrandDeviceAuthLevelType(
      ServiceCallDM::getNetworkCode().value_or(""), ServiceCallDM::getPlatformCode(), auth, kEndCardLayoutType);
  std::string playlist = tile ? tile->playListId() : std::string();
  // A null tile and an empty playlist id both send "-1", whereas a missing video is sent as an
  // empty id.
  params.setPlaylistID(playlist.empty() ? "-1" : playlist);
  params.setVideoID(tile && tile->videoData() ? tile->videoData()->videoId() : std::string());
  auto moduleParams = clients::RMQLayoutModuleParams::initWithIdAuthLevel("", auth);
  moduleParams.setSize(manager->featuredPageTileRequestBatchSize());
  // The subscription lives in the manager's dispose bag; the model is held weakly so that an unanswered
  // request does not keep it (and through it the player's request wrapper) alive.
  std::weak_ptr<PromoDataModel> weak = weak_from_this();
  manager->layoutObservableWithParamsAndModuleParams(params, moduleParams)
      ->subscribeOnNextOnErrorOnCompleted(
          [weak](const std::shared_ptr<clients::RMQLayout>& layout) {
            // The lock keeps the model alive while handleModules runs, and gives null once its
            // last owner is gone.
            auto self = weak.lock();
            if (self && layout) self->handleModules(layout->modules);
          },
          [](const platform::Error&) {}, nullptr);
}

void PromoDataModel::handleModules(
    const std::optional<std::vector<std::shared_ptr<clients::RMQLayoutModule>>>& modules) {
  std::vector<std::shared_ptr<EndCardDataModel>> items;
  if (modules && !modules->empty()) {
    auto group = std::dynamic_pointer_cast<clients::RMQTileGroup>(modules->front());
    if (!group) return;
    for (const auto& tile : group->tiles) {
      auto video = std::dynamic_pointer_cast<clients::RMQVideoTile>(tile);
      if (!video) continue;
      auto item = std::make_shared<EndCardDataModel>();
      item->setEndCardTile(std::move(video));
      item->setTileGroup(group);
      items.push_back(std::move(item));
    }
  }
  // Missing or empty modules also arrive here, with an empty list.
  if (auto d = delegate()) d->onEndCardTilesReady(items);
}
