#pragma once
// The player of one on-demand video inside the on-demand screen. On top of the player base it adds the
// client-side ad breaks placed by the video record's cue list (a pre-roll that gates the start of the
// content, mid-rolls as their cue times pass, a post-roll at the end), resume from a saved position, a
// one-second monitor that records progress and analytics, the up-next end card with its countdown, and the
// hand-over to the next video.
//
// The ad breaks are played by the ad player, whose view lies over the content as the base's overlay view:
// while that overlay is visible a break is on screen and the content is paused. The content never starts
// on its own: it starts at the end of the pre-roll break, or without a break (no pre-roll cue, a resume).

#include "analytics/TrackingManager.h"
#include "browse/CustomTrayView.h"
#include "config/EndCardDataModel.h"
#include "config/ProfileDataModel.h"
#include "config/TileDataModel.h"
#include "config/VideoModel.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/RunLoop.h"
#include "playback/AdCueModel.h"
#include "playback/AdManager.h"
#include "playback/EndCardTrayView.h"
#include "playback/QRNVideoPlayerController.h"
#include "playback/VODAdPlayerController.h"
#include "playback/VODPlayerControls.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class VODPlayerController;

class VODPlayerControllerDelegate : public QRNVideoPlayerControllerDelegate {
 public:
  virtual void vodPlayerPlayNextVideo(VODPlayerController& player, const std::shared_ptr<EndCardDataModel>& next) = 0;
  virtual void vodPlayerChangeStreamQuality(VODPlayerController& player) = 0;
  virtual void timeFinishedForVODPlayerController(VODPlayerController& player) = 0;
};

class VODPlayerControllerDataSource : public QRNVideoPlayerControllerDataSource {
 public:
  virtual std::shared_ptr<AdManager> adManagerForVODPlayer(VODPlayerController& player) = 0;
};

