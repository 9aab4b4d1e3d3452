/*
 * Carries one on-demand video from a location check to a stream address, with each reply handler
 * starting the next request. The record reply is the fork: it fills the state the later steps read
 * and then either waits for a sign-in token or asks for the entitlement at once. The entitlement
 * reply and the play-manifest reply both end in the same delivery routine, and they differ in
 * where the ad breaks come from. Failures leave through the delegate, except a failed ads request,
 * which becomes an ad manager without breaks. Promos stand outside the chain and are requested
 * separately.
 */
#include "playback/VODPlayerRequestWrapper.h"

#include "config/ServiceCallManager.h"
#include "config/ValueReading.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "playback/ReplyReading.h"
#include "playback/VideoManager.h"
#include "shell/UniversalAlert.h"
#include "signin/AdobePassController.h"

// Only stores the tile and the delegate; no request goes out until makeGeoRequest is called. The
// object has to be created through a shared_ptr, as here, because the model accessors and the
// reply handlers call shared_from_this.
std::shared_ptr<VODPlayerRequestWrapper> VODPlayerRequestWrapper::initWithTileDataModelDelegate(
    std::shared_ptr<TileDataModel> tile, std::weak_ptr<VODPlayerRequestWrapperDelegate> delegate) {
  auto w = std::make_shared<VODPlayerRequestWrapper>();
  w->tileDataModel_ = std::move(tile);
  w->delegate_ = std::move(delegate);
  return w;
}

// The observers are registered under this object's raw address, so they have to be removed before
// that address becomes invalid.
VODPlayerRequestWrapper::~VODPlayerRequestWrapper() { platform::NotificationCenter::defaultCenter()->removeObserver(this); }

std::shared_ptr<AdobePassController> VODPlayerRequestWrapper::adobePassController() const {
  return VideoManager::instance()->adobePassController();
}

// The request models hold the wrapper weakly, as their delegate.
std::shared_ptr<GeoLocationDataModel> VODPlayerRequestWrapper::geoLocationDataModel() {
  // Created on first use and then kept, so settings made on the model before the chain starts
  // apply to the request sent later. The cast picks the one delegate interface this model reports
  // to out of the four the wrapper implements.
  if (!geoLocationDataModel_) {
    geoLocationDataModel_ = GeoLocationDataModel::init();
    geoLocationDataModel_->setDelegate(std::static_pointer_cast<GeoLocationDataModelDelegate>(shared_from_this()));
  }
  return geoLocationDataModel_;
}

std::shared_ptr<VideoChannelDataModel> VODPlayerRequestWrapper::videoChannelDataModel() {
  if (!videoChannelDataModel_) {
    videoChannelDataModel_ = VideoChannelDataModel::init();
    videoChannelDataModel_->setDelegate(std::static_pointer_cast<VideoChannelDataModelDelegate>(shared_from_this()));
  }
  return videoChannelDataModel_;
}

std::shared_ptr<AdDataModel> VODPlayerRequestWrapper::adDataModel() {
  if (!adDataModel_) {
    adDataModel_ = AdDataModel::init();
    adDataModel_->setDelegate(std::static_pointer_cast<AdDataModelDelegate>(shared_from_this()));
  }
  return adDataModel_;
}

std::shared_ptr<PromoDataModel> VODPlayerRequestWrapper::promoDataModel() {
  if (!promoDataModel_) {
    promoDataModel_ = std::make_shared<PromoDataModel>();
    promoDataModel_->setDelegate(std::static_pointer_cast<PromoDataModelDelegate>(shared_from_this()));
  }
  return promoDataModel_;
}

// The delegate is held weakly, so an error that arrives after its owner has gone is dropped
// silently.
void VODPlayerRequestWrapper::returnError(const platform::Error& error) {
  if (auto d = delegate()) d->requestWrapperDidReturnWithErrors(*this, error);
}

// 1. Geolocation.

void VODPlayerRequestWrapper::makeGeoRequest() { geoLocationDataModel()->makeGeoRequest(); }

