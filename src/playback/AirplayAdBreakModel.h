#pragma once
// One ad break stitched into an on-demand stream: where it starts and ends in the stitched stream, its
// kind and ad groups, and whether it still has to play (locked) or is to be ignored (skip).

#include "platform/foundation/Value.h"
#include "playback/AdCueModel.h"
#include "playback/AirplayAdGroupModel.h"

#include <cstdint>
#include <memory>
#include <vector>

class AirplayAdBreakModel {
 public:
  static std::shared_ptr<AirplayAdBreakModel> initWithDictionary(const platform::Value& dictionary);

  std::int32_t number() const { return number_; }
  double start() const { return start_; }
  double end() const { return end_; }
  // end - start, fixed at creation.
  double duration() const { return duration_; }
  AdGroupType adGroupType() const { return adGroupType_; }
  // Never absent: a lone group object is a list of one; anything else no group.
  const std::vector<std::shared_ptr<AirplayAdGroupModel>>& adGroupList() const { return adGroupList_; }
  bool isLocked() const { return lock_; }
  void setLock(bool v) { lock_ = v; }
  bool skip() const { return skip_; }
  void setSkip(bool v) { skip_ = v; }

 private:
  std::int32_t number_ = 0;
  double start_ = 0, end_ = 0, duration_ = 0;
  AdGroupType adGroupType_ = AdGroupTypePreRoll;
  std::vector<std::shared_ptr<AirplayAdGroupModel>> adGroupList_;
  bool lock_ = true, skip_ = false;
};
