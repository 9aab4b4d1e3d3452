#pragma once
// The requests before a cast: the video record, the show's casting artwork and a play manifest made for the
// receiver's network address, with the television-provider authorisation first when the video needs it.

#include "config/BaseDataModel.h"
#include "config/TileDataModel.h"
#include "platform/foundation/NotificationCenter.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class ChromecastDataModelDelegate {
 public:
  virtual ~ChromecastDataModelDelegate() = default;
  virtual void onPlayManifestReady(const platform::Value& reply) = 0;
  virtual void onVideoReady(const platform::Value& reply) {}
  virtual void onShowlistReady() {}
  // The chain ended without a play manifest: a refused or failed geolocation, a refused authorisation, an
  // entitlement error, a failed video or play-manifest request, or a reply that cannot be read. `tell` shows
  // the viewer the error (it may be empty when the viewer was told already); the delegate runs it once its
  // screen is usable again, at once by default.
  virtual void onChromecastDataFailed(const platform::Error& error, std::function<void()> tell) {
    if (tell) tell();
  }
};

class ChromecastDataModel : public BaseDataModel, public BaseDataModelDelegate {
 public:
  static constexpr ServiceRequestId kPlayManifestRequest = 9, kPlayManifestAuthorized = 10, kVideoRequest = 11,
                                    kShowlistRequest = 21;
  static std::shared_ptr<ChromecastDataModel> init();
  ~ChromecastDataModel() override;

  void setChromecastDataModelDelegate(std::weak_ptr<ChromecastDataModelDelegate> d) { chromecastDataModelDelegate_ = std::move(d); }
  // Shared: the chain may outlive the screen that started it, and reads the tile's video type at the end.
  void setTileDataModel(std::shared_ptr<TileDataModel> tile) { tileDataModel_ = std::move(tile); }
  const platform::Value& castingThumb() const { return castingThumb_; }
  const platform::Value& castingImage() const { return castingImage_; }
  bool isAdobePassAuthMade() const { return isAdobePassAuthMade_; }

  void getVideoRequestWithVideoType(const std::string& videoId, const std::string& videoType);
  void getShowlistRequest(const std::optional<std::string>& showId);
  void getPlayManifestWithVideoId(unsigned long kind, const std::optional<std::string>& videoId);

  void onDataReadyResponseRequestId(const net::ResponseObject& data, const std::optional<platform::HttpUrlResponse>& response,
                                    ServiceRequestId requestId) override;
  void onRequestFailedWithRequestId(const platform::Error& error, ServiceRequestId requestId) override;

  // The "X-Forwarded-For" value: the receiver's address when it is an IP literal (no names, no line breaks).
  static std::optional<std::string> forwardedForValue(const std::optional<std::string>& address);
  // The form of a play-manifest request.
  platform::Value playManifestParameters(unsigned long kind, const std::optional<std::string>& videoId) const;

 private:
  void makeGeoRequest();
  void onGeoReady();
  void onAdobePassAuthorized();
  void stopObserving();
  void sendPlayManifest(unsigned long kind, const std::optional<std::string>& videoId);
  void failChain(const platform::Error& error, std::function<void()> tell);
  void showlistUnreadable();

  std::weak_ptr<ChromecastDataModelDelegate> chromecastDataModelDelegate_;
  std::shared_ptr<TileDataModel> tileDataModel_;
  platform::Value castingThumb_, castingImage_;
  unsigned long reqId_ = 0;
  std::optional<std::string> vidId_;
  bool isAdobePassAuthMade_ = false;
  platform::ObserverToken geoToken_ = 0, geoFailedToken_ = 0, tokenToken_ = 0, tokenFailedToken_ = 0;
};
