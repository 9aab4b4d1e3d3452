#pragma once
// The ad breaks of a stream with its ads stitched in, on the external route. The play manifest lists the
// breaks as stretches of stream time; the video record lists its ad cues in content time. The manager gives
// each cue its break, decides on every monitoring tick whether a break starts, goes on, restarts, completes or
// is skipped because it already played, counts the ads left in the running break, and converts between the
// two time scales (StreamTime.h) for the player that owns it and carries out the seeks it asks for.
//
// "Now" is the main run loop's clock, so the wall-clock rules (a break runs its duration before it completes,
// the spacing between breaks, the one second a skip waits) follow the manual clock in tests.

#include "playback/AdCueModel.h"
#include "playback/AirplayAdBreakModel.h"
#include "playback/StreamTime.h"

#include <memory>
#include <optional>
#include <vector>

class AirplayAdManager;

class AirplayAdManagerDelegate {
 public:
  virtual ~AirplayAdManagerDelegate() = default;
  // A break starts or restarts: seek to `time` (its start + 1 s, whole seconds) and play.
  virtual void airplayAdManagerDidStartAdAtTime(AirplayAdManager&, long) {}
  virtual void airplayAdManagerDidUpdateRemainingAdsFromTotalOf(AirplayAdManager&, long, long) {}
  // The position entered a break that already played: seek to `time` (its end + 1 s).
  virtual void airplayAdManagerDidSkipAdAtTime(AirplayAdManager&, long) {}
  virtual void airplayAdManagerDidFinishPlayAd(AirplayAdManager&) {}
};

class AirplayAdManager : public std::enable_shared_from_this<AirplayAdManager> {
 public:
  static std::shared_ptr<AirplayAdManager> initWithAdListAdCues(
      const std::vector<std::shared_ptr<AirplayAdBreakModel>>& adList,
      const std::vector<std::shared_ptr<AdCueModel>>& adCues);

  // One entry per cue, in the cues' order; a cue without a break of the manifest gets an empty `skip` break.
  const std::vector<std::shared_ptr<AirplayAdBreakModel>>& adList() const { return adList_; }
  const std::vector<std::shared_ptr<AdCueModel>>& adCues() const { return adCues_; }
  const std::shared_ptr<AirplayAdBreakModel>& currentAd() const { return currentAd_; }
  bool isAdPlaying() const { return adPlaying_; }
  bool waitingToSeekToEndOfAdBreak() const { return waitingToSeekToEndOfAdBreak_; }
  void setWaitingToSeekToEndOfAdBreak(bool v) { waitingToSeekToEndOfAdBreak_ = v; }
  int adsPlayed() const { return adsPlayed_; }
  void setDelegate(std::weak_ptr<AirplayAdManagerDelegate> d) { delegate_ = std::move(d); }

  // Once a second while the stream plays, with the stream time.
  void monitoringAdPlaybackWithPosition(double position);
  void playAdCueModel(const std::shared_ptr<AdCueModel>& cue);
  // The first break still to play.
  void playAd();
  void playAdBreak(const std::shared_ptr<AirplayAdBreakModel>& adBreak);
  std::shared_ptr<AirplayAdBreakModel> airPlayAdBreakModelForAdCue(const std::shared_ptr<AdCueModel>& cue) const;
  void lockAdCueModelForAdBreak(const std::shared_ptr<AirplayAdBreakModel>& adBreak);
  // Breaks whose cues already played (a resumed video) are not played again.
  void unlockAdsBeforeResumePosition();
  // Whole seconds of ad time before the stream position (inside a break, the part already passed).
  long adOffsetWithPosition(long position) const;
  // The break under a stream position: from a second before its start to its end, whole seconds.
  std::shared_ptr<AirplayAdBreakModel> adForPosition(double position) const;
  long prerollStartTime() const;
  bool currentTimeHasUpdatedProperly() const;

  // The two time scales over the manifest's breaks.
  double contentTimeForStreamTime(double stream) const { return streamtime::contentTime(stream, breaks_); }
  double streamTimeForContentTime(double content) const { return streamtime::streamTime(content, breaks_); }
  // Where to go on after the break that holds `stream` when it already played: its end; else `stream`.
  double positionPastPlayedBreak(double stream) const;

 private:
  std::vector<std::shared_ptr<AirplayAdBreakModel>> manifest_;
  std::vector<streamtime::Break> breaks_;
  std::vector<std::shared_ptr<AirplayAdBreakModel>> adList_;
  std::vector<std::shared_ptr<AdCueModel>> adCues_;
  std::shared_ptr<AirplayAdBreakModel> currentAd_;
  bool adPlaying_ = false;
  bool waitingToSeekToEndOfAdBreak_ = false;
  double adStartTime_ = 0;
  std::optional<double> adCompletionTime_;
  int adsPlayed_ = 0;
  double adMonitoringTime_ = 0;
  std::weak_ptr<AirplayAdManagerDelegate> delegate_;

  static std::shared_ptr<AirplayAdBreakModel> adForPositionOnAdList(
      double position, const std::vector<std::shared_ptr<AirplayAdBreakModel>>& list);
  void startAdBreak(const std::shared_ptr<AirplayAdBreakModel>& adBreak);
  void displayAdIfNeededWithPosition(double position);
  void monitoringAdCompletionWithPosition(double position);
  void displayAdWithPosition(double position);
};
