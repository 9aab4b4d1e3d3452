#include "playback/VideoManager.h"

#include "config/AppSettings.h"
#include "config/Notifications.h"
#include "config/ServiceCallManager.h"
#include "config/ValueReading.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"

std::shared_ptr<VideoManager> VideoManager::instance() { return platform::Singletons::get<VideoManager>(); }

std::shared_ptr<AdobePassController> VideoManager::adobePassController() {
  if (!adobePassController_) adobePassController_ = AdobePassController::init();
  return adobePassController_;
}

void VideoManager::initAdobePassRequestor() { adobePassController()->launch(); }

std::shared_ptr<VideoChannelDataModel> VideoManager::dataModel() {
  if (!dataModel_) {
    dataModel_ = VideoChannelDataModel::init();
    dataModel_->setDelegate(std::static_pointer_cast<BaseDataModelDelegate>(shared_from_this()));
  }
  return dataModel_;
}

void VideoManager::requestChannelsData() { dataModel()->requestChannels(); }

const platform::Value* VideoManager::channelFromReply(const platform::Value* reply) {
  const platform::Value* channel = reply ? ValueReading::path(*reply, "channels.channel") : nullptr;
  return ValueReading::isPresent(channel) ? channel : nullptr;
}

std::vector<std::shared_ptr<DistributorDataModel>> VideoManager::distributorsFromReply(const platform::Value* reply) {
  const platform::Value* list = reply ? ValueReading::path(*reply, "distributors.distributor") : nullptr;
  std::vector<std::shared_ptr<DistributorDataModel>> out;
  if (list && list->is_array()) {
    for (const auto& d : *list) {
      if (d.is_object()) out.push_back(DistributorDataModel::initWithDictionary(d));
    }
  } else if (list && list->is_object()) {
    out.push_back(DistributorDataModel::initWithDictionary(*list));
  }
  return out;
}

void VideoManager::onDataReadyResponseRequestId(const net::ResponseObject& data,
                                                const std::optional<platform::HttpUrlResponse>&,
                                                ServiceRequestId requestId) {
  const platform::Value* json = data.json();
  auto center = platform::NotificationCenter::defaultCenter();
  if (requestId == RequestId::kChannels) {
    const platform::Value* channel = channelFromReply(json);
    if (!channel) {
      // Nothing usable: keep what we had and report the reply as unreadable.
      center->post(kServiceParsingError);
      return;
    }
    currentChannel_ = *channel;
    channelReady_ = true;
    dataModel()->requestDistributors();
    return;
  }
  if (requestId == RequestId::kDistributors) {
    auto out = distributorsFromReply(json);
    if (out.empty()) {
      center->post(kServiceParsingError);
      return;
    }
    distributors_ = std::move(out);
    auto manager = ServiceCallManager::instance();
    if (channelReady_) {
      if (!manager->isInitComplete()) manager->getLayoutData();
    } else {
      manager->continueInitServiceFlow();
    }
  }
}

void VideoManager::setCurrentDistributor(const platform::Value& distributor) {
  currentDistributor_ = distributor;
  platform::RunLoop::main().post([distributor] {
    platform::NotificationCenter::defaultCenter()->post(kDistributorSet, nullptr, distributor);
  });
}

namespace {
long quality(const char* key, long fallback) {
  platform::Value v = AppSettings::valueForKey(key);
  if (v.is_null()) return fallback;
  return ValueReading::integerValue(&v);
}
}  // namespace

long VideoManager::getImageQualityWifi() const { return quality("IMAGE_QUALITY_WIFI", 2); }
long VideoManager::getImageQualityCell() const { return quality("IMAGE_QUALITY_CELL", 1); }
long VideoManager::getVideoQualityWifi() const { return quality("VIDEO_QUALITY_WIFI", 2); }
long VideoManager::getVideoQualityCell() const { return quality("VIDEO_QUALITY_CELL", 3); }
void VideoManager::setImageQualityWifi(long l) { AppSettings::setObjectForKey(std::to_string(l), "IMAGE_QUALITY_WIFI"); }
void VideoManager::setImageQualityCell(long l) { AppSettings::setObjectForKey(std::to_string(l), "IMAGE_QUALITY_CELL"); }
void VideoManager::setVideoQualityWifi(long l) { AppSettings::setObjectForKey(std::to_string(l), "VIDEO_QUALITY_WIFI"); }
void VideoManager::setVideoQualityCell(long l) { AppSettings::setObjectForKey(std::to_string(l), "VIDEO_QUALITY_CELL"); }
