/*
 * Declares both sides of the chain: the wrapper that sends the requests and the delegate that
 * receives their outcomes. An owner creates the wrapper with the factory, may install the AirPlay
 * query, then calls makeGeoRequest; the later steps are driven by replies that come in through the
 * inherited model interfaces. The wrapper refers to its delegate weakly and the models refer to
 * the wrapper weakly, so the owner must keep the wrapper alive for as long as it wants results.
 */
#pragma once
// The chain of service requests that ends in a playable stream for one on-demand video: geolocation, the
// video record, the provider's authorisation when it is needed, the entitlement (or, on an AirPlay
// television, the play manifest), the ad breaks and, on request, the end-card promos. Every outcome goes to
// the delegate; the only interface of its own is the cellular-refusal alert.

#include "config/GeoLocationDataModel.h"
#include "config/PromoDataModel.h"
#include "config/TileDataModel.h"
#include "config/VideoModel.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/NotificationCenter.h"
#include "playback/AdDataModel.h"
#include "playback/AdManager.h"
#include "playback/VideoChannelDataModel.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class AdobePassController;
class VODPlayerRequestWrapper;

// Held weakly by the wrapper. The last two callbacks have empty bodies and may be left out; the
// others must be implemented.
class VODPlayerRequestWrapperDelegate {
 public:
  virtual ~VODPlayerRequestWrapperDelegate() = default;
  // The manager may hold no breaks, which is how a failed or empty ads reply arrives.
  virtual void requestWrapperDidReturnAdManager(VODPlayerRequestWrapper& w, const std::shared_ptr<AdManager>& m) = 0;
  virtual void requestWrapperDidReturnVideoURL(VODPlayerRequestWrapper& w, const std::string& url) = 0;
  // Comes just before the URL. The pointer is null when the wrapper has no record.
  virtual void requestWrapperDidReturnVideoModel(VODPlayerRequestWrapper& w, const std::shared_ptr<VideoModel>& m) = 0;
  virtual void requestWrapperDidReturnWithNoEndCard(VODPlayerRequestWrapper& w) = 0;
  // Carries an error object, as for a failed request or a declined cellular alert; the callback
  // below carries only a text to show.
  virtual void requestWrapperDidReturnWithErrors(VODPlayerRequestWrapper& w, const platform::Error& error) = 0;
  virtual void requestWrapperDidReturnWithErrorMessage(VODPlayerRequestWrapper& w, const std::string& message) = 0;
  virtual void requestWrapperDidReturnWithGeoError(VODPlayerRequestWrapper& w) = 0;
  // The viewer chose the settings button of the cellular alert. No error follows this choice.
  virtual void requestWrapperDidReturnWithChangeStreamingQualityOption(VODPlayerRequestWrapper& w) = 0;
  virtual void requestWrapperDidReturnWithCCAvailability(VODPlayerRequestWrapper& w, bool available) = 0;
  virtual void requestWrapperDidReturnWithEndCardPlaylist(
      VODPlayerRequestWrapper& w, const std::vector<std::shared_ptr<EndCardDataModel>>& playlist) = 0;
  // Sent after the URL, and only when the entitlement names both a host and a session id.
  virtual void requestWrapperDidReturnWithPingURL(VODPlayerRequestWrapper& w, const std::string& url) {}
  // Takes the place of requestWrapperDidReturnAdManager on the AirPlay road, where the manifest
  // already lists the breaks.
  virtual void requestWrapperDidReturnWithAdList(VODPlayerRequestWrapper& w,
                                                 const std::vector<std::shared_ptr<AirplayAdBreakModel>>& adBreaks) {}
};

