#pragma once
// The on-demand player while the video goes to a television over the external route. The stream comes with
// its ads stitched in (the play manifest), so the breaks are stretches of the one stream: the ad manager
// places them, this player carries out its seeks and keeps the base player's whole behaviour (monitoring,
// saved progress, tracking, up-next, end card) in content time. It tells the stream-session service where
// the viewer is, notices when the television side stops playback, and goes on in the background.

#include "playback/AirplayAdManager.h"
#include "playback/AirplayVODPlayerControls.h"
#include "playback/UplynkPingService.h"
#include "playback/VODPlayerController.h"

#include <memory>
#include <string>
#include <vector>

class AirplayVODPlayerControllerDelegate : public VODPlayerControllerDelegate {
 public:
  // The television stopped playback and play was pressed: the screen makes the player again.
  virtual void videoPlayerDidStopByAirplay(QRNVideoPlayerController& player) = 0;
};

class AirplayVODPlayerController : public VODPlayerController, public AirplayAdManagerDelegate {
 public:
  static std::shared_ptr<AirplayVODPlayerController> initWithTileDataModel(std::shared_ptr<TileDataModel> tile);
  void init() override;
  std::shared_ptr<VODPlayerControls> createPlayerControls() override;

  const std::shared_ptr<UplynkPingService>& uplynkPingService() const { return uplynkPingService_; }
  const std::shared_ptr<AirplayAdManager>& airplayAdManager() const { return airplayAdManager_; }
  const std::shared_ptr<StreamSessionPings>& pings() const { return pings_; }
  bool videoStopedByAirplay() const { return videoStopedByAirplay_; }
  double timePositionToReturn() const { return timePositionToReturn_; }
  std::shared_ptr<AirplayVODPlayerControls> airplayControls() const;

  void setAdList(const std::vector<std::shared_ptr<AirplayAdBreakModel>>& adList);
  void setContentURL(const std::string& url) override;
  void autoStart() override;
  void playAdGroupOfType(AdGroupType type) override;
  void playAdGroupForAdCue(const std::shared_ptr<AdCueModel>& cue) override;
  bool shouldMonitoringAdCues() const override;
  void monitorVideoPlayback() override;
  void monitorSavedProgressAndDuration(long currentTime, long duration) override;
  void releasePlayer() override;
  double progressSliderMaximumValue() const override;
  long currentTimeMonitoring() const override;
  double videoCurrentTimeForPlayerControls(IntroPlayerControls& controls) override;
  double videoDurationTimeForPlayerControls(IntroPlayerControls& controls) override;
  void appWillEnterForeground() override {}
  void appDidEnterInBackground() override {}
  void appWillResignActive() override {}
  void play() override;
  void handlePlayPauseButton() override;
  void playerControlsProgressSliderTouchBegan(IntroPlayerControls& controls, const std::shared_ptr<QRNSlider>& slider) override;
  void playerControlsProgressSliderTouchEnded(IntroPlayerControls& controls, const std::shared_ptr<QRNSlider>& slider) override;
  void observeValueForKeyPathOfObjectChangeContext(const std::string& keyPath, const void* object,
                                                   const platform::Value& change, const void* context) override;
  void seekToResumePositionIfNeeded();

  // The ad manager's requests.
  void airplayAdManagerDidStartAdAtTime(AirplayAdManager& manager, long time) override;
  void airplayAdManagerDidUpdateRemainingAdsFromTotalOf(AirplayAdManager& manager, long remaining, long total) override;
  void airplayAdManagerDidSkipAdAtTime(AirplayAdManager& manager, long time) override;
  void airplayAdManagerDidFinishPlayAd(AirplayAdManager& manager) override;

 private:
  std::shared_ptr<AirplayOverlay> overlay() const { return std::dynamic_pointer_cast<AirplayOverlay>(airplayOverlay()); }
  double streamTime() const;
  void seekToStream(double seconds);

  std::shared_ptr<UplynkPingService> uplynkPingService_;
  std::shared_ptr<StreamSessionPings> pings_;
  std::shared_ptr<AirplayAdManager> airplayAdManager_;
  bool videoStopedByAirplay_ = false;
  bool pausingItself_ = false;
  double timePositionToReturn_ = 0;
  bool shouldResumeVideoWhenSliderTouchEnds_ = false;
  long resumePosition_ = 0;
};