// A refusal is an answer rather than a failure, so it has its own callback and carries no error
// object. The video request starts only from the authorised branch.
bool VODPlayerRequestWrapper::geoLocationDataModelDataReadyWithAuthorization(GeoLocationDataModel&, bool authorized) {
  if (authorized) {
    makeVideoRequest();
  } else if (auto d = delegate()) {
    d->requestWrapperDidReturnWithGeoError(*this);
  }
  return true;
}

void VODPlayerRequestWrapper::geoLocationDataModelDidReturnWithError(GeoLocationDataModel&,
                                                                     const platform::Error& error) {
  returnError(error);
}

// 2 and 3. The video record.

void VODPlayerRequestWrapper::makeVideoRequest() {
  // A missing tile or missing video data gives an empty id, and the request is still made; the
  // outcome then comes back as a reply like any other.
  std::string id = tileDataModel_ && tileDataModel_->videoData() ? tileDataModel_->videoData()->videoId() : "";
  videoChannelDataModel()->makeVideoRequest(id);
}

void VODPlayerRequestWrapper::videoChannelDataModelDidReturnVideoData(VideoChannelDataModel&,
                                                                      const platform::Value& video) {
  // Holds the wrapper alive until the method ends. A delegate callback below may release the
  // owner's last reference, and members are still read after it.
  auto self = shared_from_this();
  videoOnDemandModel_ = VideoOnDemandDataModel::initWithDictionary(video);
  const auto& record = videoOnDemandModel_->videoModel();
  // The tile takes over the record's id, with a video data object created if it had none. The
  // entitlement and ads steps later read the id from the tile, so this has to come before them.
  if (tileDataModel_) {
    if (!tileDataModel_->videoData()) tileDataModel_->setVideoData(std::make_shared<VideoDataModel>());
    tileDataModel_->videoData()->setVideoId(record->videoId());
  }
  // Must be set before the videoRequiresAuth test below, which compares this number with 1.
  accessLevel_ = ValueReading::integerText(record->accessLevel());
  if (auto d = delegate()) d->requestWrapperDidReturnWithCCAvailability(*this, record->closedCaptionsEnabled());
  VideoManager::instance()->setVideoOnDemandModel(videoOnDemandModel_);
  // The video about to play decides the language of what plays with it (the ad counter, analytics).
  VideoManager::instance()->setIsSpanishVideo(record->isSpanishLanguage());
  // A signed-in user goes through authorisation even for a free video. Only a free video with
  // nobody signed in takes the direct road, where the empty id makes makeEntitlementRequest fall
  // back on the record's own id.
  if (videoRequiresAuth() || ServiceCallManager::instance()->isUserAuthenticated()) {
    // Subscribes before the check starts, so a token that is announced at once is not missed.
    observeAuthorization();
    adobePassController()->checkAuthorizationForVOD(videoOnDemandModel_);
  } else {
    makeEntitlementRequest("");
  }
}

// 4. Authorisation.

void VODPlayerRequestWrapper::observeAuthorization() {
  auto center = platform::NotificationCenter::defaultCenter();
  std::weak_ptr<VODPlayerRequestWrapper> weak = weak_from_this();
  // The blocks capture a weak pointer, so a registration does not keep the wrapper alive after its
  // owner drops it.
  center->addObserver(this, kAdobePassTokenComplete, nullptr, [weak](const platform::Notification& n) {
    if (auto self = weak.lock()) self->onAdobePassAuthorized(n);
  });
  center->addObserver(this, kAdobePassCloseVideoPlayer, nullptr, [weak](const platform::Notification& n) {
    if (auto self = weak.lock()) self->onAdobePassFailed(n);
  });
}

void VODPlayerRequestWrapper::onAdobePassAuthorized(const platform::Notification&) {
  // Unsubscribes first, so that one authorisation leads to one entitlement request even if another
  // token is announced later.
  platform::NotificationCenter::defaultCenter()->removeObserver(this, kAdobePassTokenComplete);
  makeEntitlementRequest(tileDataModel_ && tileDataModel_->videoData() ? tileDataModel_->videoData()->videoId() : "");
}

