#pragma once
// The games tab's requests: its layout with the tile-group modules, each module's tiles, and single game
// records from the games service. The games list, the deep-link model and the game loader each own one.
//
// Counting module replies: a layout reply starts a new round (the count returns to 0), and every module
// request counts once, whether it answered with games, without games or failed, so that a round always
// ends: with the modules (when one of them holds a game) or with "no available games".

#include "config/PageLayoutModel.h"
#include "games/GameDataModel.h"

#include <memory>
#include <optional>
#include <string>

namespace RequestId {
inline constexpr ServiceRequestId kGame = 15;
}

// Every operation has an empty default: a delegate implements what it needs.
class GameModelDelegate {
 public:
  virtual ~GameModelDelegate() = default;
  virtual void gameDataReady(const std::shared_ptr<GameDataModel>& game) {}
  virtual void layoutDataReady(const platform::Value& modules) {}
  virtual void onAllModuleComponentsReady(const platform::Value& modules) {}
  virtual void onNoAvailableGames() {}
  // The layout request failed: no round starts, and nothing else will be told.
  virtual void onGamesLayoutFailed() {}
};

class GamesModel : public PageLayoutModel {
 public:
  static std::shared_ptr<GamesModel> init() { return makeSelfDelegated<GamesModel>(); }

  // A module reply holds games when some tile of "tilegroup"."tiles"."tile" has a "game" that is not
  // empty (missing, null, "", [] or {}).
  static bool moduleHasAvailableGames(const platform::Value& module);

  void getModuleDataForId(const std::optional<std::string>& moduleId) override;
  // Nothing for no id; no request when the configuration has no games service.
  void makeRequestFor(const std::optional<std::string>& gameId);

  void onDataReadyResponseRequestId(const net::ResponseObject& data,
                                    const std::optional<platform::HttpUrlResponse>& response,
                                    ServiceRequestId requestId) override;
  void onRequestFailedWithRequestId(const platform::Error& error, ServiceRequestId requestId) override;

  std::shared_ptr<GameModelDelegate> gameModelDelegate() const { return gameModelDelegate_.lock(); }
  void setGameModelDelegate(std::weak_ptr<GameModelDelegate> d) { gameModelDelegate_ = std::move(d); }
  const std::string& gameId() const { return gameId_; }
  const std::shared_ptr<GameDataModel>& gameData() const { return gameData_; }
  bool hasAvailableGames() const { return hasAvailableGames_; }

  // The game of a games-service reply: "games"."game" (its first entry when a list), or null.
  static std::shared_ptr<GameDataModel> gameOfReply(const platform::Value& reply);

 private:
  void onModuleReply(const platform::Value& reply);
  void countModuleAnswer();

  std::weak_ptr<GameModelDelegate> gameModelDelegate_;
  std::string gameId_;
  std::shared_ptr<GameDataModel> gameData_;
  bool hasAvailableGames_ = false;
};
