/*
 * Builds the requests for channels, providers, video records and stream entitlements, and turns
 * each reply into a delegate call. The request id ties the two halves together: it goes out with
 * the request and picks the branch in handOver when the reply enters through
 * parseDataResponseRequestId. The entitlement requests first turn the connection and quality
 * setting into a bitrate, then collect provider data from the shared managers and pass
 * postEntitlement's HTTPS check. The model keeps no request state of its own here, so provider,
 * token and quality are read afresh for each request.
 */
#include "playback/VideoChannelDataModel.h"

#include "platform/clients/AuthClient.h"

#include "config/Notifications.h"
#include "config/ServiceCallDM.h"
#include "config/ServiceCallManager.h"
#include "config/ValueReading.h"
#include "config/VideoModel.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/Reachability.h"
#include "playback/ReplyReading.h"
#include "playback/VideoManager.h"
#include "shell/ErrorViewModel.h"

#include <exception>
#include <stdexcept>

namespace {
const platform::Value kAcceptJson{{"Accept", "Application/json"}};

// Empty while no distributor object is set; callers then leave "mvpd" out instead of sending it
// blank.
std::string providerId() {
  const platform::Value& d = VideoManager::instance()->currentDistributor();
  return d.is_object() ? ReplyReading::text(d, "@id") : std::string();
}
}  // namespace

// The channel request passes null headers, while the provider request asks for JSON. An id other
// than these two falls through without a request or a callback.
void VideoChannelDataModel::makeRequesFor(ServiceRequestId requestId) {
  auto manager = ServiceCallManager::instance();
  if (requestId == RequestId::kChannels) {
    getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeaders(manager->getChannelServiceURL(), requestId, 0,
                                                                      platform::Value::object(), nullptr);
  } else if (requestId == RequestId::kDistributors) {
    getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeaders(manager->getDistributorURL(), requestId, 0,
                                                                      platform::Value::object(), kAcceptJson);
  }
}

void VideoChannelDataModel::makeChannelsRequest() { makeRequesFor(RequestId::kChannels); }

bool VideoChannelDataModel::connectedByWifi() { return net::Reachability::sharedManager()->isReachableViaWiFi(); }

// Whatever is not Wi-Fi takes the cellular setting, so having no connection at all also counts as
// cellular here.
long VideoChannelDataModel::getQualityType() {
  auto video = VideoManager::instance();
  return connectedByWifi() ? video->getVideoQualityWifi() : video->getVideoQualityCell();
}

// An empty result has two meanings, and only the flag tells them apart: QualityNone sets it and
// nothing may be streamed, while an unlisted quality leaves it false and the request goes out
// without a bitrate. QualityMedium, for example, gives "5" with the flag false.
std::optional<std::string> VideoChannelDataModel::preferredBitrate(bool& refused) {
  // Reset first, so a true left over from an earlier call cannot block this one.
  refused = false;
  switch (getQualityType()) {
    case VideoManager::QualityLow: return "1";
    case VideoManager::QualityMedium: return "5";
    case VideoManager::QualityHigh: return "10";
    case VideoManager::QualityNone: refused = true; return std::nullopt;
    default: return std::nullopt;
  }
}

// Common last step of the live and on-demand requests. A missing address is checked as an empty
// string, and parameters without a token skip the check.
void VideoChannelDataModel::postEntitlement(const std::optional<std::string>& url, platform::Value parameters) {
  // The provider's token and resource are credentials: they go only over HTTPS, or to this machine.
  if (platform::find(parameters, "token") && !clients::mayCarryCredentials(url.value_or(""))) {
    platform::Log::line("VideoChannelDataModel: the entitlement address is refused: not HTTPS");
    // Reported under the entitlement id before this method returns, so callers must be ready for
    // the failure callback during their own call.
    onServiceResponseErrorWithRequestId(
        platform::Error::make(platform::kUrlErrorDomain, platform::kUrlErrorSecureConnectionFailed,
                              "The entitlement service must be reached over HTTPS."),
        RequestId::kEntitlement);
    return;
  }
  getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeaders(url, RequestId::kEntitlement, 1, parameters,
                                                                    kAcceptJson);
}

