#include "playback/AdDataModel.h"

#include "config/AppPropertiesFiles.h"
#include "config/Notifications.h"
#include "config/RecordValues.h"
#include "config/ServiceCallDM.h"
#include "config/ServiceCallManager.h"
#include "config/ValueReading.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Screen.h"
#include "playback/VideoManager.h"

#include <exception>

namespace {
// The platform's advertising identifier has no counterpart here: the service is absent, and the
// parameter goes out empty, as it does on a device without the service.
std::string advertisingIdentifier() { return ""; }

// The provider the viewer signed in with, as the playback facade keeps it ("" when none).
std::string selectedProvider() { return VideoManager::instance()->currentSelectedProvider(); }
}  // namespace

AdDataModel::AdDataModel() { setIgnoreErrorAlert(true); }

void AdDataModel::setDelegate(std::weak_ptr<AdDataModelDelegate> d) {
  adDelegate_ = d;
  BaseDataModel::setDelegate(std::weak_ptr<BaseDataModelDelegate>(d.lock()));
}

std::string AdDataModel::requestKey() {
  auto device = ui::Device::currentDevice();
  bool tablet = device && device->userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad;
  const char* setting = tablet ? kTabletKeySetting : kPhoneKeySetting;
  auto key = ValueReading::text(platform::find(AppPropertiesFiles::serviceProperties(), setting));
  if (!key || key->empty()) {
    platform::Log::line("ads: the service properties hold no request key for this device kind");
    return "";
  }
  return *key;
}

void AdDataModel::makeRequestFor(const std::string& videoId) {
  postForm(platform::Value{{"brand", ServiceCallDM::getNetworkCode().value_or("")},
                           {"device", ServiceCallDM::getPlatformCode()},
                           {"video", videoId},
                           {"mvpd", selectedProvider()},
                           {"adid", advertisingIdentifier()},
                           {"key", requestKey()},
                           {"affiliate", ""}});
}

void AdDataModel::makeGameAdRequestFor(const std::string& gameId) {
  postForm(platform::Value{{"brand", ServiceCallDM::getNetworkCode().value_or("")},
                           {"device", ServiceCallDM::getPlatformCode()},
                           {"game", gameId},
                           {"type", "game"}});
}

void AdDataModel::postForm(const platform::Value& parameters) {
  getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeaders(
      ServiceCallManager::instance()->getAdsURL(), RequestId::kAds, static_cast<long>(RequestType::POST), parameters,
      platform::Value{{"Accept", "Application/json"}, {"User-agent", "freewheel"}});
}

std::optional<platform::Value> AdDataModel::adBreaksOfReply(const platform::Value& reply) {
  const platform::Value* breaks = platform::find(RecordValues::requireDictionary(reply, "ads reply"), "adbreak");
  if (!breaks) return std::nullopt;
  if (breaks->is_array()) return *breaks;
  if (breaks->is_object()) return platform::Value::array({*breaks});
  return std::nullopt;
}

void AdDataModel::parseDataResponseRequestId(const net::ResponseObject& data,
                                             const std::optional<platform::HttpUrlResponse>& response,
                                             ServiceRequestId requestId) {
  if (requestId != RequestId::kAds) return;
  const platform::Value* reply = data.json();
  if (!reply) {
    // A reply without a body is a failed request, as a body-less GET is for every model: the caller must
    // hear of it rather than wait.
    platform::Error error = platform::Error::make(kErrorDomain, 404, "The ads service sent no reply.");
    error.response = response;
    onServiceResponseErrorWithRequestId(error, requestId);
    return;
  }
  std::optional<platform::Value> breaks;
  try {
    breaks = adBreaksOfReply(*reply);
  } catch (const std::exception&) {
    // An unreadable reply is reported, and the delegate hears it as a failure rather than nothing.
    platform::NotificationCenter::defaultCenter()->post(kServiceParsingError);
    platform::Error error =
        platform::Error::make(platform::kCocoaErrorDomain, 3840, "The ads service's reply could not be read.");
    error.response = response;
    onRequestFailWithRequestId(error, requestId);
    return;
  }
  if (auto d = adDelegate()) d->onVideoAdsReady(breaks);
}
