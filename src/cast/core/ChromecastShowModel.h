#pragma once
// Fetches the video record of the video the receiver reports and turns it into a tile, for the cast
// progress manager.

#include "config/BaseDataModel.h"
#include "config/TileDataModel.h"

#include <memory>
#include <string>

class ChromecastShowModel;
class VideoChannelDataModel;

class ChromecastShowModelDelegate {
 public:
  virtual ~ChromecastShowModelDelegate() = default;
  virtual void chromecastShowModelDidReceiveData(ChromecastShowModel& model) = 0;
  // The request failed or its reply could not be read: no record comes.
  virtual void chromecastShowModelDidFail(ChromecastShowModel& model) {}
};

class ChromecastShowModel : public BaseDataModelDelegate, public std::enable_shared_from_this<ChromecastShowModel> {
 public:
  static std::shared_ptr<ChromecastShowModel> init();
  void setDelegate(std::weak_ptr<ChromecastShowModelDelegate> d) { delegate_ = std::move(d); }
  const std::shared_ptr<TileDataModel>& tileData() const { return tileData_; }
  bool closedCaptionAvailable() const { return closedCaptionAvailable_; }
  void requestVideoDataWithVideoId(const std::string& videoId);

  void onDataReadyResponseRequestId(const net::ResponseObject& data, const std::optional<platform::HttpUrlResponse>& response,
                                    ServiceRequestId requestId) override;
  void onRequestFailedWithRequestId(const platform::Error& error, ServiceRequestId requestId) override;

 private:
  std::shared_ptr<VideoChannelDataModel> dataModel_;
  std::shared_ptr<TileDataModel> tileData_;
  bool closedCaptionAvailable_ = false;
  std::weak_ptr<ChromecastShowModelDelegate> delegate_;
};