// Live streams carry the sign-in fields whatever the channel; fields with no value are left out,
// not sent empty.
void VideoChannelDataModel::makeAuthEntitlementRequestForLive() {
  bool refused = false;
  auto bitrate = preferredBitrate(refused);
  if (refused) {
    // The delegate call replaces the request: nothing is sent and no failure callback follows.
    if (auto d = channelDelegate()) d->videoChannelDataModelDidTryStreamOverCellular(*this);
    return;
  }
  auto manager = ServiceCallManager::instance();
  auto video = VideoManager::instance();
  platform::Value p = platform::Value::object();
  p["brand"] = ServiceCallDM::getNetworkCode().value_or("");
  p["device"] = ServiceCallDM::getPlatformCode();
  if (bitrate) p["prefBitrate"] = *bitrate;
  p["auth_flag"] = "1";
  p["video_type"] = "lv";
  if (manager->AUTH_REQUESTOR_ID() && !manager->AUTH_REQUESTOR_ID()->empty())
    p["adobe_requestor_id"] = *manager->AUTH_REQUESTOR_ID();
  if (auto mvpd = providerId(); !mvpd.empty()) p["mvpd"] = mvpd;
  if (!video->adobeResource().empty()) p["adobe_resource_id"] = video->adobeResource();
  p["token_type"] = "ap";
  if (!video->adobeAuthToken().empty()) p["token"] = video->adobeAuthToken();
  postEntitlement(manager->getEntitlementAuthURL(), std::move(p));
}

// The record may be null: "video_id" is then empty and the sign-in fields are left out.
void VideoChannelDataModel::makeAuthEntitlementRequestForVODIsAirplay(
    const std::shared_ptr<VideoOnDemandDataModel>& record, bool isAirplay) {
  bool refused = false;
  auto bitrate = preferredBitrate(refused);
  if (refused) {
    if (auto d = channelDelegate()) d->videoChannelDataModelDidTryStreamOverCellular(*this);
    return;
  }
  auto manager = ServiceCallManager::instance();
  auto video = VideoManager::instance();
  std::shared_ptr<VideoModel> model = record ? record->videoModel() : nullptr;
  platform::Value p = platform::Value::object();
  if (bitrate) p["prefBitrate"] = *bitrate;
  p["brand"] = ServiceCallDM::getNetworkCode().value_or("");
  p["device"] = ServiceCallDM::getPlatformCode();
  p["video_id"] = model ? model->videoId() : std::string();
  p["video_type"] = "lf";
  // Compared as text, so only exactly "1" marks a locked video. With "0", for example, no token is
  // added and postEntitlement sends the request without testing the address.
  if (model && model->accessLevel() == "1") {
    p["auth_flag"] = "1";
    if (auto mvpd = providerId(); !mvpd.empty()) p["mvpd"] = mvpd;
    if (manager->AUTH_REQUESTOR_ID() && !manager->AUTH_REQUESTOR_ID()->empty())
      p["adobe_requestor_id"] = *manager->AUTH_REQUESTOR_ID();
    if (!video->adobeResource().empty()) p["adobe_resource_id"] = video->adobeResource();
    p["token_type"] = "ap";
    if (!video->adobeAuthToken().empty()) p["token"] = video->adobeAuthToken();
  }
  // Both addresses share one request id, so handOver tells the replies apart by their content, not
  // by this flag.
  postEntitlement(isAirplay ? manager->getEntitlementPlayManifest() : manager->getEntitlementAuthURL(),
                  std::move(p));
}

// Same address as the deep link request, but under kVideo the reply is unpacked and only its first
// record reaches the delegate.
void VideoChannelDataModel::makeVideoRequest(const std::string& videoId) {
  getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeaders(
      ServiceCallManager::instance()->getVideoServiceURLWithTypeWithStartWithLimit(videoId, "-1", "0", "100"),
      RequestId::kVideo, 0, platform::Value::object(), kAcceptJson);
}

// The separate id makes handOver pass the whole reply to the base delegate, without the count
// check or the unpacking done for kVideo.
void VideoChannelDataModel::requestVideosForDeepLink(const std::string& videoId) {
  getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeaders(
      ServiceCallManager::instance()->getVideoServiceURLWithTypeWithStartWithLimit(videoId, "-1", "0", "100"),
      RequestId::kDeepLinkVideo, 0, platform::Value::object(), kAcceptJson);
}

void VideoChannelDataModel::parseDataResponseRequestId(const net::ResponseObject& data,
                                                       const std::optional<platform::HttpUrlResponse>& response,
                                                       ServiceRequestId requestId) {
  // Keeps the model alive while a delegate call drops the last other reference to it.
  auto self = shared_from_this();
  // The try also spans the delegate calls made inside handOver, so a standard exception thrown by
  // a delegate ends in the same failure path.
  try {
    handOver(data, response, requestId);
  } catch (const std::exception&) {
    platform::NotificationCenter::defaultCenter()->post(kServiceParsingError);
    // The request was answered with something unreadable: that is its failure, and the caller hears it.
    platform::Error error = platform::Error::make(kParserErrorDomain, kParseErrorCode, "The reply could not be read.");
    // Keeps the HTTP response with the error, so the failure handler can still inspect it.
    error.response = response;
    onRequestFailWithRequestId(error, requestId);
  }
}

