#pragma once
// Channel and provider list requests of the playback facade.

#include "config/BaseDataModel.h"

#include <memory>

class VideoChannelDataModel : public BaseDataModel {
 public:
  static std::shared_ptr<VideoChannelDataModel> init() { return std::make_shared<VideoChannelDataModel>(); }
  void requestChannels();
  void requestDistributors();
};
