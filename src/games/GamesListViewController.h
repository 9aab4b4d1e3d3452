#pragma once
// The games tab: the brand's games in a grid built from the "games" layout and its tile-group modules, a
// message when no game is available, and the launch of a game named by a deep link once the tab is shown.
// A tile tap goes to the tile-tap dispatcher (version gate, sign-in, geolocation, then the game host).

#include "browse/CustomGridView.h"
#include "browse/TileCellActionManager.h"
#include "browse/TileGridLayoutMaker_G.h"
#include "browse/TileGridView.h"
#include "games/DeepLinkGameModel.h"
#include "games/GamesModel.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>

class GamesListViewController : public ui::ViewController,
                                public CustomGridViewDelegate,
                                public GameModelDelegate,
                                public DeepLinkGameModelDelegate {
 public:
  static std::shared_ptr<GamesListViewController> initWithMenuModelType(const std::string& menuModelType);
  ~GamesListViewController() override;
  std::string className() const override { return "GamesListViewController"; }

  // A game to fetch and launch when the screen is next shown.
  void setGameId(std::optional<std::string> gameId) { gameId_ = std::move(gameId); }
  const std::optional<std::string>& gameId() const { return gameId_; }
  const std::string& menuModelType() const { return menuModelType_; }
  const std::shared_ptr<TileGridView>& mainView() const { return mainView_; }
  const std::shared_ptr<GamesModel>& gamesModel() const { return gamesModel_; }
  const std::shared_ptr<TileCellActionManager>& tileCellActionManager() const { return tileCellActionManager_; }
  // The loading look, while the games are on their way to a tab that shows none yet.
  const std::shared_ptr<ui::ActivityIndicatorView>& loadingIndicator() const { return loadingIndicator_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // GameModelDelegate.
  void layoutDataReady(const platform::Value& modules) override;
  void onAllModuleComponentsReady(const platform::Value& modules) override;
  void onNoAvailableGames() override;
  void onGamesLayoutFailed() override;
  // DeepLinkGameModelDelegate.
  void onLaunchGame() override;
  // CustomGridViewDelegate.
  void gridViewDidSelectItemAtIndexInSection(CustomGridView&, long item, long section) override;

  // "<BrandName> games are on their way.\nBe sure to check back soon!"
  static std::string noGamesMessage();
  void trackPageStart();
  void trackTileSelected(const std::shared_ptr<TileDataModel>& tile);

 private:
  void stopObserving();
  void requestGames();

  std::optional<std::string> gameId_;
  std::string menuModelType_;
  std::shared_ptr<TileGridView> mainView_;
  std::shared_ptr<TileGridLayoutMaker_G> gridViewLayoutMaker_;
  std::shared_ptr<TileCellActionManager> tileCellActionManager_;
  std::shared_ptr<GamesModel> gamesModel_;
  std::shared_ptr<DeepLinkGameModel> deepLinkModel_;
  std::shared_ptr<ui::ActivityIndicatorView> loadingIndicator_;
  bool observing_ = false;
};