void VODPlayerRequestWrapper::onAdobePassFailed(const platform::Notification&) {
  // The screen closes on the dismissal notification; the chain only stops waiting for the token.
  platform::NotificationCenter::defaultCenter()->removeObserver(this, kAdobePassTokenComplete);
}

// 5 to 8. Entitlement and delivery.

void VODPlayerRequestWrapper::makeEntitlementRequest(const std::string& videoId) {
  // A given id wins and is also written back to the tile. With an empty one the record's id is
  // used, and if that is empty too, the playback facade keeps the id it already had.
  auto video = VideoManager::instance();
  if (!videoId.empty()) {
    video->setVideoId(videoId);
    if (tileDataModel_ && tileDataModel_->videoData()) tileDataModel_->videoData()->setVideoId(videoId);
  } else if (videoOnDemandModel_ && videoOnDemandModel_->videoModel() &&
             !videoOnDemandModel_->videoModel()->videoId().empty()) {
    video->setVideoId(videoOnDemandModel_->videoModel()->videoId());
  }
  // The query may be unset, and calling an empty std::function throws, so it is tested first.
  // Unset counts as no AirPlay.
  bool airPlay = isAirPlayTVOutput_ && isAirPlayTVOutput_();
  videoChannelDataModel()->makeAuthEntitlementRequestForVODIsAirplay(videoOnDemandModel_, airPlay);
}

void VODPlayerRequestWrapper::videoChannelDataModelDidReturnWithEntitlement(
    VideoChannelDataModel&, const std::shared_ptr<EntitlementModel>& entitlement) {
  auto self = shared_from_this();
  std::string base;
  if (videoOnDemandModel_ && videoOnDemandModel_->videoModel()) {
    base = ReplyReading::text(videoOnDemandModel_->videoModel()->videoAsset(), "value");
  }
  // Both suffixes are five characters long, and the search resumes after each replacement. With
  // the key "pbs=abc", an asset ending in "master.json" is delivered as "master.m3u8?pbs=abc".
  const std::string from = ".json", to = ".m3u8";
  for (size_t pos = base.find(from); pos != std::string::npos; pos = base.find(from, pos + to.size())) {
    base.replace(pos, from.size(), to);
  }
  // The ads request is sent before the stream is delivered, and its reply is handled separately in
  // onVideoAdsReady, so delivery does not wait for the ads.
  adDataModel()->makeRequestFor(tileDataModel_ && tileDataModel_->videoData() ? tileDataModel_->videoData()->videoId()
                                                                               : "");
  std::string key = entitlement && entitlement->uplynk() ? entitlement->uplynk()->sessionKey() : "";
  deliver(entitlement, base + "?" + key);
}

void VODPlayerRequestWrapper::videoChannelDataModelDidReturnWithPlayManifest(
    VideoChannelDataModel&, const std::shared_ptr<PlayManifestModel>& manifest) {
  auto self = shared_from_this();
  deliver(manifest->entitlement(), manifest->firstAssetUrl());
  // The breaks are stitched into the stream: no ads-service request on this road.
  if (auto d = delegate()) d->requestWrapperDidReturnWithAdList(*this, manifest->adBreaks());
}

void VODPlayerRequestWrapper::deliver(const std::shared_ptr<EntitlementModel>& entitlement, const std::string& url) {
  auto d = delegate();
  if (!d) return;
  d->requestWrapperDidReturnVideoModel(*this, videoOnDemandModel_ ? videoOnDemandModel_->videoModel() : nullptr);
  d->requestWrapperDidReturnVideoURL(*this, url);
  auto uplynk = entitlement ? entitlement->uplynk() : nullptr;
  if (uplynk && !uplynk->host().empty() && !uplynk->sid().empty()) {
    d->requestWrapperDidReturnWithPingURL(*this, uplynk->host() + "/session/ping/" + uplynk->sid() + ".json");
  }
}

