#pragma once
// The cast icon put into the tab bar and the player bars: hidden while no receiver is known, an animated icon
// while connecting, a filled icon while connected or casting. It follows the cast state by itself and relays
// the cast menu's visibility to its owner.

#include "cast/core/ChromecastTypes.h"
#include "platform/ui/Button.h"

#include <functional>
#include <memory>
#include <vector>

class ChromecastMenuDataSource;
namespace ui {
class ViewController;
}

class ChromecastButton : public ui::Button {
 public:
  // Made through these (the observers need the shared owner).
  static std::shared_ptr<ChromecastButton> create();
  static std::shared_ptr<ChromecastButton> initWithOnImageOffImageConnectingImages(
      std::shared_ptr<ui::Image> onImage, std::shared_ptr<ui::Image> offImage,
      std::vector<std::shared_ptr<ui::Image>> connectingImages);
  ~ChromecastButton() override;
  std::string className() const override { return "ChromecastButton"; }

  ChromecastConnectionState chromecastState() const { return chromecastState_; }
  void setChromecastState(ChromecastConnectionState state);
  void startAnimation();

  // Held weakly: the owner (tab bar, player controls) keeps both alive.
  std::shared_ptr<ui::ViewController> parentViewController() const { return parentViewController_.lock(); }
  void setParentViewController(std::weak_ptr<ui::ViewController> vc) { parentViewController_ = std::move(vc); }
  std::shared_ptr<ChromecastMenuDataSource> menuDataSource() const { return menuDataSource_.lock(); }
  void setMenuDataSource(std::weak_ptr<ChromecastMenuDataSource> ds) { menuDataSource_ = std::move(ds); }
  const std::function<void(bool)>& visibilityChangeBlock() const { return visibilityChangeBlock_; }
  void setVisibilityChangeBlock(std::function<void(bool)> block) { visibilityChangeBlock_ = std::move(block); }

  std::shared_ptr<ui::Image> onImage() const { return onImage_; }
  void setOnImage(std::shared_ptr<ui::Image> i) { onImage_ = std::move(i); }
  std::shared_ptr<ui::Image> offImage() const { return offImage_; }
  void setOffImage(std::shared_ptr<ui::Image> i) { offImage_ = std::move(i); }
  const std::vector<std::shared_ptr<ui::Image>>& connectingImages() const { return connectingImages_; }
  void setConnectingImages(std::vector<std::shared_ptr<ui::Image>> images) { connectingImages_ = std::move(images); }

 private:
  void init();

  ChromecastConnectionState chromecastState_ = ChromecastConnectionStateNoDevices;
  std::weak_ptr<ui::ViewController> parentViewController_;
  std::weak_ptr<ChromecastMenuDataSource> menuDataSource_;
  std::function<void(bool)> visibilityChangeBlock_;
  std::shared_ptr<ui::Image> onImage_;
  std::shared_ptr<ui::Image> offImage_;
  std::vector<std::shared_ptr<ui::Image>> connectingImages_;
  std::vector<platform::ObserverToken> observers_;
};
