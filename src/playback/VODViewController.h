#pragma once
// The full-screen screen on which one on-demand video plays. The tile-tap dispatcher presents it with a copy
// of the tapped tile. It owns the request chain that turns the tile into a stream, hosts one on-demand
// player at a time and hands it the chain's results; it handles quality changes (through the quality page),
// up-next videos, the application's state changes and its page tracking.
//
// While a cast receiver is connected the screen keeps no player: it shows the expanded cast controls and
// follows the receiver through the cast progress manager. A receiver that connects during local playback
// takes the video over (the chain of cast requests ends with the video loaded on the receiver at the
// position reached here); a receiver lost mid-video hands it back to a local player at the position the
// receiver had reached.

#include "cast/core/ChromecastDataModel.h"
#include "cast/progress/ChromecastVideoProgressManager.h"
#include "cast/ui/ChromecastManager.h"
#include "cast/ui/ChromecastOverlayView.h"
#include "cast/ui/ChromecastVODPlayerControls.h"
#include "config/EndCardDataModel.h"
#include "config/TileDataModel.h"
#include "config/VideoModel.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ViewController.h"
#include "playback/AirplayVODPlayerController.h"
#include "playback/AdManager.h"
#include "playback/QualityViewController.h"
#include "playback/VODPlayerController.h"
#include "playback/VODPlayerRequestWrapper.h"
#include "playback/VODViewControllerDelegate.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class VODViewController : public ui::ViewController,
                          public QualityViewControllerDelegate,
                          public VODPlayerRequestWrapperDelegate,
                          public VODPlayerControllerDataSource,
                          public AirplayVODPlayerControllerDelegate,
                          public ChromecastDataModelDelegate,
                          public ChromecastOverlayViewDelegate,
                          public ChromecastVODPlayerControlsDataSource,
                          public ChromecastVODPlayerControlsDelegate,
                          public ChromecastVideoProgressManagerDelegate {
 public:
  static constexpr const char* kVideoTimeStampKey = "VideoTimeStamp";

  static std::shared_ptr<VODViewController> initWithTileDataModel(std::shared_ptr<TileDataModel> tile);
  ~VODViewController() override;
  std::string className() const override { return "VODViewController"; }

  std::shared_ptr<VODViewControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<VODViewControllerDelegate> d) { delegate_ = std::move(d); }
  const std::shared_ptr<VODPlayerController>& player() const { return player_; }
  const std::shared_ptr<TileDataModel>& tileDataModel() const { return tileDataModel_; }
  const std::shared_ptr<VODPlayerRequestWrapper>& requestWrapper() const { return requestWrapper_; }
  const std::shared_ptr<AdManager>& adManager() const { return adManager_; }
  const std::shared_ptr<VideoModel>& videoModel() const { return videoModel_; }
  const std::shared_ptr<QualityViewController>& qualityViewController() const { return qualityViewController_; }
  bool beingResumed() const { return beingResumed_; }
  void setBeingResumed(bool v) { beingResumed_ = v; }
  bool resumingFromExternalInterruption() const { return resumingFromExternalInterruption_; }
  bool isPlayerClosing() const { return playerClosing_; }
  bool shouldRecreateVODPlayerOnResume() const { return shouldRecreateVODPlayerOnResume_; }
  bool isPlayerInInvalidState() const { return playerInInvalidState_; }
  long videoIndex() const { return videoIndex_; }

  void dismiss() { dismissWithCompletionBlock(nullptr); }
  void dismissWithCompletionBlock(std::function<void()> block);
  // Closes the screen for good (as its close button does), then runs `then` once it is gone.
  void closeThen(std::function<void()> then);
  void createVODPlayer();
  void recreateVODPlayer();
  void recreatePlayerBasedOnAirplayStatus(bool enabled);
  void playUpNextVideoWithData(const std::shared_ptr<EndCardDataModel>& data);
  void rotateScreenIfNeeded();
  void onCloseButtonPressed();
  void vodPlayerVideoDataReady();
  void displayChromecastOverlay();
  void displayExpandedControls();
  // The hand-off to the receiver: local playback stops and the cast request chain starts for the tile.
  void startCastingVideo();
  void setupClosedCaptionButton();
  void addChromecastObservers();
  void removeChromecastObservers();
  const std::shared_ptr<ChromecastVODPlayerControls>& chromecastPlayerControls() const { return chromecastPlayerControls_; }
  const std::shared_ptr<ChromecastDataModel>& chromecastDataModel() const { return chromecastDataModel_; }
  const std::shared_ptr<ChromecastOverlayView>& chromecastOverlayView() const { return chromecastOverlayView_; }
  void chromecastOverlayViewDidTapOkButton(ChromecastOverlayView& overlay, ui::Button& okButton) override;
  void setExpandedControlsTrackingDelegate(std::shared_ptr<ChromecastExpandedControlsTrackingDelegate> d) {
    expandedControlsTrackingDelegate_ = std::move(d);
  }

  void addNotifications();
  void removeNotifications();
  void appDidEnterInBackground(const platform::Notification& n);
  void appWillEnterForeground(const platform::Notification& n) {}
  void appDidBecomeActive(const platform::Notification& n);
  void appWillResignActive(const platform::Notification& n);
  void authenticationErrorMessageDismissed(const platform::Notification& n);
  void audioRouteDidChange(const platform::Notification& n);
  void initStopContent(const platform::Notification& n) { dismiss(); }
  void chromecastVolumeDidChange(const platform::Notification& n);
  void chromecastClosedCaptionsDidChange(const platform::Notification& n);
  void chromecastMenuVisibilityChangedNotificationReceived(const platform::Notification& n);

  std::string getOmniPageName() const;
  void trackPageStart();

  // The stored date of the last entry into the background.
  static std::optional<platform::Date> getTimeStampForVideo();
  static void setTimeStampForVideo(platform::Date date);
  static void resetTimeStampForVideo();

  // View controller.
  void viewDidLoad() override;
  void updateViewConstraints() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;
  unsigned long supportedInterfaceOrientations() const override { return ui::InterfaceOrientationMaskAll; }

  // Quality page.
  void qualityViewControllerOnModalClose(QualityViewController& controller) override;

  // Request chain.
  void requestWrapperDidReturnAdManager(VODPlayerRequestWrapper& w, const std::shared_ptr<AdManager>& m) override;
  void requestWrapperDidReturnVideoURL(VODPlayerRequestWrapper& w, const std::string& url) override;
  void requestWrapperDidReturnVideoModel(VODPlayerRequestWrapper& w, const std::shared_ptr<VideoModel>& m) override;
  void requestWrapperDidReturnWithNoEndCard(VODPlayerRequestWrapper& w) override;
  void requestWrapperDidReturnWithErrors(VODPlayerRequestWrapper& w, const platform::Error& error) override;
  void requestWrapperDidReturnWithErrorMessage(VODPlayerRequestWrapper& w, const std::string& message) override;
  void requestWrapperDidReturnWithGeoError(VODPlayerRequestWrapper& w) override;
  void requestWrapperDidReturnWithChangeStreamingQualityOption(VODPlayerRequestWrapper& w) override;
  void requestWrapperDidReturnWithCCAvailability(VODPlayerRequestWrapper& w, bool available) override;
  void requestWrapperDidReturnWithEndCardPlaylist(
      VODPlayerRequestWrapper& w, const std::vector<std::shared_ptr<EndCardDataModel>>& playlist) override;
  void requestWrapperDidReturnWithPingURL(VODPlayerRequestWrapper& w, const std::string& url) override;
  void requestWrapperDidReturnWithAdList(VODPlayerRequestWrapper& w,
                                         const std::vector<std::shared_ptr<AirplayAdBreakModel>>& adBreaks) override;
  void videoPlayerDidStopByAirplay(QRNVideoPlayerController& player) override;

  // Player.
  std::shared_ptr<AdManager> adManagerForVODPlayer(VODPlayerController& player) override { return adManager_; }
  void vodPlayerPlayNextVideo(VODPlayerController& player, const std::shared_ptr<EndCardDataModel>& next) override;
  void vodPlayerChangeStreamQuality(VODPlayerController& player) override;
  void timeFinishedForVODPlayerController(VODPlayerController& player) override;
  void videoPlayerDidClose(QRNVideoPlayerController& player) override;
  void videoPlayerDidChangeAirplayStatus(QRNVideoPlayerController& player, bool enabled) override;
  void videoPlayerDidLaunchChromecastAtTime(QRNVideoPlayerController& player, const media::MediaTime& time) override;
  void videoPlayerDidTapChromecastButton(QRNVideoPlayerController& player,
                                         const std::shared_ptr<ui::Button>& button) override;

  // Cast request chain.
  void onVideoReady(const platform::Value& reply) override;
  void onShowlistReady() override;
  void onPlayManifestReady(const platform::Value& reply) override;
  void onChromecastDataFailed(const platform::Error& error, std::function<void()> tell) override;

  // Expanded cast controls.
  std::string currentRatingForChromecastPlayerControls(ChromecastVODPlayerControls&) override;
  std::string castingScreenForChromecastPlayerControls(ChromecastVODPlayerControls&) override;
  double currentVolumeForChromecastPlayerControls(ChromecastVODPlayerControls&) override;
  double videoDurationTimeForChromecastPlayerControls(ChromecastVODPlayerControls&) override;
  void chromecastPlayerControlsDidChangeVolumeValue(ChromecastVODPlayerControls&, double value) override;
  void chromecastPlayerControlsDidTapPlayPauseButton(ChromecastVODPlayerControls&) override;
  void chromecastPlayerControlsDidTapStopButton(ChromecastVODPlayerControls&) override;
  void chromecastPlayerControlsProgressSliderTouchBegan(ChromecastVODPlayerControls&,
                                                        const std::shared_ptr<QRNSlider>&) override {}
  void chromecastPlayerControlsProgressSliderTouchEnded(ChromecastVODPlayerControls&,
                                                        const std::shared_ptr<QRNSlider>& slider) override;
  void playerControlsDidTapCCButton(QRNVideoPlayerControls& controls, const std::shared_ptr<ui::Button>& button) override;
  void playerControlsDidTapCloseButton(QRNVideoPlayerControls& controls) override;

  // Cast progress.
  void chromecastVideoProgressManagerDidUpdateChromecastShowModel(ChromecastVideoProgressManager&,
                                                                 const std::shared_ptr<ChromecastShowModel>& m) override;
  void chromecastVideoProgressManagerDidChangeContentMedia(ChromecastVideoProgressManager&,
                                                           const std::shared_ptr<TileDataModel>& tile) override;
  void chromecastVideoProgressManagerDidChangeProgressTime(ChromecastVideoProgressManager&, double t) override;
  void chromecastVideoProgressManagerDidUpdateRemainingAdsFromTotalAds(ChromecastVideoProgressManager&, long remaining,
                                                                       long total) override;
  void chromecastVideoProgressManagerDidStartPlayingVOD(ChromecastVideoProgressManager&) override;
  void chromecastVideoProgressManagerDidPauseVOD(ChromecastVideoProgressManager&) override;
  void chromecastVideoProgressManagerDidStartLoadingVOD(ChromecastVideoProgressManager&) override;
  void chromecastVideoProgressManagerDidFinishVOD(ChromecastVideoProgressManager&) override;
  void chromecastVideoProgressManagerDidReceiveErrorCompletionHandler(ChromecastVideoProgressManager&,
                                                                      std::function<void()> completion) override;

  // The content position (seconds) the receiver had last reached, while this screen followed it.
  std::optional<double> lastCastContentTime() const { return lastCastContentTime_; }

 private:
  std::shared_ptr<VODViewController> self() {
    return std::static_pointer_cast<VODViewController>(shared_from_this());
  }
  bool isApplicationActive() const;
  // The receiver went away mid-video: the controls go and a local player takes over from the receiver's
  // position, with the cast error's alert.
  void returnToLocalPlaybackWithAlert(std::function<void()> alert);
  void removeExpandedControls();

  std::weak_ptr<VODViewControllerDelegate> delegate_;
  std::shared_ptr<VODPlayerController> player_;
  std::shared_ptr<TileDataModel> tileDataModel_;
  std::shared_ptr<VODPlayerRequestWrapper> requestWrapper_;
  std::shared_ptr<AdManager> adManager_;
  std::shared_ptr<VideoModel> videoModel_;
  std::shared_ptr<QualityViewController> qualityViewController_;
  bool beingResumed_ = false;
  bool resumingFromExternalInterruption_ = false;
  bool playerClosing_ = false;
  bool shouldRecreateVODPlayerOnResume_ = false;
  bool playerInInvalidState_ = false;
  long videoIndex_ = 0;
  std::vector<platform::ObserverToken> observers_;
  std::vector<platform::ObserverToken> castObservers_;      // volume and captions: the screen's whole life
  std::vector<platform::ObserverToken> castMenuObservers_;  // the cast menu's visibility
  std::shared_ptr<ChromecastDataModel> chromecastDataModel_;
  std::shared_ptr<ChromecastVODPlayerControls> chromecastPlayerControls_;
  std::shared_ptr<ChromecastOverlayView> chromecastOverlayView_;
  std::shared_ptr<ChromecastExpandedControlsTrackingDelegate> expandedControlsTrackingDelegate_;
  std::optional<double> lastCastContentTime_;
  bool castFinished_ = false;
  bool closeAfterCastMenu_ = false;
};
