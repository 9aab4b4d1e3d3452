#pragma once
// Plays the ad breaks of one on-demand video: the on-demand player owns one, shows its view over the content
// while a break runs and asks it for the break of a cue or the first break of a kind. It plays the break's
// creatives one after another, counts them down in its overlay, sends the ad events (with a quartile
// monitor of its own) and tells its delegate when the break is over, also when there was nothing to play.
//
// A creative that cannot be loaded or played is tracked as an ad error and skipped: it never counts as
// completed, so its completion beacons do not fire. The break total belongs to each ad player.

#include "analytics/TrackingManager.h"
#include "platform/foundation/RunLoop.h"
#include "playback/AdManager.h"
#include "playback/AdPlayerControls.h"
#include "playback/QRNVideoPlayerController.h"

class VODAdPlayerController;

class VODAdPlayerControllerDelegate : public virtual QRNVideoPlayerControllerDelegate {
 public:
  virtual void vodAdPlayerControllerDidFinishPlayingAdGroupOfType(VODAdPlayerController& player, AdGroupType type) = 0;
};

class VODAdPlayerController : public QRNVideoPlayerController, public virtual AdPlayerControlsDelegate {
 public:
  static constexpr double kMonitorInterval = 0.1;

  void init() override;
  bool isOnDemandPlayer() const override { return true; }

  bool hasAdPlayed() const { return adPlayed_; }
  void setAdPlayed(bool v) { adPlayed_ = v; }
  std::shared_ptr<AdManager> adManager() const { return adManager_; }
  void setAdManager(std::shared_ptr<AdManager> m) { adManager_ = std::move(m); }
  std::shared_ptr<AdGroupModel> currentAdGroup() const { return currentAdGroup_; }
  const std::vector<std::shared_ptr<AdObjectModel>>& adAssets() const { return adAssets_; }
  bool lastAdStarted() const { return lastAdStarted_; }
  bool adFirstQuartileTriggered() const { return firstQuartile_; }
  bool adMidPointTriggered() const { return midPoint_; }
  bool adThirdQuartileTriggered() const { return thirdQuartile_; }
  bool isAdMonitoring() const { return monitor_ && monitor_->isValid(); }
  std::shared_ptr<AdPlayerControls> adPlayerControls() const;

  void playAdGroupOfType(AdGroupType type);
  void playAdGroupForAdCueModel(const std::shared_ptr<AdCueModel>& cue);
  void playCurrentAdGroupWithType(AdGroupType type);
  void playNextAd();
  void playAd(const std::string& address);
  long getAdCount() const;
  void startAdPlaybackMonitoring();
  void monitorAdPlayback();
  void trackAdEvent(AdTrackerEventType event);
  void trackAdError(const platform::Error& error);
  void trackAdPositionAdEvent(Trackable& trackable, AdTrackerEventType event);

  // Overrides of the player base.
  void playerItemDidReachEnd(const platform::Notification* notification) override;
  void triggerPlayerError(const platform::Error& error) override;
  void play() override;
  void pause() override;
  void addCommonValuesToTrackable(Trackable& trackable) override;
  void handleHeadphonesUnplugged() override { pause(); }
  void handleChromecastConnected() override;
  void releasePlayer() override;

  // Controls' events.
  void playerControlsDidTapPlayButton(QRNVideoPlayerControls&, const std::shared_ptr<ui::Button>&) override { play(); }
  void playerControlsDidTapCloseButton(QRNVideoPlayerControls&) override;
  void playerControlsDidChangeChromecastMenuVisibility(QRNVideoPlayerControls&, bool visible) override;

  // The records of an ad and a break as analytics payloads carry them (their beacons included).
  static platform::Value adValue(const AdObjectModel& ad);
  static platform::Value adGroupValue(const AdGroupModel& group);

 private:
  std::shared_ptr<VODAdPlayerControllerDelegate> adDelegate() const;
  // The creative playing now has ended (completed) or failed; the next one plays, or the break ends.
  void finishCreative(bool completed);

  bool adPlayed_ = false;
  bool firstQuartile_ = false, midPoint_ = false, thirdQuartile_ = false;
  bool lastAdStarted_ = false;
  bool resumingFromChromecastMenu_ = false;
  bool breakRunning_ = false;
  long breakTotal_ = 0;
  std::shared_ptr<AdManager> adManager_;
  std::shared_ptr<AdGroupModel> currentAdGroup_;
  std::vector<std::shared_ptr<AdObjectModel>> adAssets_;
  std::shared_ptr<platform::Timer> monitor_;
};
