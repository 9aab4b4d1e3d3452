#include "cast/core/ChromecastShowModel.h"

#include "config/ValueReading.h"
#include "config/VideoModel.h"
#include "playback/VideoChannelDataModel.h"

#include <cstdlib>

std::shared_ptr<ChromecastShowModel> ChromecastShowModel::init() {
  auto model = std::make_shared<ChromecastShowModel>();
  model->dataModel_ = VideoChannelDataModel::init();
  model->dataModel_->setDelegate(std::static_pointer_cast<BaseDataModelDelegate>(model));
  return model;
}

void ChromecastShowModel::requestVideoDataWithVideoId(const std::string& videoId) {
  dataModel_->requestVideosForDeepLink(videoId);
}

void ChromecastShowModel::onDataReadyResponseRequestId(const net::ResponseObject& data,
                                                       const std::optional<platform::HttpUrlResponse>&, ServiceRequestId) {
  auto self = shared_from_this();
  const platform::Value* reply = data.json();
  const platform::Value* list = reply ? platform::find(*reply, "video") : nullptr;
  const long count = reply ? ValueReading::integerValue(platform::find(*reply, "count")) : 0;
  if (count > 0 && list && list->is_array() && !list->empty() && (*list)[0].is_object()) {
    auto video = VideoOnDemandDataModel::initWithDictionary((*list)[0])->videoModel();
    if (video) {
      auto tile = std::make_shared<TileDataModel>();
      tile->setType(TileTypeVideo);
      tile->setAccessLevel(std::strtoul(video->accessLevel().c_str(), nullptr, 10));
      tile->setWidth(1);
      tile->setHeight(1);
      tile->setTileId(0);
      tile->setLinkValue(video->videoId());
      tile->setLinkType("video");
      tile->setImages(std::make_shared<TileDataModel::Images>(video->images().begin(), video->images().end()));
      tile->setShowDataModel(video->showDataModel());
      tile->setVideoData(video->videoData());
      tile->setPlayListId("-1");
      tileData_ = tile;
      closedCaptionAvailable_ = video->closedCaptionsEnabled();
    }
  }
  if (auto d = delegate_.lock()) d->chromecastShowModelDidReceiveData(*this);
}