void VideoChannelDataModel::handOver(const net::ResponseObject& data,
                                     const std::optional<platform::HttpUrlResponse>& response,
                                     ServiceRequestId requestId) {
  const platform::Value* reply = data.json();
  if (!reply || !reply->is_object()) throw std::invalid_argument("reply is not a JSON object");
  // Both pointers come from the one delegate. This one is null when that delegate lacks the
  // channel interface, while base can still be set, hence the separate checks below.
  auto d = channelDelegate();
  auto base = delegate();
  switch (requestId) {
    case RequestId::kChannels:
      // A delegate that answers false, or lacks the channel interface, gets the untouched reply
      // through the base callback instead.
      if (!d || !d->videoChannelDataModelDidReturnWithChannel(*this, *reply)) {
        if (base) base->onDataReadyResponseRequestId(data, response, requestId);
      }
      return;
    case RequestId::kDistributors: {
      // A reply without this path still reaches the delegate, as a null JSON value, so the caller
      // gets an answer.
      const platform::Value* list = ValueReading::path(*reply, "distributors.distributor");
      net::ResponseObject providers = net::ResponseObject::json(list ? *list : platform::Value());
      if (base) base->onDataReadyResponseRequestId(providers, response, requestId);
      return;
    }
    case RequestId::kEntitlement:
      // The member present decides the kind of reply. Without "entitlement" it is treated as a
      // play manifest, built from a null value if "playmanifest" is missing too.
      if (const platform::Value* entitlement = ReplyReading::member(*reply, "entitlement")) {
        handleEntitlement(EntitlementModel::initWithDictionary(*entitlement));
      } else {
        const platform::Value* manifest = ReplyReading::member(*reply, "playmanifest");
        auto model = PlayManifestModel::initWithDictionary(manifest ? *manifest : platform::Value());
        if (d) d->videoChannelDataModelDidReturnWithPlayManifest(*this, model);
      }
      return;
    case RequestId::kVideo: {
      // A count of 0 is a readable answer meaning no video, so it takes the message path and not
      // the parsing failure.
      if (ValueReading::integerValue(ReplyReading::member(*reply, "count")) <= 0) {
        // If no delegate takes the message, it is raised application-wide, so it does not go
        // unheard.
        if (!d || !d->videoChannelDataModelDidReturnWithErrorMessage(*this, kVideoUnavailableMessage)) {
          ServiceCallManager::instance()->criticalFailureWithErrorMessage(kVideoUnavailableMessage);
        }
        return;
      }
      const platform::Value* videos = ReplyReading::member(*reply, "video");
      // The records may come as a list or as one bare object. A list of two gives its first entry,
      // a bare object gives itself, and an empty list gives null, which the next check turns into
      // a parsing failure.
      const platform::Value* first = videos && videos->is_array() ? (videos->empty() ? nullptr : &(*videos)[0]) : videos;
      if (!first || !first->is_object()) throw std::invalid_argument("video reply without a video record");
      // The record is passed by reference into the reply, so a delegate that needs it after the
      // call must copy it.
      if (d) d->videoChannelDataModelDidReturnVideoData(*this, *first);
      return;
    }
    // Deep link replies come this way, as does any id not handled above.
    default:
      if (base) base->onDataReadyResponseRequestId(data, response, requestId);
      return;
  }
}

// An entitlement carrying an error is still a readable reply: it goes to the error callback and
// not through the request failure path.
void VideoChannelDataModel::handleEntitlement(const std::shared_ptr<EntitlementModel>& entitlement) {
  auto d = channelDelegate();
  if (entitlement->error()) {
    long code = entitlement->error()->code;
    // The message comes from the entry for this code, not from the reply; the code itself is
    // passed on as decimal text, so 12 becomes "12".
    ErrorViewModel entry = ErrorViewModel::initWithCode(code);
    if (d) d->videoChannelDataModelDidReturnWithEntitlementErrorCodeAndMessage(*this, std::to_string(code), entry.message);
    return;
  }
  if (d) d->videoChannelDataModelDidReturnWithEntitlement(*this, entitlement);
}
