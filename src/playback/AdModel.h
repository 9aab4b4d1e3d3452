#pragma once
// One ad slot of an ad break: its type and label and its creatives in reply order.

#include "platform/foundation/Value.h"
#include "playback/AdObjectModel.h"

#include <memory>
#include <string>
#include <vector>

class AdModel {
 public:
  // Reads a slot object ("type", "label", "ad": a list of creatives, or one creative object); the creatives
  // get the break's number and their position in the slot. Nothing is read unless it is an object.
  static std::shared_ptr<AdModel> initWithDictionaryAdGroupNum(const platform::Value& dictionary,
                                                              unsigned long adGroupNum);
  void storeDictionaryAdGroupNum(const platform::Value& dictionary, unsigned long adGroupNum);

  // True when at least one creative of the slot has no media address.
  bool isEmpty() const { return empty_; }
  const std::string& adType() const { return adType_; }
  const std::string& adLabel() const { return adLabel_; }
  const std::vector<std::shared_ptr<AdObjectModel>>& adsData() const { return adsData_; }

 private:
  bool empty_ = false;
  std::string adType_, adLabel_;
  std::vector<std::shared_ptr<AdObjectModel>> adsData_;
};
