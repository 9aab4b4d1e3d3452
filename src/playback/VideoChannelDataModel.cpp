#include "playback/VideoChannelDataModel.h"

#include "config/ServiceCallManager.h"

void VideoChannelDataModel::requestChannels() {
  getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeaders(
      ServiceCallManager::instance()->getChannelServiceURL(), RequestId::kChannels, 0, platform::Value::object(),
      platform::Value{{"Accept", "application/json"}});
}

void VideoChannelDataModel::requestDistributors() {
  getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeaders(
      ServiceCallManager::instance()->getDistributorURL(), RequestId::kDistributors, 0, platform::Value::object(),
      platform::Value{{"Accept", "application/json"}});
}