class VODPlayerController : public QRNVideoPlayerController,
                            public VODAdPlayerControllerDelegate,
                            public IntroPlayerControlsDelegate,
                            public IntroPlayerControlsDataSource,
                            public CustomTrayViewDelegate {
 public:
  using Event = VideoTrackerEventType;
  using EndCardPlaylist = std::optional<std::vector<std::shared_ptr<EndCardDataModel>>>;

  static std::shared_ptr<VODPlayerController> initWithTileDataModel(std::shared_ptr<TileDataModel> tile);
  // The video of the tile this player plays (a subclass's initialiser).
  void adoptTile(std::shared_ptr<TileDataModel> tile);
  void init() override;
  // The control bar this player uses.
  virtual std::shared_ptr<VODPlayerControls> createPlayerControls();

  // --- state ---
  bool resumingFromSavedPosition() const { return resumingFromSavedPosition_; }
  void setResumingFromSavedPosition(bool v) { resumingFromSavedPosition_ = v; }
  bool resumingFromAirplayInterruption() const { return resumingFromAirplayInterruption_; }
  void setResumingFromAirplayInterruption(bool v) { resumingFromAirplayInterruption_ = v; }
  bool preRollStarted() const { return preRollStarted_; }
  bool postRollStarted() const { return postRollStarted_; }
  bool upNextIsShowing() const { return upNextIsShowing_; }
  bool endOfVideoDetected() const { return endOfVideoDetected_; }
  bool shouldTrackVideoEndEvent() const { return trackVideoEndEvent_; }
  bool addedToFavorites() const { return addedToFavorites_; }
  bool shouldTestDurationBetweenAds() const { return shouldTestDurationBetweenAds_; }
  const std::shared_ptr<VideoModel>& videoModel() const { return videoModel_; }
  void setVideoModel(std::shared_ptr<VideoModel> v) { videoModel_ = std::move(v); }
  const std::string& videoId() const { return videoId_; }
  const std::shared_ptr<TileDataModel>& tileDataModel() const { return tileDataModel_; }
  const std::shared_ptr<VODAdPlayerController>& adPlayer() const { return adPlayer_; }
  const std::shared_ptr<platform::Timer>& monitoringTimer() const { return monitoringTimer_; }
  long lastTimeMonitored() const { return lastTimeMonitored_; }
  long countdownDuration() const { return countdownDuration_; }
  long resumePosition() const { return resumePosition_; }
  double positionWhenBackgrounded() const { return positionWhenBackgrounded_; }
  const std::optional<platform::Date>& timeFinishedPreroll() const { return timeFinishedPreroll_; }
  const std::shared_ptr<AdCueModel>& currentAdCueModel() const { return currentAdCueModel_; }
  const std::shared_ptr<EndCardDataModel>& endCardDataModel() const { return endCardDataModel_; }
  const std::shared_ptr<ProfileDataModel>& profileDataModel() const { return profileDataModel_; }
  std::shared_ptr<VODPlayerControls> vodPlayerControls() const;
  std::shared_ptr<VODPlayerControllerDelegate> vodDelegate() const;
  std::shared_ptr<VODPlayerControllerDataSource> vodDataSource() const;
  // Whether the video goes to an AirPlay television; there is no such output here, tests answer it.
  bool isAirPlayTVOutput() const { return airPlayTVOutput_ ? airPlayTVOutput_() : false; }
  void setAirPlayTVOutputQuery(std::function<bool()> query) { airPlayTVOutput_ = std::move(query); }
  // Whether the application is active; the platform's answer unless a test answers it.
  bool isApplicationActive() const;
  void setApplicationActiveQuery(std::function<bool()> query) { applicationActive_ = std::move(query); }

  // --- ad schedule ---
  void adManagerIsReady();
  // True while the viewer resumes at a saved position that the configuration plays without its pre-roll.
  bool skipsPreRollOnResume() const;
  void playPreRollAds();
  virtual void playAdGroupForAdCue(const std::shared_ptr<AdCueModel>& cue);
  virtual void playAdGroupOfType(AdGroupType type);
  void playAdCue(const std::shared_ptr<AdCueModel>& cue);
  bool canMoveIntoAds() const;
  std::shared_ptr<AdCueModel> adCueOfType(AdGroupType type) const;
  std::shared_ptr<AdCueModel> adCueForSegmentPoint(double seconds) const;
  virtual bool shouldMonitoringAdCues() const;
  void monitorAdPlaybackCuesWithDurationAndCurrentTime(long duration, long currentTime);
  void startPlayback();
  void startPlaybackMonitoring();
  virtual void monitorVideoPlayback();
  bool shouldConsiderVideoHasEnded() const;
  void finishVideoPlayback();
  // Seconds of the ad player's playhead (0 without one).
  double adPlayerCurrentTime() const;
  bool isOverlayVisible() const;
  // The separate ad player counts as done: on a stitched stream it is never used.
  void setAdPlayerPlayed(bool played);
  // A subclass that reports the content's start itself (a stream with its ads stitched in).
  void setContentStartReported() { contentStartReported_ = true; }

  // --- progress, end card and analytics ---
  void trackPlaybackProgressIntCurrentTime(long duration, long currentTime);
  virtual void monitorSavedProgressAndDuration(long currentTime, long duration);
  void monitorUpNextViewIntCurrentTime(long duration, long currentTime);
  void populateEndCardPlaylist(const EndCardPlaylist& playlist);
  void getCountdownTimerFromAdCues();
  std::shared_ptr<EndCardTrayView> endCardView();
  void showUpNext();
  void hideUpNext();
  void updateUpNextTimeLeftTotalTime(long timeLeft, long totalTime);
  void playNextWithDelegateUserSelected(const std::shared_ptr<EndCardDataModel>& next, bool userSelected);
  void updateVideoCompleteProgress();
  void trackVideoEndIfNeeded();
  void addTypeVideoValuesToTrackable(Trackable& trackable);
  std::string getCurrentSegmentNumber() const;
  void trackClick(const std::optional<std::string>& link);
  std::string getOmniPageName() const;
  void trackUpNextPageStart();

  // --- helpers ---
  virtual void handlePlayPauseButton();
  void handleBackgroundState();
  virtual double progressSliderMaximumValue() const;
  virtual long currentTimeMonitoring() const;
  void setupControlsTimeValues();

  // --- forwarded by the screen ---
  virtual void appWillResignActive();
  virtual void appDidEnterInBackground();
  virtual void appWillEnterForeground();
  void didDisconnectHeadphones();

  // --- base overrides ---
  void autoStart() override;
  void play() override;
  void pause() override;
  void setContentURL(const std::string& url) override;
  void releasePlayer() override;
  void playerItemDidReachEnd(const platform::Notification* notification) override;
  void videoDurationRetrieved() override;
  void triggerPlayerError(const platform::Error& error) override;
  void observeValueForKeyPathOfObjectChangeContext(const std::string& keyPath, const void* object,
                                                   const platform::Value& change, const void* context) override;
  void addPlayerObservers() override;
  void removePlayerObservers() override;
  bool wantsWirelessRouteNotifications() const override { return true; }
  bool listenForVideoEndNotification() const override { return false; }
  bool isOnDemandPlayer() const override { return true; }
  void adjustVideoPlayerSizeToView(const std::shared_ptr<ui::View>& view) override;
  void addCommonValuesToTrackable(Trackable& trackable) override;
  void addEventSpecificValuesToTrackable(long event, Trackable& trackable) override;
  void trackVideoError(const platform::Error& error) override;

  // --- ad player ---
  void vodAdPlayerControllerDidFinishPlayingAdGroupOfType(VODAdPlayerController& adPlayer, AdGroupType type) override {
    adBreakDidFinish(type);
  }
  // The end of a break of that kind, whether or not it had ads to play.
  void adBreakDidFinish(AdGroupType type);
  void videoPlayerDidClose(QRNVideoPlayerController& player) override;
  void videoPlayerDidTapChromecastButton(QRNVideoPlayerController& player,
                                         const std::shared_ptr<ui::Button>& button) override;

  // --- controls ---
  void playerControlsDidTapPlayPauseButton(IntroPlayerControls& controls, const std::shared_ptr<ui::Button>& button) override;
  void playerControlsProgressSliderTouchBegan(IntroPlayerControls& controls, const std::shared_ptr<QRNSlider>& slider) override;
  void playerControlsProgressSliderTouchEnded(IntroPlayerControls& controls, const std::shared_ptr<QRNSlider>& slider) override;
  void playerControlsDidTapCloseButton(QRNVideoPlayerControls& controls) override;
  void playerControlsDidChangeChromecastMenuVisibility(QRNVideoPlayerControls& controls, bool visible) override;
  double videoDurationTimeForPlayerControls(IntroPlayerControls& controls) override;
  double videoCurrentTimeForPlayerControls(IntroPlayerControls& controls) override;

  // --- end card ---
  void trayViewDidSelectItemForRowAtIndex(CustomTrayView& trayView, long row, long index) override;

 private:
  void trackEvent(Event event) { trackVideoEvent(static_cast<long>(event)); }
  // The content's first start: CONTENTSTARTED, or RESUMEDFROMSTOP after a resume; then the delegate hears
  // of it (and asks for the end card).
  void trackContentStart();
  void tellContentStarted();
  // The ad player's side of the schedule (VODPlayerControllerAds.cpp).
  void createAdPlayer();
  bool adPlayerHasPlayed() const;
  void setAdPlayerManager(const std::shared_ptr<AdManager>& manager);
  bool adPlayerHasManager() const;
  const AdManager* adPlayerManager() const;
  void adPlayerPlay();
  void adPlayerPause();
  void adPlayerShowControls();
  void adPlayerPlayGroupForCue(const std::shared_ptr<AdCueModel>& cue);
  void adPlayerPlayGroupOfType(AdGroupType type);
  void adPlayerRelease();
  bool playerReleased_ = false;
  void uploadProgress(long seconds, bool complete);
  void showRatingIcon();
  void setOverlayVisible(bool visible);
  void endOfItemByRate();
  void observePlayToEnd();
  void layoutEndCard();
  void slideUpNext(bool showing);
  void stopObservingPlayToEnd();
  std::weak_ptr<VODPlayerController> weakVOD() {
    return std::static_pointer_cast<VODPlayerController>(shared_from_this());
  }

  bool resumingFromSavedPosition_ = false;
  bool resumingFromAirplayInterruption_ = false;
  bool shouldResumeVideoWhenSliderTouchEnds_ = false;
  bool postRollStarted_ = false;
  bool preRollStarted_ = false;
  bool upNextIsShowing_ = false;
  bool videoFirstQuartileTriggered_ = false;
  bool videoMidPointTriggered_ = false;
  bool videoThirdQuartileTriggered_ = false;
  bool endOfVideoDetected_ = false;
  bool resumingFromBackground_ = false;
  bool addedToFavorites_ = false;
  bool shouldTestDurationBetweenAds_ = false;
  bool backgroundedOnPause_ = false;
  bool resumingFromChromecastMenu_ = false;
  bool trackVideoEndEvent_ = false;
  bool bufferEmpty_ = false;
  bool seekWhenLoaded_ = false;
  bool contentStartReported_ = false;
  std::shared_ptr<VideoModel> videoModel_;
  std::string videoId_;
  std::shared_ptr<VODAdPlayerController> adPlayer_;
  std::shared_ptr<platform::Timer> monitoringTimer_;
  long lastTimeMonitored_ = 0;
  long lastProgressTick_ = -1;  // the second the monitor last read, -1 before the first
  long countdownDuration_ = 0;
  long resumePosition_ = 0;
  double positionWhenBackgrounded_ = 0;
  std::optional<platform::Date> timeFinishedPreroll_;
  std::shared_ptr<ProfileDataModel> profileDataModel_;
  std::shared_ptr<TileDataModel> tileDataModel_;
  std::shared_ptr<AdCueModel> currentAdCueModel_;
  std::shared_ptr<EndCardTrayView> endCardView_;
  std::shared_ptr<EndCardDataModel> endCardDataModel_;
  platform::ObserverToken playToEndToken_ = 0;
  std::weak_ptr<media::PlayerItem> bufferItem_;
  std::weak_ptr<media::Player> ratePlayer_;
  media::ObservationToken bufferToken_ = 0, rateToken_ = 0;
  std::function<bool()> airPlayTVOutput_;
  std::function<bool()> applicationActive_;
};
