#pragma once
// Keeps a game that needs a newer version of the application from starting, and opens the application's
// store page ("ItunesStoreLink" of the bundle settings) behind the parental gate.

#include <functional>
#include <memory>
#include <optional>
#include <string>

class GameDataModel;

class AppVersionManager {
 public:
  static std::shared_ptr<AppVersionManager> sharedManager();

  // A game without "updaterequired" (or no game) continues at once. Otherwise the update alert shows, the
  // game does not start, and either button runs the before-update block first ("Update Now" then opens the
  // store page). When the alert cannot be shown (another alert is up), the before-update block runs at
  // once, so that a caller waiting for the answer is not left waiting.
  void checkAppVersionForGameContinueFlowBlockBeforeUpdateBlock(const std::shared_ptr<GameDataModel>& game,
                                                                std::function<void()> continueFlow,
                                                                std::function<void()> beforeUpdate);
  void openAppStorePage();
  void openParentExitScreen();
  std::optional<std::string> appStoreURL() const;
};