// Shared ownership is required: shared_from_this throws on an instance that no shared_ptr owns.
class VODPlayerRequestWrapper : public GeoLocationDataModelDelegate,
                                public VideoChannelDataModelDelegate,
                                public AdDataModelDelegate,
                                public PromoDataModelDelegate,
                                public std::enable_shared_from_this<VODPlayerRequestWrapper> {
 public:
  static constexpr const char* kVideoPlayerErrorDomain = "videoplayer";
  // Goes with kVideoPlayerErrorDomain in the error reported when streaming on cellular is declined
  // or its alert cannot be shown.
  static constexpr long kStreamingRefusedCode = 1005;

  static std::shared_ptr<VODPlayerRequestWrapper> initWithTileDataModelDelegate(
      std::shared_ptr<TileDataModel> tile, std::weak_ptr<VODPlayerRequestWrapperDelegate> delegate);
  ~VODPlayerRequestWrapper() override;

  // The entry point. The video and entitlement requests follow from the replies and need not be
  // called by the owner.
  void makeGeoRequest();
  void makeVideoRequest();
  // An empty id means the id of the loaded record. The request is built from videoOnDemandModel_,
  // so the record should have arrived first.
  void makeEntitlementRequest(const std::string& videoId);
  void makePromoRequest();
  // Only level 1 asks for sign-in. Before the record arrives the level is 0, so the answer is
  // false until then.
  bool videoRequiresAuth() const { return accessLevel_ == 1; }
  void returnError(const platform::Error& error);

  const std::shared_ptr<TileDataModel>& tileDataModel() const { return tileDataModel_; }
  const std::shared_ptr<VideoOnDemandDataModel>& videoOnDemandModel() const { return videoOnDemandModel_; }
  // Null once the delegate's owner has released it, so callers test the result before use.
  std::shared_ptr<VODPlayerRequestWrapperDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<VODPlayerRequestWrapperDelegate> d) { delegate_ = std::move(d); }
  long accessLevel() const { return accessLevel_; }
  // Always the playback facade's sign-in controller.
  std::shared_ptr<AdobePassController> adobePassController() const;

  // These four accessors create their model on the first call, so they are not const and must not
  // be called from a constructor.
  std::shared_ptr<GeoLocationDataModel> geoLocationDataModel();
  std::shared_ptr<VideoChannelDataModel> videoChannelDataModel();
  std::shared_ptr<AdDataModel> adDataModel();
  std::shared_ptr<PromoDataModel> promoDataModel();

  // Whether the output is an AirPlay television; there is no AirPlay output on this platform, so the
  // default answers no.
  void setAirPlayTVOutputQuery(std::function<bool()> query) { isAirPlayTVOutput_ = std::move(query); }

  // Replies of the request models.
  bool geoLocationDataModelDataReadyWithAuthorization(GeoLocationDataModel& model, bool authorized) override;
  void geoLocationDataModelDidReturnWithError(GeoLocationDataModel& model, const platform::Error& error) override;
  void videoChannelDataModelDidReturnVideoData(VideoChannelDataModel& model, const platform::Value& video) override;
  void videoChannelDataModelDidReturnWithEntitlement(VideoChannelDataModel& model,
                                                     const std::shared_ptr<EntitlementModel>& entitlement) override;
  void videoChannelDataModelDidReturnWithPlayManifest(VideoChannelDataModel& model,
                                                      const std::shared_ptr<PlayManifestModel>& manifest) override;
  void videoChannelDataModelDidReturnWithEntitlementErrorCodeAndMessage(VideoChannelDataModel& model,
                                                                        const std::string& code,
                                                                        const std::string& message) override;
  void videoChannelDataModelDidTryStreamOverCellular(VideoChannelDataModel& model) override;
  bool videoChannelDataModelDidReturnWithErrorMessage(VideoChannelDataModel& model, const std::string& message) override;
  // An empty optional stands for a failed ads request; onRequestFailedWithRequestId calls it that
  // way.
  void onVideoAdsReady(const std::optional<platform::Value>& adBreaks) override;
  void onEndCardTilesReady(const std::vector<std::shared_ptr<EndCardDataModel>>& items) override;
  void onRequestFailedWithRequestId(const platform::Error& error, ServiceRequestId requestId) override;

  // Sign-in notifications.
  void onAdobePassAuthorized(const platform::Notification& n);
  void onAdobePassFailed(const platform::Notification& n);

 private:
  // The common end of the entitlement and manifest roads, which keeps the order of record, URL and
  // ping the same for both.
  void deliver(const std::shared_ptr<EntitlementModel>& entitlement, const std::string& url);
  void showCellularRefusal();
  void observeAuthorization();

  std::shared_ptr<TileDataModel> tileDataModel_;
  std::shared_ptr<VideoOnDemandDataModel> videoOnDemandModel_;
  // Weak, so that a delegate which owns this wrapper does not form a cycle with it.
  std::weak_ptr<VODPlayerRequestWrapperDelegate> delegate_;
  std::shared_ptr<GeoLocationDataModel> geoLocationDataModel_;
  std::shared_ptr<VideoChannelDataModel> videoChannelDataModel_;
  std::shared_ptr<AdDataModel> adDataModel_;
  std::shared_ptr<PromoDataModel> promoDataModel_;
  long accessLevel_ = 0;
  // Empty until set, which counts as no AirPlay output. It is asked at each entitlement request,
  // so the output may change before that point.
  std::function<bool()> isAirPlayTVOutput_;
};
