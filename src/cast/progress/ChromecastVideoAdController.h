#pragma once
// The ad breaks of one play manifest: whether a break is under way and how many ads are left in it, and the
// conversions between stream time (the stitched stream) and content time (ads taken out).

#include "cast/progress/PlaymanifestAdGroupModel.h"
#include "playback/StreamTime.h"

#include <memory>
#include <optional>
#include <vector>

class ChromecastVideoAdController;

class ChromecastVideoAdControllerDelegate {
 public:
  virtual ~ChromecastVideoAdControllerDelegate() = default;
  virtual void chromecastVideoAdControllerDidStartAdAtTime(ChromecastVideoAdController&, double time) = 0;
  virtual void chromecastVideoAdControllerDidUpdateRemainingAdsFromTotalOf(ChromecastVideoAdController&, long remaining,
                                                                           long total) = 0;
  virtual void chromecastVideoAdControllerDidFinishPlayAd(ChromecastVideoAdController&) = 0;
};

class ChromecastVideoAdController {
 public:
  // The "playmanifest" dictionary of a reply; null or without "adlist": no groups.
  static std::shared_ptr<ChromecastVideoAdController> initWithPlaymanifestData(const platform::Value& playmanifest);

  void setDelegate(std::weak_ptr<ChromecastVideoAdControllerDelegate> d) { delegate_ = std::move(d); }
  bool isAdPlaying() const { return adPlaying_; }
  // Nullopt when the manifest has no ad list.
  const std::optional<std::vector<std::shared_ptr<PlaymanifestAdGroupModel>>>& adGroupList() const { return adGroupList_; }

  void monitoringAdPlaybackAtTime(double streamTime);
  long totalAdsFromAdGroup(const PlaymanifestAdGroupModel& group) const;
  long remainingAdsFromAdGroupAtPosition(const PlaymanifestAdGroupModel& group, double streamTime) const;
  // Stream time to content time.
  double adjustedVideoPosition(double streamTime) const;
  // Content time to stream time.
  double timePassedWithAdsAtTime(float contentTime) const;

 private:
  std::vector<streamtime::Break> breaks() const;
  static std::optional<std::vector<std::shared_ptr<PlaymanifestAdGroupModel>>> loadAdGroupListWithData(
      const platform::Value& playmanifest);
  std::weak_ptr<ChromecastVideoAdControllerDelegate> delegate_;
  bool adPlaying_ = false;
  std::optional<std::vector<std::shared_ptr<PlaymanifestAdGroupModel>>> adGroupList_;
};
