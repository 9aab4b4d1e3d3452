/*
 * Requests the record of one video through dataModel_ and passes the resulting tile, or the
 * failure, to a weakly held delegate.
 */
#include "cast/core/ChromecastShowModel.h"

#include "config/ValueReading.h"
#include "config/VideoModel.h"
#include "playback/VideoChannelDataModel.h"

#include <cstdlib>

std::shared_ptr<ChromecastShowModel> ChromecastShowModel::init() {
  auto model = std::make_shared<ChromecastShowModel>();
  model->dataModel_ = VideoChannelDataModel::init();
  // The model can hand itself over only once a shared_ptr owns it, so this step cannot move into a
  // constructor.
  model->dataModel_->setDelegate(std::static_pointer_cast<BaseDataModelDelegate>(model));
  return model;
}

void ChromecastShowModel::requestVideoDataWithVideoId(const std::string& videoId) {
  dataModel_->requestVideosForDeepLink(videoId);
}

void ChromecastShowModel::onDataReadyResponseRequestId(const net::ResponseObject& data,
                                                       const std::optional<platform::HttpUrlResponse>&, ServiceRequestId) {
  // Keeps the model alive if the delegate drops its last reference during the callback.
  auto self = shared_from_this();
  auto first = firstVideoTileOfReply(data.json());
  if (first.tile) {
    tileData_ = first.tile;
    closedCaptionAvailable_ = first.video->closedCaptionsEnabled();
  }
  // A reply without a tile is reported too, so tileData() may be null here.
  if (auto d = delegate_.lock()) d->chromecastShowModelDidReceiveData(*this);
}

void ChromecastShowModel::onRequestFailedWithRequestId(const platform::Error&, ServiceRequestId) {
  auto self = shared_from_this();
  if (auto d = delegate_.lock()) d->chromecastShowModelDidFail(*this);
}
