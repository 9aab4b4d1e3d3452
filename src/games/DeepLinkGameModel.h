#pragma once
// A game named by a deep link: its record is fetched by id and turned into a game tile that the tile-tap
// dispatcher launches like any tapped tile. A link to a game the service does not know is dropped.

#include "games/GamesModel.h"

#include <memory>
#include <string>

class TileDataModel;

class DeepLinkGameModelDelegate {
 public:
  virtual ~DeepLinkGameModelDelegate() = default;
  virtual void onLaunchGame() = 0;
};

class DeepLinkGameModel : public GameModelDelegate, public std::enable_shared_from_this<DeepLinkGameModel> {
 public:
  static std::shared_ptr<DeepLinkGameModel> init();

  void getGameData(const std::string& gameId);
  void gameDataReady(const std::shared_ptr<GameDataModel>& game) override;

  const std::shared_ptr<GamesModel>& gamesModel() const { return gamesModel_; }
  const std::shared_ptr<TileDataModel>& tileData() const { return tileData_; }
  std::shared_ptr<DeepLinkGameModelDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<DeepLinkGameModelDelegate> d) { delegate_ = std::move(d); }

 private:
  std::shared_ptr<GamesModel> gamesModel_;
  std::shared_ptr<TileDataModel> tileData_;
  std::weak_ptr<DeepLinkGameModelDelegate> delegate_;
};
