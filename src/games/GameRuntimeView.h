#pragma once
// The game runtime as the game host sees it: a view that loads one HTML5 game page, pauses, resumes and
// closes it, and reports the page's load start, its load finishes, a failure, its exit and a reload.
//
// A load reports two finishes: the first when the page has loaded, the second when the engine has drawn
// the game's first frame; the host counts the game as loaded at the second.
//
// The factory makes the web engine's runtime (WebGameRuntimeView); tests put a maker of their own in its place.

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Geometry.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {
class View;
class ViewController;
}  // namespace ui

class GameRuntimeView;

// Reports reach the delegate on the main thread. All optional.
class GameRuntimeViewDelegate {
 public:
  virtual ~GameRuntimeViewDelegate() = default;
  virtual void gameRuntimeViewDidStartLoad(GameRuntimeView&) {}
  virtual void gameRuntimeViewDidFinishLoadWithRuntimeName(GameRuntimeView&, const std::string& runtimeName) {}
  virtual void gameRuntimeViewDidFailLoadWithErrorAndRuntimeName(GameRuntimeView&, const platform::Error&,
                                                                const std::string& runtimeName) {}
  virtual void gameRuntimeViewDidExit(GameRuntimeView&) {}
  // Whether the page may reload itself.
  virtual bool gameRuntimeViewWillReload(GameRuntimeView&) { return true; }
};

class GameRuntimeView {
 public:
  virtual ~GameRuntimeView() = default;
  virtual std::shared_ptr<ui::View> view() = 0;
  virtual void setSettings(const platform::Value& settings) = 0;
  virtual void setRootViewController(const std::shared_ptr<ui::ViewController>& controller) = 0;
  virtual void setDelegate(std::weak_ptr<GameRuntimeViewDelegate> delegate) = 0;
  // The dotted name of the page's namespace object whose GameApis the host calls.
  virtual void setHookNamespace(const std::string& nameSpace) = 0;
  virtual void loadUrl(const std::string& url) = 0;
  virtual void pause() = 0;
  virtual void resume() = 0;
  // The page's close handler (<namespace>.GameApis.onClose()); false when the namespace is not a plain
  // identifier path, and then nothing runs.
  virtual bool runCloseHook() = 0;
  // The runtime stops and lets go of its view; it reports its exit.
  virtual void stopLoading() = 0;
};

class GameRuntimeViewFactory {
 public:
  using Maker = std::function<std::shared_ptr<GameRuntimeView>(const ui::Rect& frame)>;
  static std::shared_ptr<GameRuntimeView> createWithFrame(const ui::Rect& frame);
  // Null restores the web engine's runtime.
  static void setMakerForTesting(Maker maker);
};
