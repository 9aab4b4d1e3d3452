/*
 * Loads what casting a video needs, namely its record, the show's pictures and the play manifest,
 * and tells the delegate as each arrives. A manifest that needs authorisation first runs a chain
 * of notifications: geolocation, then the provider's token, then the manifest request, with its
 * kind and video id parked in members meanwhile. Each step drops the observers of the one before,
 * so a late notification cannot run a step twice. Failures end in failChain, except those of the
 * show list, which count as a list without pictures.
 */
#include "cast/core/ChromecastDataModel.h"

#include "cast/ui/ChromecastManager.h"
#include "config/GeoLocationManager.h"
#include "config/Notifications.h"
#include "config/ServiceCallDM.h"
#include "config/ServiceCallManager.h"
#include "config/ValueReading.h"
#include "config/VideoDataModel.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "playback/VideoManager.h"
#include "shell/ErrorManager.h"
#include "shell/UniversalAlert.h"
#include "signin/AdobePassController.h"
#include "signin/SignInNotifications.h"

#include <arpa/inet.h>

namespace {
constexpr long kGeolocationNotAuthorizedCode = -4031;
platform::Value acceptJson() { return {{"Accept", "application/json"}}; }
}  // namespace

std::shared_ptr<ChromecastDataModel> ChromecastDataModel::init() {
  auto m = std::make_shared<ChromecastDataModel>();
  // The model is its own delegate for the base class, so the replies to its requests arrive at the
  // handlers below. This needs a shared_ptr to the finished object and so cannot be done in the
  // constructor.
  m->setDelegate(std::static_pointer_cast<BaseDataModelDelegate>(m));
  return m;
}

ChromecastDataModel::~ChromecastDataModel() { stopObserving(); }

// A token of 0 means not registered, which makes repeated calls harmless. The callbacks hold weak
// pointers, but their registrations would stay in the center without this.
void ChromecastDataModel::stopObserving() {
  auto center = platform::NotificationCenter::defaultCenter();
  for (auto* t : {&geoToken_, &geoFailedToken_, &tokenToken_, &tokenFailedToken_}) {
    if (*t) center->removeObserver(*t);
    *t = 0;
  }
}

// Gives the address back unchanged if it is a plain IPv4 or IPv6 literal, and nullopt otherwise.
// The result goes into a request header, so no other text may pass.
std::optional<std::string> ChromecastDataModel::forwardedForValue(const std::optional<std::string>& address) {
  if (!address || address->empty() || address->size() > INET6_ADDRSTRLEN) return std::nullopt;
  // Sized for the 16 bytes of an IPv6 address, which also holds the 4 of IPv4. The parsed bytes
  // are not used; the calls serve as a test.
  unsigned char buf[sizeof(struct in6_addr)];
  // inet_pton takes only the bare literal: names, ports, blanks and line breaks all fail it.
  if (inet_pton(AF_INET, address->c_str(), buf) == 1 || inet_pton(AF_INET6, address->c_str(), buf) == 1) return address;
  return std::nullopt;
}

void ChromecastDataModel::getVideoRequestWithVideoType(const std::string& videoId, const std::string& videoType) {
  auto url = ServiceCallManager::instance()->getVideoServiceURLWithTypeWithStartWithLimit(videoId, videoType, "0", "100");
  getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeaders(url, kVideoRequest, 0, nullptr, acceptJson());
}

void ChromecastDataModel::getShowlistRequest(const std::optional<std::string>& showId) {
  auto url = ServiceCallManager::instance()->getShowlistURL(showId.value_or(""));
  getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeaders(url, kShowlistRequest, 0, nullptr, acceptJson());
}

// An authorised manifest asked for too early is parked in reqId_ and vidId_. onAdobePassAuthorized
// calls this method again with them, and the flag then lets the request through. A second early
// call overwrites the parked one.
void ChromecastDataModel::getPlayManifestWithVideoId(unsigned long kind, const std::optional<std::string>& videoId) {
  if (kind == kPlayManifestAuthorized && !isAdobePassAuthMade_) {
    reqId_ = kind;
    vidId_ = videoId;
    makeGeoRequest();
    return;
  }
  sendPlayManifest(kind, videoId);
}

