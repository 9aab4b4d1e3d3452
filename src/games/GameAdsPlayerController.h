#pragma once
// Plays a game's pre-roll ads before the game: asks the ads service for the game's breaks, plays the
// pre-roll's ads one after another under the ad overlay in game mode (bumpers play with the overlay hidden
// and are never counted), reports every ad event through its ad tracker, and tells the game host one of:
// no ads, ads starting, ads finished, or the viewer closed them.

#include "games/VideoAdTracker.h"
#include "platform/foundation/NotificationCenter.h"
#include "playback/AdDataModel.h"
#include "playback/AdManager.h"
#include "playback/AdPlayerControls.h"
#include "playback/QRNVideoPlayerController.h"

#include <memory>
#include <string>
#include <vector>

class GameAdsPlayerController;

class GameAdsPlayerControllerDelegate : public virtual QRNVideoPlayerControllerDelegate {
 public:
  virtual void gameAdsPlayerControllerDidReturnWithNoAds(GameAdsPlayerController&) = 0;
  virtual void gameAdsPlayerControllerWillStartAds(GameAdsPlayerController&) = 0;
  virtual void gameAdsPlayerControllerDidFinishPlaying(GameAdsPlayerController&) = 0;
  virtual void gameAdsPlayerControllerDidStop(GameAdsPlayerController&) = 0;
};

class GameAdsPlayerController : public QRNVideoPlayerController,
                                public AdDataModelDelegate,
                                public virtual AdPlayerControlsDelegate {
 public:
  static std::shared_ptr<GameAdsPlayerController> initWithGameId(const std::string& gameId);
  explicit GameAdsPlayerController(std::string gameId) : gameId_(std::move(gameId)) {}
  ~GameAdsPlayerController() override;
  void init() override;

  void fetchGameAdsData();
  // Ads model.
  void onVideoAdsReady(const std::optional<platform::Value>& adBreaks) override;
  void onRequestFailedWithRequestId(const platform::Error& error, ServiceRequestId requestId) override;

  void playAdGroup(const std::shared_ptr<AdGroupModel>& group);
  void playAd(const std::shared_ptr<AdObjectModel>& ad);
  void removePlayedAd();
  void didReturnWithNoAds();

  // Player base.
  void playerItemDidReachEnd(const platform::Notification* notification) override;
  void pause() override;
  void releasePlayer() override;
  void addCommonValuesToTrackable(Trackable& trackable) override;
  void handleHeadphonesUnplugged() override;
  // The ad follows the external route: its overlay shows while the picture goes to a television.
  bool wantsWirelessRouteNotifications() const override { return true; }
  // Overlay.
  void playerControlsDidTapCloseButton(QRNVideoPlayerControls& controls) override;
  void playerControlsDidTapPlayButton(QRNVideoPlayerControls& controls, const std::shared_ptr<ui::Button>& button) override;
  // Application state.
  void appWillResignActive();
  void appDidEnterBackground();
  void appDidBecomeActive();

  const std::string& gameId() const { return gameId_; }
  std::shared_ptr<AdPlayerControls> adPlayerControls() const;
  const std::shared_ptr<AdManager>& adManager() const { return adManager_; }
  const std::shared_ptr<AdDataModel>& dataModel() const { return dataModel_; }
  const std::vector<std::shared_ptr<AdObjectModel>>& adAssets() const { return adAssets_; }
  long adsInAdGroupCount() const { return adsInAdGroupCount_; }
  const std::shared_ptr<VideoAdTracker>& trackVideoAd() const { return trackVideoAd_; }

 private:
  std::shared_ptr<GameAdsPlayerControllerDelegate> gameDelegate() const;
  void removeAppDelegateObservers();

  std::string gameId_;
  std::shared_ptr<AdDataModel> dataModel_;
  std::shared_ptr<AdManager> adManager_;
  std::vector<std::shared_ptr<AdObjectModel>> adAssets_;
  std::shared_ptr<AdGroupModel> currentAdGroup_;
  std::shared_ptr<AdObjectModel> currentAd_;
  long adsInAdGroupCount_ = 0;
  std::shared_ptr<VideoAdTracker> trackVideoAd_;
  bool shouldResumeAd_ = false;
  bool playing_ = false;  // a break is under way: an end or error after it is over is not an ad's end
  std::vector<platform::ObserverToken> observers_;
};
