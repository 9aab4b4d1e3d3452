/*
 * Requests a game's record through its own GamesModel, wraps the answer in a tile and tells the
 * delegate that the game can be launched.
 */
#include "games/DeepLinkGameModel.h"

#include "config/TileDataModel.h"

std::shared_ptr<DeepLinkGameModel> DeepLinkGameModel::init() {
  auto model = std::make_shared<DeepLinkGameModel>();
  model->gamesModel_ = GamesModel::init();
  model->gamesModel_->setGameModelDelegate(std::static_pointer_cast<GameModelDelegate>(model));
  return model;
}

void DeepLinkGameModel::getGameData(const std::string& gameId) { gamesModel_->makeRequestFor(gameId); }

void DeepLinkGameModel::gameDataReady(const std::shared_ptr<GameDataModel>& game) {
  if (!game) return;
  auto tile = std::make_shared<TileDataModel>();
  tile->setGameDataModel(game);
  tile->setLinkValue(game->gameId());
  tile->setLinkType("game");
  tile->setType(TileTypeGame);
  // Stored before the delegate hears of it, so onLaunchGame can read tileData().
  tileData_ = tile;
  if (auto d = delegate()) d->onLaunchGame();
}