void ChromecastDataModel::makeGeoRequest() {
  // A second call replaces the observers of the first instead of adding to them.
  stopObserving();
  auto center = platform::NotificationCenter::defaultCenter();
  std::weak_ptr<ChromecastDataModel> weak = std::static_pointer_cast<ChromecastDataModel>(shared_from_this());
  geoToken_ = center->addObserverForName(kGeolocationDataReady, nullptr, [weak](const platform::Notification&) {
    if (auto self = weak.lock()) self->onGeoReady();
  });
  // A geolocation request that fails sends no reply: the chain ends instead of waiting for one. The failed
  // geolocation request shows its own alert: the chain only ends.
  geoFailedToken_ = center->addObserverForName(kGeolocationRequestFailed, nullptr, [weak](const platform::Notification&) {
    if (auto self = weak.lock())
      self->failChain(platform::Error::make("ChromecastData", kGeolocationNotAuthorizedCode, "The geolocation request failed."),
                      nullptr);
  });
  // Both observers are in place before the request starts, so an answer posted from within the
  // call is not missed.
  GeoLocationManager::instance()->makeGeoRequest();
}

void ChromecastDataModel::onGeoReady() {
  // The geolocation notification can be posted again for another request; without this a second
  // posting would start the token step twice.
  stopObserving();
  if (!GeoLocationManager::instance()->geoLocationAuthorized()) {
    // Refused here: nothing may send the manifest later, and the viewer is told, as for a tile tap.
    const std::string context = "videoId=" + vidId_.value_or("");
    failChain(platform::Error::make("ChromecastData", kGeolocationNotAuthorizedCode, "The geolocation was refused."),
              [context] {
                ErrorManager::showErrorWithCodeEventNameAdditionalContextInfoButtonAction(
                    kGeolocationNotAuthorizedCode, "ChromecastData", context, nullptr);
              });
    return;
  }
  std::weak_ptr<ChromecastDataModel> weak = std::static_pointer_cast<ChromecastDataModel>(shared_from_this());
  auto center = platform::NotificationCenter::defaultCenter();
  tokenToken_ = center->addObserverForName(kAdobePassTokenComplete, nullptr, [weak](const platform::Notification&) {
    if (auto self = weak.lock()) self->onAdobePassAuthorized();
  });
  // A refused authorisation is told by the playback facade (its alert): the chain only ends.
  tokenFailedToken_ = center->addObserverForName(kAdobePassTokenFailed, nullptr, [weak](const platform::Notification&) {
    if (auto self = weak.lock())
      self->failChain(platform::Error::make("ChromecastData", 6000, "The authorisation was refused."), nullptr);
  });
  auto video = VideoManager::instance();
  video->setIsMakingVideoServiceCall(!video->isLiveVideo());
  // As with the geolocation, the check starts after its observers are registered, in case it
  // answers at once.
  video->adobePassController()->checkAuthorization();
}

void ChromecastDataModel::onAdobePassAuthorized() {
  stopObserving();
  // Must be set before the call below, which would otherwise start the chain again from the
  // geolocation.
  isAdobePassAuthMade_ = true;
  getPlayManifestWithVideoId(reqId_, vidId_);
}