// The error code is not passed on; the delegate sees just the text.
void VODPlayerRequestWrapper::videoChannelDataModelDidReturnWithEntitlementErrorCodeAndMessage(
    VideoChannelDataModel&, const std::string&, const std::string& message) {
  if (auto d = delegate()) d->requestWrapperDidReturnWithErrorMessage(*this, message);
}

bool VODPlayerRequestWrapper::videoChannelDataModelDidReturnWithErrorMessage(VideoChannelDataModel&,
                                                                             const std::string& message) {
  platform::Log::linef("Error message: %s", message.c_str());
  if (auto d = delegate()) d->requestWrapperDidReturnWithErrorMessage(*this, message);
  return true;
}

void VODPlayerRequestWrapper::videoChannelDataModelDidTryStreamOverCellular(VideoChannelDataModel&) {
  showCellularRefusal();
}

void VODPlayerRequestWrapper::showCellularRefusal() {
  auto bundle = platform::Bundle::mainBundle();
  std::string message = bundle->localizedStringForKeyValueTable("STREAMING_ON_WIFI_ONLY", "", "LocalizableErrors");
  // Built before the alert because two paths need it: the tap on the cancel button and the case
  // where no alert could be shown.
  platform::Error refusal = platform::Error::make(
      kVideoPlayerErrorDomain, kStreamingRefusedCode,
      bundle->localizedStringForKeyValueTable("Video is currently unavailable. Please try again later.", "", "Localizable"));
  std::weak_ptr<VODPlayerRequestWrapper> weak = weak_from_this();
  auto alert = UniversalAlert::showAlertWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
      "Streaming on Wi-fi only", message, "No, thanks.", "Go to settings", {}, [weak, refusal](long index) {
        auto self = weak.lock();
        auto d = self ? self->delegate() : nullptr;
        if (!d) return;
        // Index 1 is "Go to settings" and index 0 is "No, thanks."; any other index reports
        // nothing.
        if (index == 1) d->requestWrapperDidReturnWithChangeStreamingQualityOption(*self);
        else if (index == 0) d->requestWrapperDidReturnWithErrors(*self, refusal);
      });
  // With another alert up nothing is shown and no button will come: the refusal is still reported.
  if (!alert) returnError(refusal);
}

// 9. Ad breaks.

void VODPlayerRequestWrapper::onVideoAdsReady(const std::optional<platform::Value>& adBreaks) {
  // Each reply gets a new manager. Without a non-empty array it is handed over with no ads set, so
  // the delegate receives a manager in either case and need not treat missing ads as an error.
  auto manager = AdManager::init();
  if (adBreaks && adBreaks->is_array() && !adBreaks->empty()) manager->setAllAds(*adBreaks);
  if (auto d = delegate()) d->requestWrapperDidReturnAdManager(*this, manager);
}

// 10. End-card promos.

void VODPlayerRequestWrapper::makePromoRequest() { promoDataModel()->requestPromoForTileDataModel(tileDataModel_); }

// An empty list has its own callback, so the playlist callback can rely on at least one item.
void VODPlayerRequestWrapper::onEndCardTilesReady(const std::vector<std::shared_ptr<EndCardDataModel>>& items) {
  auto d = delegate();
  if (!d) return;
  if (items.empty()) d->requestWrapperDidReturnWithNoEndCard(*this);
  else d->requestWrapperDidReturnWithEndCardPlaylist(*this, items);
}

// Missing ads must not stop the video, so that failure is turned into a reply without breaks. A
// failure with any other request id is reported as an error.
void VODPlayerRequestWrapper::onRequestFailedWithRequestId(const platform::Error& error, ServiceRequestId requestId) {
  if (requestId == RequestId::kAds) {
    onVideoAdsReady(std::nullopt);
    return;
  }
  returnError(error);
}
