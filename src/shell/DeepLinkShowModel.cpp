/*
 * Asks the video channel model for a deep link's video, keeps the first video tile of the reply,
 * and tells the delegate whether there was one.
 */
#include "shell/DeepLinkShowModel.h"

#include "config/ValueReading.h"
#include "config/VideoModel.h"
#include "playback/VideoChannelDataModel.h"

#include <cstdlib>

std::shared_ptr<DeepLinkShowModel> DeepLinkShowModel::init() {
  auto model = std::make_shared<DeepLinkShowModel>();
  model->dataModel_ = VideoChannelDataModel::init();
  // Needs a shared pointer to the finished object, which a constructor could not supply.
  model->dataModel_->setDelegate(std::static_pointer_cast<BaseDataModelDelegate>(model));
  return model;
}

void DeepLinkShowModel::getVideoData(const std::string& videoId) { dataModel_->requestVideosForDeepLink(videoId); }

void DeepLinkShowModel::onDataReadyResponseRequestId(const net::ResponseObject& data,
                                                     const std::optional<platform::HttpUrlResponse>&,
                                                     ServiceRequestId) {
  // Keeps the model alive if the delegate lets go of it during the callback.
  auto self = shared_from_this();
  auto d = delegate();
  auto first = firstVideoTileOfReply(data.json());
  if (first.tile) {
    // Stored before the delegate is told, so its callback can read tileData().
    tileData_ = first.tile;
    if (d) {
      d->deepLinkShowModelDidGetValidData(*this);
      return;
    }
  }
  if (d) d->deepLinkShowModelDidGetInvalidData(*this);
}

void DeepLinkShowModel::onRequestFailedWithRequestId(const platform::Error&, ServiceRequestId) {
  auto self = shared_from_this();
  if (auto d = delegate()) d->deepLinkShowModelDidFail(*this);
}
