#pragma once
// Turns the video id of a deep link into a playable video tile for the show page that opens it.

#include "config/BaseDataModel.h"
#include "config/TileDataModel.h"

#include <memory>
#include <string>

class DeepLinkShowModel;
class VideoChannelDataModel;

class DeepLinkShowModelDelegate {
 public:
  virtual ~DeepLinkShowModelDelegate() = default;
  virtual void deepLinkShowModelDidGetValidData(DeepLinkShowModel& model) = 0;
  virtual void deepLinkShowModelDidGetInvalidData(DeepLinkShowModel& model) {}
  // The video request failed (its alert is the request's own).
  virtual void deepLinkShowModelDidFail(DeepLinkShowModel& model) {}
};

class DeepLinkShowModel : public BaseDataModelDelegate, public std::enable_shared_from_this<DeepLinkShowModel> {
 public:
  static std::shared_ptr<DeepLinkShowModel> init();

  const std::shared_ptr<TileDataModel>& tileData() const { return tileData_; }
  std::shared_ptr<DeepLinkShowModelDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<DeepLinkShowModelDelegate> d) { delegate_ = std::move(d); }
  const std::shared_ptr<VideoChannelDataModel>& dataModel() const { return dataModel_; }

  void getVideoData(const std::string& videoId);
  void onDataReadyResponseRequestId(const net::ResponseObject& data,
                                    const std::optional<platform::HttpUrlResponse>& response,
                                    ServiceRequestId requestId) override;
  // A video that cannot be fetched: the show page hears so, and the link's wait ends there.
  void onRequestFailedWithRequestId(const platform::Error& error, ServiceRequestId requestId) override;

 private:
  std::shared_ptr<TileDataModel> tileData_;
  std::weak_ptr<DeepLinkShowModelDelegate> delegate_;
  std::shared_ptr<VideoChannelDataModel> dataModel_;
};
