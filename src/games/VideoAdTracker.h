#pragma once
// The analytics of a game's pre-roll ads: the break and ad events of the pre-game ad player's sequence, and
// a quartile monitor that ticks once a second and sends the first quartile, the midpoint and the third
// quartile of the ad playing, each once, one per tick, in that order.

#include "analytics/TrackingManager.h"
#include "platform/foundation/RunLoop.h"
#include "playback/AdGroupModel.h"
#include "playback/AdObjectModel.h"

#include <memory>
#include <vector>

class QRNVideoPlayerController;

class VideoAdTracker : public std::enable_shared_from_this<VideoAdTracker> {
 public:
  using AdList = std::vector<std::shared_ptr<AdObjectModel>>;
  static constexpr double kMonitorInterval = 1.0;

  // adAssets: the player's own list of playable ads (its first entry is the ad playing); the tracker reads
  // it, never changes it. The player is held weakly: it owns the tracker.
  static std::shared_ptr<VideoAdTracker> initWithVideoPlayerAdAssets(const std::shared_ptr<QRNVideoPlayerController>& player,
                                                                   const AdList* adAssets);
  ~VideoAdTracker();

  void setCurrentAdGroup(std::shared_ptr<AdGroupModel> group) { currentAdGroup_ = std::move(group); }
  const std::shared_ptr<AdGroupModel>& currentAdGroup() const { return currentAdGroup_; }

  void trackAdsBreakStarted();
  void trackAdsStarted(const std::shared_ptr<AdObjectModel>& ad);
  void trackAdsFinished();
  void trackAdsBreakComplete();

  void startAdPlaybackMonitoring();
  void stopAdPlaybackMonitoring();
  void monitorAdPlayback();
  void trackAdEvent(AdTrackerEventType event);
  void addCommonValuesToTrackable(Trackable& trackable);

  bool isMonitoring() const { return monitor_ && monitor_->isValid(); }

 private:
  std::shared_ptr<Trackable> baseTrackable() const;
  void addAd(Trackable& trackable, const AdObjectModel& ad) const;
  std::string adPos() const;
  const AdObjectModel* firstAd() const;

  std::weak_ptr<QRNVideoPlayerController> videoPlayer_;
  const AdList* adAssets_ = nullptr;
  std::shared_ptr<AdGroupModel> currentAdGroup_;
  std::shared_ptr<platform::Timer> monitor_;
  bool firstQuartile_ = false, midPoint_ = false, thirdQuartile_ = false;
};
