#pragma once
// The playback facade, as far as start-up needs it: the sign-in controller, the current channel and the
// provider list, the chosen provider and the quality settings.

#include "config/BaseDataModel.h"
#include "playback/VideoChannelDataModel.h"
#include "signin/AdobePassController.h"
#include "signin/DistributorDataModel.h"

#include <memory>
#include <vector>

inline constexpr const char* kDistributorSet = "DistributorSet";

class VideoManager : public BaseDataModelDelegate, public std::enable_shared_from_this<VideoManager> {
 public:
  static std::shared_ptr<VideoManager> instance();

  std::shared_ptr<AdobePassController> adobePassController();
  void initAdobePassRequestor();
  void requestChannelsData();

  const platform::Value& currentChannel() const { return currentChannel_; }
  bool isChannelReady() const { return channelReady_; }
  const std::vector<std::shared_ptr<DistributorDataModel>>& distributors() const { return distributors_; }
  const platform::Value& currentDistributor() const { return currentDistributor_; }
  void setCurrentDistributor(const platform::Value& distributor);
  bool isSpanishVideo() const { return isSpanishVideo_; }
  void setIsSpanishVideo(bool v) { isSpanishVideo_ = v; }

  long getImageQualityWifi() const;
  long getImageQualityCell() const;
  long getVideoQualityWifi() const;
  long getVideoQualityCell() const;
  void setImageQualityWifi(long level);
  void setImageQualityCell(long level);
  void setVideoQualityWifi(long level);
  void setVideoQualityCell(long level);

  // The readers of the two replies: the current channel ("channels.channel"; nullptr when absent or empty)
  // and the providers ("distributors.distributor", a list or a single object; empty when there are none).
  static const platform::Value* channelFromReply(const platform::Value* reply);
  static std::vector<std::shared_ptr<DistributorDataModel>> distributorsFromReply(const platform::Value* reply);

  void onDataReadyResponseRequestId(const net::ResponseObject& data,
                                    const std::optional<platform::HttpUrlResponse>& response,
                                    ServiceRequestId requestId) override;

 private:
  std::shared_ptr<VideoChannelDataModel> dataModel();
  std::shared_ptr<AdobePassController> adobePassController_;
  std::shared_ptr<VideoChannelDataModel> dataModel_;
  platform::Value currentChannel_;
  bool channelReady_ = false;
  std::vector<std::shared_ptr<DistributorDataModel>> distributors_;
  platform::Value currentDistributor_;
  bool isSpanishVideo_ = false;
};
