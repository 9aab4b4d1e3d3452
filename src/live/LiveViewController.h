#pragma once
// The screen of the live channel. It owns the live player and the live view, and drives the live road:
// geolocation, the channel, authorisation of the channel with the programme's rating, the entitlement that
// gives the stream-session key, then the stream address handed to the player. Beside the stream it keeps the
// schedule (the "live" layout's schedule module): the first entry is on air, and one timer refreshes the
// schedule at the next air time. It authorises the channel again every 6 hours and whenever the stream says a
// programme of another rating began, follows the application's activity, and shows the player error panel.
// Full screen and orientation are in LiveViewControllerFullScreen.cpp.
//
// Casting the channel is in LiveViewControllerCast.cpp: the hand-off to a cast receiver, the live cast
// controls over the video, the big play button while the receiver does not play the channel, the receiver's
// state, volume and captions, and the cast coach mark over the player's cast button.

#include "cast/core/ChromecastDataModel.h"
#include "cast/ui/ChromecastLivePlayerControls.h"
#include "cast/ui/ChromecastOverlayView.h"
#include "config/GeoLocationDataModel.h"
#include "config/ScheduleUIViewDataModel.h"
#include "live/LivePlayerController.h"
#include "live/LiveView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"
#include "playback/VideoChannelDataModel.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class AdobePassController;
class ChromecastExpandedControlsTrackingDelegate;

