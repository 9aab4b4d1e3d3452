/*
 * Fetches the information of one asset at a time and answers the waiting completion. The stored id
 * and completion are the state shared by the request and reply paths: a reply or failure is
 * compared with the id, and without a waiting completion a reply is ignored. A usable reply goes
 * to the delegate, which after init() is the model itself, and becomes a record there. Every
 * answer passes through complete(), which empties the slot before calling out.
 */
#include "playback/UplynkMetadataModel.h"

#include "config/RMQConfigurationValues.h"
#include "config/ServiceCallManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/net/UrlErrors.h"
#include "shell/ErrorManager.h"

#include <algorithm>
#include <cctype>

namespace {
constexpr const char* kPathPrefix = "/player/assetinfo/";
constexpr const char* kPathSuffix = ".json";

std::string lowerCase(std::string s) {
  // The unsigned char parameter keeps tolower defined for bytes above 127, which a signed char
  // would pass as negative numbers.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}
}  // namespace

std::shared_ptr<UplynkMetadataModel> UplynkMetadataModel::init() {
  auto model = std::make_shared<UplynkMetadataModel>();
  // Needs a shared pointer to the model, which does not exist yet inside a constructor.
  model->setDelegate(std::static_pointer_cast<BaseDataModelDelegate>(model));
  return model;
}

bool UplynkMetadataModel::isAssetId(std::string_view text) {
  // The length test also refuses the empty text, for which all_of alone would be true.
  return text.size() == 32 &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

std::optional<std::string> UplynkMetadataModel::assetInfoURL(const std::string& assetId) {
  auto config = ServiceCallManager::instance()->config();
  auto host = RMQConfigurationValues::text(config.get(), FeatureType::videoPlayer, kHostSetting);
  if (!host || host->empty()) return std::nullopt;
  std::string base = *host;
  if (base.find("://") == std::string::npos) base = "https://" + base;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + kPathPrefix + assetId + kPathSuffix;
}

std::optional<std::string> UplynkMetadataModel::assetIdOfAddress(const std::string& address) {
  auto url = platform::Url::fromString(address);
  if (!url) return std::nullopt;
  std::string path = url->percentEncodedPath();
  // Searches from the end because the configured host may have a path of its own, as in
  // "/uplynk/player/assetinfo/<id>.json".
  size_t at = path.rfind(kPathPrefix);
  if (at == std::string::npos) return std::nullopt;
  std::string name = path.substr(at + std::string_view(kPathPrefix).size());
  // The length test comes first so that size() - 5 cannot wrap around; 5 is the length of ".json".
  if (name.size() < 5 || name.compare(name.size() - 5, 5, kPathSuffix) != 0) return std::nullopt;
  return name.substr(0, name.size() - 5);
}

bool UplynkMetadataModel::isStale(const std::optional<std::string>& requestedId) const {
  // An unknown id is not stale, so a reply that cannot be placed counts as the current one. Letter
  // case is ignored, as hexadecimal digits may come back in the other case.
  return requestedId && lowerCase(*requestedId) != lowerCase(assetId_);
}

void UplynkMetadataModel::complete(std::shared_ptr<UplynkAssetInfo> info) {
  // The slot is emptied before the call so that a completion may start a new request from inside;
  // clearing it afterwards would wipe out the new completion.
  Completion done = std::move(serviceComplete_);
  serviceComplete_ = nullptr;
  if (done) done(std::move(info));
}

void UplynkMetadataModel::getUplynkAssetOnComplete(const std::string& assetId, Completion serviceComplete) {
  // A request still under way is superseded: its caller hears none now, and its late reply is dropped.
  if (serviceComplete_) complete(nullptr);
  assetId_ = assetId;
  serviceComplete_ = std::move(serviceComplete);
  std::optional<std::string> url;
  if (!isAssetId(assetId)) {
    platform::Log::line("UplynkMetadataModel: the stream named an asset id that is not 32 hexadecimal characters");
  } else if (!(url = assetInfoURL(assetId))) {
    platform::Log::line("UplynkMetadataModel: no asset-information address is configured");
  }
  if (!url) {
    std::weak_ptr<UplynkMetadataModel> weak =
        std::static_pointer_cast<UplynkMetadataModel>(shared_from_this());
    // The id and the completion are checked again because a newer request may have come in
    // between. If the same refused id is asked twice in one turn, the first task answers the
    // second request and the second task finds nothing to do.
    platform::RunLoop::main().post([weak, assetId] {
      auto self = weak.lock();
      if (self && self->serviceComplete_ && self->assetId_ == assetId) self->complete(nullptr);
    });
    return;
  }
  getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeaders(
      url, kRequestId, static_cast<long>(RequestType::GET), platform::Value::object(),
      platform::Value{{"Accept", "Application/json"}});
}

void UplynkMetadataModel::parseDataResponseRequestId(const net::ResponseObject& data,
                                                     const std::optional<platform::HttpUrlResponse>& response,
                                                     ServiceRequestId requestId) {
  if (requestId != kRequestId || !serviceComplete_) return;
  const platform::Value* reply = data.json();
  // Both the address the reply came from and the asset it names must be the asset asked for last.
  std::optional<std::string> requested = response ? assetIdOfAddress(response->url) : std::nullopt;
  std::optional<std::string> named;
  if (reply && reply->is_object()) {
    if (const platform::Value* asset = platform::find(*reply, "asset"); asset && asset->is_string())
      named = asset->get<std::string>();
  }
  // Returns without complete(), so the completion of the newer request keeps waiting for its own
  // reply.
  if (isStale(requested) || isStale(named)) {
    platform::Log::line("UplynkMetadataModel: dropped the reply of an earlier asset");
    return;
  }
  // Comes after the stale check: an unreadable body from an earlier asset's address must not end
  // the current request.
  if (!reply || !reply->is_object()) {
    complete(nullptr);
    return;
  }
  if (auto d = delegate()) d->onDataReadyResponseRequestId(data, response, requestId);
  else complete(UplynkAssetInfo::initWithReply(*reply));
}

void UplynkMetadataModel::onDataReadyResponseRequestId(const net::ResponseObject& data,
                                                       const std::optional<platform::HttpUrlResponse>&,
                                                       ServiceRequestId) {
  const platform::Value* reply = data.json();
  complete(reply ? UplynkAssetInfo::initWithReply(*reply) : nullptr);
}

void UplynkMetadataModel::onRequestFailWithRequestId(const platform::Error& error, ServiceRequestId requestId) {
  std::optional<std::string> requested;
  if (const platform::Value* failing = platform::find(error.userInfo, net::kErrorFailingUrlStringKey);
      failing && failing->is_string()) {
    requested = assetIdOfAddress(failing->get<std::string>());
  } else if (error.response) {
    requested = assetIdOfAddress(error.response->url);
  }
  // Reported before the stale check, so the failure of a superseded request is reported too, under
  // its own id where the address gives one.
  ErrorManager::sendErrorWithCodeEventNameAdditionalContextInfo(error.code, "Uplink",
                                                                "assetId=" + requested.value_or(assetId_));
  if (requestId != kRequestId || isStale(requested)) return;
  complete(nullptr);
}
