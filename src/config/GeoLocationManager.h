#pragma once
// The long-lived owner of one geolocation model: keeps the geolocation-authorised flag and announces
// every reply that was read with "GeolocationDataReady", and a failed request with "GeolocationRequestFailed".

#include "config/GeoLocationDataModel.h"

#include <memory>

class GeoLocationManager : public GeoLocationDataModelDelegate,
                           public std::enable_shared_from_this<GeoLocationManager> {
 public:
  static std::shared_ptr<GeoLocationManager> instance();

  void makeGeoRequest();
  bool geoLocationAuthorized() const { return geoLocationAuthorized_; }
  std::optional<platform::Value> getGeoLocationServerData() const;
  platform::Value locationdetails() const { return nullptr; }
  std::shared_ptr<GeoLocationDataModel> geoModel();

  bool geoLocationDataModelDataReadyWithAuthorization(GeoLocationDataModel& model, bool authorized) override;
  void onDataReadyResponseRequestId(const net::ResponseObject& data,
                                    const std::optional<platform::HttpUrlResponse>& response,
                                    ServiceRequestId requestId) override;
  // Posts "GeolocationRequestFailed", so that whoever waits for a reply can stop waiting.
  void onRequestFailedWithRequestId(const platform::Error& error, ServiceRequestId requestId) override;

 private:
  bool geoLocationAuthorized_ = true;
  std::shared_ptr<GeoLocationDataModel> geoModel_;
};