class LiveViewController : public ui::ViewController,
                           public LiveViewDataSource,
                           public GeoLocationDataModelDelegate,
                           public ScheduleModelDelegate,
                           public VideoChannelDataModelDelegate,
                           public LivePlayerControllerDelegate,
                           public ChromecastDataModelDelegate,
                           public ChromecastLivePlayerControlsDelegate,
                           public ChromecastLivePlayerControlsDataSource,
                           public ChromecastOverlayViewDelegate {
 public:
  static constexpr double kReauthorizationInterval = 21600;
  // A schedule whose next air time is not after the server time is asked for again after this long: the
  // stored server time does not move between replies, so a delay of zero would ask again as fast as the
  // replies come.
  static constexpr double kStaleScheduleDelay = 60;
  // The shortest delay of a schedule refresh.
  static constexpr double kMinimumScheduleDelay = 1;
  static constexpr long kGeolocationErrorCode = 1002;
  static constexpr long kEntitlementErrorCode = 1037;
  static constexpr const char* kErrorEventName = "Live";

  LiveViewController() = default;
  ~LiveViewController() override;
  std::string className() const override { return "LiveViewController"; }

  // --- state ---
  const std::shared_ptr<LiveView>& liveView() const { return liveView_; }
  const std::shared_ptr<LivePlayerController>& playerController() const { return playerController_; }
  const std::vector<std::shared_ptr<ScheduleTileData>>& scheduleItems() const { return scheduleItems_; }
  unsigned long currentScheduleIndex() const { return currentScheduleIndex_; }
  const std::shared_ptr<ScheduleTileData>& currentScheduleObject() const { return currentScheduleObject_; }
  const std::string& liveTVRating() const { return liveTVRating_; }
  const platform::Value& channelData() const { return channelData_; }
  bool playerEnabled() const { return playerEnabled_; }
  bool shouldFetchVideoData() const { return shouldFetchVideoData_; }
  bool isGettingScheduleOnly() const { return isGettingScheduleOnly_; }
  bool shouldResumePlaying() const { return shouldResumePlaying_; }
  bool resumingFromBackground() const { return resumingFromBackground_; }
  bool isFullScreen() const { return isFullScreen_; }
  bool isDisplayingPlayerError() const;
  bool isChromecastMenuActive() const { return chromecastMenuActive_; }
  bool shouldPreventDoubleTapOnCastButton() const { return shouldPreventDoubleTapOnCastButton_; }
  const std::shared_ptr<ui::Button>& playButton() const { return playButton_; }
  const std::shared_ptr<ChromecastDataModel>& chromecastDataModel() const { return chromecastDataModel_; }
  std::shared_ptr<ChromecastLivePlayerControls> liveChromecastPlayerControls();
  bool hasLiveChromecastPlayerControls() const { return liveChromecastPlayerControls_ != nullptr; }
  const std::shared_ptr<ChromecastExpandedControlsTrackingDelegate>& expandedControlsTrackingDelegate() const {
    return expandedControlsTrackingDelegate_;
  }
  std::shared_ptr<platform::Timer> authZTimer() const { return authZTimer_; }
  std::shared_ptr<platform::Timer> scheduleTimer() const { return scheduleTimer_; }
  std::shared_ptr<AdobePassController> adobePassController() const;
  std::shared_ptr<GeoLocationDataModel> geoLocationDataModel();
  std::shared_ptr<ScheduleUIViewDataModel> scheduleDataModel();
  std::shared_ptr<VideoChannelDataModel> videoChannelDataModel();

  // --- view controller ---
  void viewDidLoad() override;
  void updateViewConstraints() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // --- player ---
  void createVideoPlayer();
  void releaseVideoPlayer();
  void reloadLiveStream();
  void reloadChannelAndSchedule();

  // --- the live road ---
  void makeGeoRequest();
  bool geoLocationDataModelDataReadyWithAuthorization(GeoLocationDataModel& model, bool authorized) override;
  void geoLocationDataModelDidReturnWithError(GeoLocationDataModel& model, const platform::Error& error) override;
  bool videoChannelDataModelDidReturnWithChannel(VideoChannelDataModel& model, const platform::Value& reply) override;
  void videoChannelDataModelDidReturnWithEntitlement(VideoChannelDataModel& model,
                                                     const std::shared_ptr<EntitlementModel>& entitlement) override;
  void videoChannelDataModelDidReturnWithEntitlementErrorCodeAndMessage(VideoChannelDataModel& model,
                                                                        const std::string& code,
                                                                        const std::string& message) override;
  void videoChannelDataModelDidTryStreamOverCellular(VideoChannelDataModel& model) override;
  // The channel or entitlement request failed (its alert is the request base's): the stream cannot start, so
  // the error panel takes the video's place until the road runs again.
  void onRequestFailedWithRequestId(const platform::Error& error, ServiceRequestId requestId) override;
  void addAuthorizationObservers();
  void onAdobePassAuthorized(const platform::Notification& n);
  void onAdobePassFailed(const platform::Notification& n);
  void adobeAuthFailed(const platform::Notification& n);
  // The stream address of a channel reply and a session key: "<asset>?<key>".
  static std::optional<std::string> streamURLForChannelSessionKey(const platform::Value& channel,
                                                                  const std::string& sessionKey);

  // --- player events ---
  void livePlayerControllerNeedsAuthRequestWithRating(LivePlayerController& player, const std::string& rating) override;
  void livePlayerControllerDidStartPlaying(LivePlayerController& player) override;
  void livePlayerControllerDidChangeShow(LivePlayerController& player) override;
  void videoPlayerDidFailToPlayAsset(QRNVideoPlayerController& player) override;
  void videoPlayerDidChangeToFullscreen(QRNVideoPlayerController& player, bool fullScreen) override;

  // --- schedule ---
  void showDidChange();
  void layoutDataReady(const platform::Value& modules) override;
  void scheduleModuleDataReady(const std::vector<std::shared_ptr<ScheduleTileData>>& entries) override;
  void scheduleModuleError() override;
  void updateShowDescription();
  std::vector<std::shared_ptr<ScheduleTileData>> scheduleItemsForLiveView(LiveView& view) override {
    return scheduleItems_;
  }
  // Seconds from the server time to the next air time (whole seconds of each), and the entry it belongs to:
  // the first entry after the one on air that does not air before the server time, else the last entry; none
  // with fewer than two entries (0 s since 1970 then).
  static double nextAirTimeDelay(const std::vector<std::shared_ptr<ScheduleTileData>>& entries, double serverTime);
  // The delay the schedule timer is set for: the next air time's, kept from zero and below.
  static double scheduleTimerDelay(double nextAirTimeDelay);
  // The server time of the stored geolocation reply; nullopt when there is none or it cannot be read.
  static std::optional<double> storedServerTime();

  // --- application state ---
  void addObservers();
  void removeObservers();
  void appWillResignActive(const platform::Notification& n);
  void appDidEnterInBackground(const platform::Notification& n);
  void appDidBecomeActive(const platform::Notification& n);
  void audioRouteDidChange(const platform::Notification& n);
  void adobePassLoggedOut(const platform::Notification& n);

  // --- errors ---
  void showGeoLocationError();
  void showEntitlementError() { showEntitlementErrorWithCode(kEntitlementErrorCode); }
  void showEntitlementErrorWithCode(long code);
  void showEntitlementErrorWithMessage(const std::string& message);
  void launchWiFiQualityOffErrorDialog();
  void trackVideoError(const platform::Error& error);

  // --- full screen and orientation (LiveViewControllerFullScreen.cpp) ---
  std::shared_ptr<ui::View> fullScreenView();
  void setFullScreen(bool fullScreen);
  void changeOrientationToFullscreen(bool fullScreen);
  void orientationChanged(const platform::Notification& n);
  bool shouldRespondOrientationChange(long deviceOrientation) const;
  // The cast coach mark over the player's cast button: in the superview, or over the player in full screen.
  void presentChromecastOverlayInSuperview(const std::shared_ptr<ui::View>& superview);
  void chromecastOverlayViewDidTapOkButton(ChromecastOverlayView& overlay, ui::Button& okButton) override;
  const std::shared_ptr<ChromecastOverlayView>& chromecastOverlayView() const { return chromecastOverlayView_; }

  // --- casting (LiveViewControllerCast.cpp) ---
  // The receiver casts and plays the live channel.
  bool isChromecastCastingLive() const;
  void placeChromecastControls();
  void presentPlayButton();
  void hidePlayButton();
  void playButtonTapped();
  void displayExpandedControls();
  void requestLivePlayManifest();
  void setupClosedCaptionButton();
  void onPlayManifestReady(const platform::Value& reply) override;
  void onChromecastDataFailed(const platform::Error& error, std::function<void()> tell) override;
  void endCastHandOff();
  // The stream address of a live play manifest; none when it names no stream.
  static std::optional<std::string> castStreamURLForPlayManifest(const platform::Value& reply);
  void videoPlayerDidLaunchChromecastAtTime(QRNVideoPlayerController& player, const media::MediaTime& time) override;
  void videoPlayerDidDisconnectFromChromecast(QRNVideoPlayerController& player) override;
  void chromecastMediaStateDidChange(const platform::Notification& n);
  void chromecastVolumeDidChange(const platform::Notification& n);
  void chromecastClosedCaptionsDidChange(const platform::Notification& n);
  void chromecastPlayerControlsDidChangeVolumeVisibility(ChromecastLivePlayerControls& controls, bool visible) override;
  void chromecastPlayerControlsDidChangeVolumeValue(ChromecastLivePlayerControls& controls, double value) override;
  void chromecastPlayerControlsDidTapStopButton(ChromecastLivePlayerControls& controls) override;
  void playerControlsDidTapCCButton(QRNVideoPlayerControls& controls, const std::shared_ptr<ui::Button>& button) override;
  std::optional<std::string> showNameForChromecastPlayerControls(ChromecastLivePlayerControls& controls) override;
  std::optional<std::string> episodeDescriptionForChromecastPlayerControls(ChromecastLivePlayerControls& controls) override;
  std::optional<std::string> currentRatingForChromecastPlayerControls(ChromecastLivePlayerControls& controls) override;
  std::string castingScreenForChromecastPlayerControls(ChromecastLivePlayerControls& controls) override;
  std::optional<std::string> showImageURLForChromecastPlayerControls(ChromecastLivePlayerControls& controls) override;
  double currentVolumeForChromecastPlayerControls(ChromecastLivePlayerControls& controls) override;

 private:
  std::shared_ptr<LiveViewController> self() {
    return std::static_pointer_cast<LiveViewController>(shared_from_this());
  }
  template <typename Handler>
  platform::ObserverToken observe(const char* name, Handler handler);
  void removeAuthorizationObserver(platform::ObserverToken& token);
  void cancelScheduleTimer();
  std::string errorMessage(long code) const;
  bool playerIsPlaying() const { return playerController_ && playerController_->isPlaying(); }
  bool isApplicationStateIgnored() const;

  std::shared_ptr<LiveView> liveView_;
  std::vector<std::shared_ptr<ScheduleTileData>> scheduleItems_;
  unsigned long currentScheduleIndex_ = 0;
  std::shared_ptr<ScheduleTileData> currentScheduleObject_;
  std::shared_ptr<ScheduleUIViewDataModel> scheduleDataModel_;
  std::shared_ptr<GeoLocationDataModel> geoLocationDataModel_;
  std::shared_ptr<LivePlayerController> playerController_;
  std::shared_ptr<VideoChannelDataModel> videoChannelDataModel_;
  std::string liveTVRating_;
  std::shared_ptr<ui::View> fullScreenView_;
  platform::Value channelData_;
  bool playerEnabled_ = false;
  bool shouldFetchVideoData_ = false;
  bool isGettingScheduleOnly_ = false;
  bool shouldResumePlaying_ = false;
  bool resumingFromBackground_ = false;
  bool isFullScreen_ = false;
  bool chromecastMenuActive_ = false;
  bool shouldPreventDoubleTapOnCastButton_ = false;
  std::shared_ptr<ui::Button> playButton_;
  std::shared_ptr<ChromecastDataModel> chromecastDataModel_;
  std::shared_ptr<ChromecastLivePlayerControls> liveChromecastPlayerControls_;
  std::shared_ptr<ChromecastExpandedControlsTrackingDelegate> expandedControlsTrackingDelegate_;
  std::shared_ptr<ChromecastOverlayView> chromecastOverlayView_;
  std::weak_ptr<ui::View> chromecastSuperview_;
  std::shared_ptr<platform::Timer> authZTimer_;
  // One schedule timer at a time: a new reply replaces it, and it ends when the screen goes.
  std::shared_ptr<platform::Timer> scheduleTimer_;
  // The screen's lasting observations are registered once and kept until it is released, whatever the number
  // of appearances; the route and orientation ones only while it shows.
  std::vector<platform::ObserverToken> lastingObservers_;
  std::vector<platform::ObserverToken> visibleObservers_;
  platform::ObserverToken tokenComplete_ = 0, tokenFailed_ = 0, tokenDismiss_ = 0;
};