// Builds the request from the playback state at the moment of sending. Live video decides the type
// before the tile does, and a missing tile falls back to "lf". Example: an authorised request for
// "abc" with tile type 1 has video_type "sf", auth_flag "1" and video_id "abc"; if the video is
// live, it has "lv" and no video_id.
platform::Value ChromecastDataModel::playManifestParameters(unsigned long kind, const std::optional<std::string>& videoId) const {
  auto video = VideoManager::instance();
  std::string type = "lf";
  if (video->isLiveVideo()) {
    type = "lv";
  } else if (tileDataModel_ && tileDataModel_->videoData()) {
    switch (tileDataModel_->videoData()->videoType()) {
      case 1: type = "sf"; break;
      case 2: type = "mp"; break;
      case 3: type = "es"; break;
      default: type = "lf"; break;
    }
  }
  platform::Value p{{"brand", ServiceCallDM::getNetworkCode().value_or("")},
                    {"device", "013"},
                    {"video_type", type},
                    {"cdn", "ec"},
                    {"prefBitrate", "8"}};
  if (kind == kPlayManifestAuthorized) {
    // A distributor without a text id gives an empty mvpd, so the parameter is still present.
    auto* mvpd = platform::find(video->currentDistributor(), "@id");
    p["auth_flag"] = "1";
    p["mvpd"] = mvpd && mvpd->is_string() ? mvpd->get<std::string>() : std::string();
    p["adobe_requestor_id"] = ServiceCallManager::instance()->AUTH_REQUESTOR_ID().value_or("");
    p["adobe_resource_id"] = video->adobeResource();
    p["token_type"] = "ap";
    p["token"] = video->adobeAuthToken();
    if (videoId && !video->isLiveVideo()) p["video_id"] = *videoId;
  } else if (videoId) {
    p["video_id"] = *videoId;
  }
  return p;
}

void ChromecastDataModel::sendPlayManifest(unsigned long kind, const std::optional<std::string>& videoId) {
  platform::Value headers = acceptJson();
  // The header names the receiver's address, not this device's. Until the receiver has reported a
  // usable one, the request goes out without the header.
  if (auto ip = forwardedForValue(ChromecastManager::sharedInstance()->currentDeviceIP())) headers["X-Forwarded-For"] = *ip;
  // Both kinds are sent under kPlayManifestRequest, so the reply does not tell which was asked
  // for; the kind shows in the parameters alone.
  getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeaders(ServiceCallManager::instance()->getEntitlementPlayManifest(),
                                                                    kPlayManifestRequest, 1,
                                                                    playManifestParameters(kind, videoId), headers);
}

// Ends the chain once. The observers go first, so a late notification cannot send the manifest
// after the failure was told. The delegate receives tell and chooses when to run it; without a
// delegate it runs at once. A null tell means that the alert is shown elsewhere. self keeps the
// model alive if the delegate releases it.
void ChromecastDataModel::failChain(const platform::Error& error, std::function<void()> tell) {
  auto self = shared_from_this();
  stopObserving();
  if (auto d = chromecastDataModelDelegate_.lock())
    d->onChromecastDataFailed(error, std::move(tell));
  else if (tell)
    tell();
}

void ChromecastDataModel::showlistUnreadable() {
  // A show list that cannot be read goes the way of a failed one: the receiver only goes without pictures.
  castingThumb_ = nullptr;
  castingImage_ = nullptr;
  if (auto d = chromecastDataModelDelegate_.lock()) d->onShowlistReady();
}

