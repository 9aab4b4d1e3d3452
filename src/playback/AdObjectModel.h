#pragma once
// One ad (creative) of an ad slot in the ads service's reply: its media address, timing, identity and
// beacons. Media the ad players cannot play (pictures, flash, progressive files) is refused here: the ad
// keeps its place in the slot without an address, and the refusal is reported to analytics and to the
// error log.

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "playback/AnalyticsModel.h"

#include <memory>
#include <string>
#include <string_view>

class AdObjectModel {
 public:
  static constexpr const char* kErrorDomain = "admanager";
  static constexpr long kBadFormatCode = 3004;

  // Reads an ad object; nothing is read unless it is an object. pod is the number of the break the ad
  // belongs to, pos its 0-based position in its slot.
  static std::shared_ptr<AdObjectModel> initWithDictionaryAdGroupNumAdGroupAdPos(const platform::Value& dictionary,
                                                                                 unsigned long adGroupNum,
                                                                                 unsigned long adGroupAdPos);
  // Reports a refused ad to analytics (ad event "ADSKIPPED").
  void trackAdsSkipped(const platform::Error& error);

  // Whether an ad address names media of a kind the ad players refuse, by its path's extension in any
  // letter case: "swf", "sfw", "jpg" or "mp4". The query and fragment do not count.
  static bool isRefusedMediaAddress(std::string_view address);

  double duration() const { return duration_; }
  unsigned long adId() const { return adId_; }
  unsigned long renditionId() const { return renditionId_; }
  const std::string& placement() const { return placement_; }
  const std::string& adType() const { return adType_; }
  const std::string& format() const { return format_; }
  // Empty when the ad had none or it was refused.
  const std::string& asset() const { return asset_; }
  const std::string& advertiserInfo() const { return advertiserInfo_; }
  const std::string& advertiserCategory() const { return advertiserCategory_; }
  // Null when the ad carried no beacons.
  const std::shared_ptr<AnalyticsModel>& analytics() const { return analytics_; }
  unsigned long pod() const { return pod_; }
  unsigned long pos() const { return pos_; }

 private:
  void readAsset(const platform::Value* value);

  double duration_ = 0;
  unsigned long adId_ = 0, renditionId_ = 0;
  std::string placement_, adType_, format_, asset_, advertiserInfo_, advertiserCategory_;
  std::shared_ptr<AnalyticsModel> analytics_;
  unsigned long pod_ = 0, pos_ = 0;
};
