#pragma once
// The one object through which the application casts: owns the cast service, loads videos on the receiver,
// forwards commands, turns the service's callbacks into application-wide notifications and reports the
// user's cast actions to a tracking delegate. The cast button and menu attach to it (a later step); the
// menu's callbacks are here already, as the engine's side of them.

#include "cast/core/ChromecastService.h"
#include "platform/foundation/NotificationCenter.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ChromecastManager;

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

class ChromecastManager : public ChromecastServiceDelegate, public std::enable_shared_from_this<ChromecastManager> {
 public:
  static std::shared_ptr<ChromecastManager> sharedInstance();
  ~ChromecastManager() override;

  // Once, at start-up: makes the service (discovery starts) and registers the two observers.
  void setupManager();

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

  // The menu's callbacks.
  void chromecastMenuViewControllerDidSelectDevice(const std::shared_ptr<ChromecastDevice>& device);
  void chromecastMenuViewControllerDidTapDisconnect();
  void chromecastMenuViewControllerUserChangedToPlayerState(ChromecastPlayerState state);
  void chromecastMenuViewControllerDidOpenExpandedControls();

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
  void dismissChromecastMenu() { displayingChromecastMenu_ = false; }

  bool displayingChromecastMenu_ = false;
  std::weak_ptr<ChromecastManagerTrackingDelegate> trackingDelegate_;
  std::vector<std::shared_ptr<ChromecastDevice>> chromecastDeviceList_;
  std::shared_ptr<ChromecastService> chromecastService_;
  std::shared_ptr<ChromecastMedia> chromecastMedia_;
  ChromecastPlayerState playerState_ = ChromecastPlayerStateIdle;
  std::vector<platform::ObserverToken> observers_;
};
