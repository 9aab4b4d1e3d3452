#pragma once
// What the game host tells its owner. Both optional.

#include <memory>

namespace ui {
class ViewController;
}

class GameLoaderDelegate {
 public:
  virtual ~GameLoaderDelegate() = default;
  // The game view was set up (true), or the launch failed for want of a game record or page (false).
  virtual void gameLoaderViewControllerDidLoadGameWithSuccess(const std::shared_ptr<ui::ViewController>& loader,
                                                              bool success) {}
  // The game has stopped; the owner dismisses the host.
  virtual void gameLoaderViewControllerDidCloseGame(const std::shared_ptr<ui::ViewController>& loader) {}
};
