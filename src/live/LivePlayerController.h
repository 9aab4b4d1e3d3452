#pragma once
// The player of the live channel. Besides playing the stream it reads the stream's timed metadata: each
// value names the asset on air ("<32-character asset id>_<1>_<8>[_...]"); a new asset is looked up with the
// stream service's asset information, and the change from one asset to the next tells when an ad starts or
// ends (ad events to the tracking hub), when a programme boundary is crossed and when the programme's
// rating or film flag changes (both to the delegate, which refreshes the schedule or authorises again).
// It sends a heartbeat every 30 s of playback and tells the delegate whenever it starts playing.
//
// Threads: main thread only. Reading the metadata is a few string splits per change, so it runs on the
// main loop together with the asset bookkeeping it feeds; nothing is shared with another thread.

#include "live/LivePlayerControls.h"
#include "platform/foundation/RunLoop.h"
#include "playback/QRNVideoPlayerController.h"
#include "playback/UplynkAssetInfo.h"
#include "playback/UplynkMetadataModel.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class LivePlayerController;

class LivePlayerControllerDelegate : public QRNVideoPlayerControllerDelegate {
 public:
  virtual void livePlayerControllerNeedsAuthRequestWithRating(LivePlayerController& player,
                                                              const std::string& rating) = 0;
  virtual void livePlayerControllerDidStartPlaying(LivePlayerController& player) = 0;
  virtual void livePlayerControllerDidChangeShow(LivePlayerController& player) = 0;
};

class LivePlayerController : public QRNVideoPlayerController, public LivePlayerControlsDelegate {
 public:
  static constexpr double kMonitorInterval = 1;
  static constexpr long kPingSeconds = 30;
  // A failed asset lookup is asked again this often, this long apart, before the player gives up on it.
  static constexpr int kLookupAttempts = 3;
  static constexpr double kLookupRetryDelay = 2;

  static std::shared_ptr<LivePlayerController> initPlayer() { return create<LivePlayerController>(); }
  ~LivePlayerController() override;

  void init() override;
  std::shared_ptr<LivePlayerControls> livePlayerControls() const { return livePlayerControls_; }
  std::shared_ptr<LivePlayerControllerDelegate> liveDelegate() const {
    return std::dynamic_pointer_cast<LivePlayerControllerDelegate>(delegate());
  }

  // --- overrides of the player base ---
  void setContentURL(const std::string& url) override;
  void releasePlayer() override;
  bool wantsWirelessRouteNotifications() const override { return true; }
  void play() override;
  void pause() override;
  void playerMetadataDidChange(const platform::Value& change) override;
  // The live screen hears the route change and calls didDisconnectHeadphones; pausing here too would report
  // the stop twice.
  void handleHeadphonesUnplugged() override {}
  void addCommonValuesToTrackable(Trackable& trackable) override;
  void addEventSpecificValuesToTrackable(long event, Trackable& trackable) override;

  // --- controls ---
  void playerControlsDidTapFullScreenButton(LivePlayerControls& controls,
                                            const std::shared_ptr<ui::Button>& button) override;
  void playerControlsDidTapResumeButton(LivePlayerControls& controls, const std::shared_ptr<ui::Button>& button) override;
  void playerControlsDidHideLoadingIndicator(LivePlayerControls& controls) override;

  // --- own operations ---
  void updateFullScreenButtonState(bool selected);
  void didDisconnectHeadphones() { pause(); }
  // Scans a list of metadata values as a metadata change would (the current item's list in practice).
  void scanMetadataValues(const std::vector<platform::Value>& values);
  void handleUplynkMetadata(const std::vector<std::string>& parts);
  void processAssetAssetInfo(const std::string& assetId, const std::shared_ptr<UplynkAssetInfo>& info);
  void startPlaybackMonitoring();
  void monitorVideoPlayback();
  void trackAdsStarted(const std::shared_ptr<UplynkAssetInfo>& info);
  void trackAdsFinished(const std::shared_ptr<UplynkAssetInfo>& info);
  void trackCommonValuesWithTrackable(const std::shared_ptr<UplynkAssetInfo>& info, Trackable& trackable);

  // --- state, for the screen and tests ---
  const std::string& lastAssetId() const { return lastAssetId_; }
  // Failed lookups of the current asset so far; a retry is pending while it is above zero.
  int failedLookups() const { return failedLookups_; }
  const std::string& currentProgramId() const { return currentProgramId_; }
  const std::string& currentProgramRating() const { return currentProgramRating_; }
  bool isCurrentProgramMovie() const { return isCurrentProgramMovie_; }
  std::shared_ptr<UplynkAssetInfo> curAssetInfo() const { return curAssetInfo_; }
  std::shared_ptr<UplynkAssetInfo> prevAssetInfo() const { return prevAssetInfo_; }
  std::shared_ptr<UplynkMetadataModel> uplynkMetadataModel();
  bool isMonitoring() const { return monitoringTimer_ && monitoringTimer_->isValid(); }

 private:
  std::shared_ptr<LivePlayerController> self() {
    return std::static_pointer_cast<LivePlayerController>(shared_from_this());
  }
  void lookUpAsset(const std::string& assetId);
  void lookupFailed(const std::string& assetId);
  void stopTimers();

  std::shared_ptr<LivePlayerControls> livePlayerControls_;
  std::string lastAssetId_;
  std::shared_ptr<UplynkMetadataModel> uplynkMetadataModel_;
  std::shared_ptr<UplynkAssetInfo> prevAssetInfo_, curAssetInfo_;
  std::string currentProgramId_;
  std::string currentProgramRating_;
  std::shared_ptr<platform::Timer> monitoringTimer_;
  std::shared_ptr<platform::Timer> retryTimer_;
  bool needAuthZ_ = false;
  bool isCurrentProgramMovie_ = false;
  // Failed lookups of the asset being retried, and the last asset whose failure asked for authorisation.
  int failedLookups_ = 0;
  std::string authorizedAfterFailure_;
};