void ChromecastDataModel::onDataReadyResponseRequestId(const net::ResponseObject& data,
                                                       const std::optional<platform::HttpUrlResponse>&, ServiceRequestId requestId) {
  auto self = shared_from_this();
  auto d = chromecastDataModelDelegate_.lock();
  const platform::Value* reply = data.json();
  if (requestId == kShowlistRequest) {
    // Checked ahead of the try block, because the catch below ends the chain, and missing pictures
    // must not stop the cast. The later show list branch relies on this check when it takes the
    // first show without testing again.
    const platform::Value* shows = reply ? platform::find(*reply, "show") : nullptr;
    if (!shows || !shows->is_array() || shows->empty() || !(*shows)[0].is_object()) {
      platform::Log::line("ChromecastDataModel: the show list cannot be read; the video is cast without its pictures");
      showlistUnreadable();
      return;
    }
  }
  try {
    if (!reply) throw std::invalid_argument("reply is not JSON");
    if (requestId == kPlayManifestRequest || requestId == kPlayManifestAuthorized) {
      const platform::Value* errors = platform::findPath(*reply, "playmanifest.entitlement.errors");
      // An empty errors entry means that the manifest was granted, and the whole reply goes to the
      // delegate.
      if (chromecastIsEmpty(errors)) {
        if (d) d->onPlayManifestReady(*reply);
        return;
      }
      const platform::Value* list = platform::find(*errors, "error");
      // The error may be a list or a single object: [{...}, {...}] gives its first element and
      // {...} gives itself. An empty list or a missing entry gives null, which the next line sends
      // to the catch as unreadable.
      const platform::Value* first = list && list->is_array() ? (list->empty() ? nullptr : &(*list)[0]) : list;
      if (!first || !first->is_object()) throw std::invalid_argument("errors without an error");
      auto* msg = platform::find(*first, "message");
      const std::string message = msg && msg->is_string() ? msg->get<std::string>() : std::string();
      const long code = ValueReading::integerValue(platform::find(*first, "@code"));
      ErrorManager::sendErrorWithCodeEventNameAdditionalContextInfo(
          code, "ChromecastEntitlement", "videoId=" + vidId_.value_or("") + "|chromecastSDKErrorMessage=" + message);
      // A refusal is a readable reply, so it is handled here and not thrown: the viewer gets the
      // message from the reply. The alert holds its own copy of that message, because it may run
      // after the reply is gone.
      failChain(platform::Error::make("ChromecastData", code, message), [message] {
        UniversalAlert::showAlertWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
            std::string("Error"), message, std::string("OK"), std::nullopt, {}, nullptr);
      });
    } else if (requestId == kVideoRequest) {
      if (d) d->onVideoReady(*reply);
    } else if (requestId == kShowlistRequest) {
      const platform::Value* shows = platform::find(*reply, "show");
      const platform::Value* images = platform::findPath((*shows)[0], "images.image");
      if (images && images->is_array()) {
        for (const auto& image : *images) {
          auto* type = image.is_object() ? platform::find(image, "type") : nullptr;
          // An image without a text type is passed over. If a type occurs twice, the later image
          // wins.
          if (!type || !type->is_string()) continue;
          if (*type == "casting-thumb") castingThumb_ = image;
          if (*type == "casting-image") castingImage_ = image;
        }
      }
      if (d) d->onShowlistReady();
    }
  } catch (const std::exception&) {
    platform::NotificationCenter::defaultCenter()->post(kServiceParsingError);
    // An unreadable video record or play manifest ends the chain as a failed request does.
    failChain(platform::Error::make("ChromecastData", platform::kUrlErrorBadServerResponse, "The reply cannot be read."),
              [vid = vidId_] {
                ErrorManager::showErrorWithCodeEventNameAdditionalContextInfoButtonAction(
                    404, "ChromecastData", vid ? std::optional<std::string>("videoId=" + *vid) : std::nullopt, nullptr);
              });
  }
}

void ChromecastDataModel::onRequestFailedWithRequestId(const platform::Error& error, ServiceRequestId requestId) {
  auto self = shared_from_this();
  const auto context = vidId_ ? std::optional<std::string>("videoId=" + *vidId_) : std::nullopt;
  // The alert of this failure is decided on a later turn of the loop: it is left out here, and the next
  // request's failures alert again after it. The show list only gives the receiver its pictures: without them
  // the video is cast all the same, and the viewer is not alerted for a picture. Any other request ends the
  // chain, and its alert is shown when the delegate's screen is ready for it.
  setIgnoreErrorAlert(true);
  std::weak_ptr<ChromecastDataModel> weak = std::static_pointer_cast<ChromecastDataModel>(shared_from_this());
  platform::RunLoop::main().post([weak] {
    if (auto self = weak.lock()) self->setIgnoreErrorAlert(false);
  });
  if (requestId == kShowlistRequest) {
    ErrorManager::sendErrorWithCodeEventNameAdditionalContextInfo(error.code, "ChromecastData", context);
    showlistUnreadable();
    return;
  }
  // A bad server response is shown as 404, the code also used for an unreadable reply; other codes
  // are shown as they are. The delegate still receives the original error.
  const long code = error.code == platform::kUrlErrorBadServerResponse ? 404 : error.code;
  failChain(error, [code, context] {
    ErrorManager::showErrorWithCodeEventNameAdditionalContextInfoButtonAction(code, "ChromecastData", context, nullptr);
  });
}
