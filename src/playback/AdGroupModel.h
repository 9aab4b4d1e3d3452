#pragma once
// One ad break of the ads service's reply: its number, kind, time in the content, slots and beacons, and
// whether it has started and been watched through.

#include "platform/foundation/Value.h"
#include "playback/AdCueModel.h"
#include "playback/AdModel.h"
#include "playback/AnalyticsModel.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class AdGroupModel {
 public:
  // Reads a break object; anything else gives a break with every field at its default.
  static std::shared_ptr<AdGroupModel> initWithDictionary(const platform::Value& dictionary);
  void storeDictionary(const platform::Value& dictionary);

  // The break reading of a "type" text: "bb:ad" and "bb" pre-roll, "ad" mid-roll, "pr" post-roll, "ec"
  // end card; anything else pre-roll.
  static AdGroupType adGroupTypeForString(const std::string& text);
  // The elements of a value that may repeat: a list's elements, or a lone object as a list of one.
  static std::vector<const platform::Value*> elementsOf(const platform::Value* value);

  bool isWatched() const { return isWatched_; }
  void setIsWatched(bool v) { isWatched_ = v; }
  bool isStarted() const { return isStarted_; }
  void setIsStarted(bool v) { isStarted_ = v; }
  unsigned long num() const { return num_; }
  // Null when the break has no slots.
  const std::optional<std::vector<std::shared_ptr<AdModel>>>& ads() const { return ads_; }
  const std::shared_ptr<AnalyticsModel>& analytics() const { return analytics_; }
  // Seconds into the content.
  double timePosition() const { return timePosition_; }
  AdGroupType adGroupType() const { return adGroupType_; }
  const std::optional<std::string>& type() const { return type_; }
  void setType(std::optional<std::string> v) { type_ = std::move(v); }

 private:
  bool isWatched_ = false, isStarted_ = false;
  unsigned long num_ = 0;
  std::optional<std::vector<std::shared_ptr<AdModel>>> ads_;
  std::shared_ptr<AnalyticsModel> analytics_ = std::make_shared<AnalyticsModel>();
  double timePosition_ = 0;
  AdGroupType adGroupType_ = AdGroupTypePreRoll;
  std::optional<std::string> type_;
};
