#pragma once
// The one object through which the application casts: owns the cast service, loads videos on the receiver,
// forwards commands, turns the service's callbacks into application-wide notifications and reports the
// user's cast actions to a tracking delegate. It puts cast buttons into the views that want one and opens
// the receiver menu when one is tapped.

#include "cast/core/ChromecastService.h"
#include "cast/ui/ChromecastMenuViewController.h"
#include "platform/foundation/NotificationCenter.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ChromecastManager;
class ChromecastButton;
class ChromecastMenuDataSource;
namespace ui {
class View;
class ViewController;
}

class ChromecastManagerTrackingDelegate {
 public:
  virtual ~ChromecastManagerTrackingDelegate() = default;
  virtual void chromecastManagerDidReceiveChromecastButtonTap(ChromecastManager&) {}
  virtual void chromecastManagerDidDisplayChromecastMenu(ChromecastManager&) {}
  virtual void chromecastManagerDidDisconnect(ChromecastManager&) {}
  virtual void chromecastManagerDidSelectDevice(ChromecastManager&) {}
  virtual void chromecastManagerDidReceivePlayButtonTap(ChromecastManager&) {}
  virtual void chromecastManagerDidReceivePauseButtonTap(ChromecastManager&) {}
  virtual void chromecastManagerDidReceiveStopButtonTap(ChromecastManager&) {}
  virtual void chromecastManagerDidDisplayExpandedControls(ChromecastManager&) {}
};

class ChromecastExpandedControlsTrackingDelegate {
 public:
  virtual ~ChromecastExpandedControlsTrackingDelegate() = default;
  virtual void expandedControlsDidReceiveStopButtonTap() = 0;
  virtual void expandedControlsDidReceivePlayButtonTap() = 0;
  virtual void expandedControlsDidReceivePauseButtonTap() = 0;
  virtual void expandedControlsDidReceiveCCOnButtonTap() = 0;
  virtual void expandedControlsDidReceiveCCOffButtonTap() = 0;
  virtual void expandedControlsDidAppear() = 0;
};

class ChromecastManager : public ChromecastServiceDelegate,
                          public ChromecastMenuViewControllerDelegate,
                          public std::enable_shared_from_this<ChromecastManager> {
 public:
  static std::shared_ptr<ChromecastManager> sharedInstance();
  ~ChromecastManager() override;

  // Once, at start-up: makes the service (discovery starts) and registers the two observers.
  void setupManager();

  // Puts a cast button into the container, which decides its size (the button's edges and centre are the
  // container's). The button follows the cast state by itself; the manager keeps no reference to it. The
  // owner keeps the view controller and the data source alive.
  std::shared_ptr<ChromecastButton> addButtonInViewRootViewControllerMenuDataSourceVisibilityBlock(
      const std::shared_ptr<ui::View>& container, std::weak_ptr<ui::ViewController> rootViewController,
      std::weak_ptr<ChromecastMenuDataSource> menuDataSource, std::function<void(bool)> visibilityBlock);
  void chromecastButtonTapped(ChromecastButton& button);
  void dismissChromecastMenu();

  void loadVideoImageURLThumbnailURLTitleSubTitleMimeTypeStartTimeAutoPlayPlaymanifestAnalyticDataLiveStream(
      const std::string& video, const platform::Value& imageURL, const platform::Value& thumbnailURL,
      const std::optional<std::string>& title, const std::optional<std::string>& subTitle, const std::string& mimeType,
      double startTime, bool autoPlay, const platform::Value& playmanifest, const platform::Value& analyticData,
      bool liveStream);
  bool isPlayingVideoWithId(const std::string& videoId) const;
  bool isChromecastCasting() const;
  bool isConnected() const;
  bool isOffline() const;
  void stopCasting();
  void pauseCasting();
  void resumeCasting();
  void seekToTime(double seconds);
  void setClosedCaptionEnabled(bool enabled);
  bool isClosedCaptionEnabled() const;
  void setDeviceVolume(double volume);
  double deviceVolume() const;
  void setLoadingCastData(bool loading);
  bool isLoadingCastData() const;
  std::shared_ptr<ChromecastDevice> currentDevice() const;
  std::optional<std::string> currentDeviceIP() const;
  void updateMediaContentTo(const std::shared_ptr<ChromecastMedia>& media);
  void setTrackingDelegate(std::weak_ptr<ChromecastManagerTrackingDelegate> d) { trackingDelegate_ = std::move(d); }

  // ChromecastMenuViewControllerDelegate
  void chromecastMenuViewControllerDidSelectDevice(const std::shared_ptr<ChromecastDevice>& device) override;
  void chromecastMenuViewControllerDidTapDisconnect() override;
  void chromecastMenuViewControllerUserChangedToPlayerState(ChromecastPlayerState state) override;
  void chromecastMenuViewControllerDidOpenExpandedControls() override;

  std::shared_ptr<ChromecastService> chromecastService() const { return chromecastService_; }
  std::shared_ptr<ChromecastMedia> chromecastMedia() const { return chromecastMedia_; }
  ChromecastPlayerState playerState() const { return playerState_; }
  bool isDiplayingChromecastMenu() const { return displayingChromecastMenu_; }

  // ChromecastServiceDelegate
  void chromecastServiceDidDetectFirstDevice(ChromecastService&) override;
  void chromecastServiceDidChangeConnectionState(ChromecastService&, ChromecastConnectionState) override;
  void chromecastServiceDidChangeDeviceVolume(ChromecastService&, double) override;
  void chromecastServiceDidChangeClosedCaptionEnabled(ChromecastService&, bool) override;

 private:
  void playerStateDidChange(const platform::Notification& n);
  void errorDetected(const platform::Notification& n);

  bool displayingChromecastMenu_ = false;
  std::weak_ptr<ChromecastManagerTrackingDelegate> trackingDelegate_;
  std::weak_ptr<ui::ViewController> navigationMenuPresenter_;
  std::vector<std::shared_ptr<ChromecastDevice>> chromecastDeviceList_;
  std::shared_ptr<ChromecastService> chromecastService_;
  std::shared_ptr<ChromecastMedia> chromecastMedia_;
  ChromecastPlayerState playerState_ = ChromecastPlayerStateIdle;
  std::vector<platform::ObserverToken> observers_;
};
