#pragma once
// The geolocation request and its reply: whether content may be played here, the server's and the
// viewer's clocks. A readable reply is stored whole in the settings store.

#include "config/BaseDataModel.h"
#include "config/GeolocationModel.h"

#include <memory>

class GeoLocationDataModel;

class GeoLocationDataModelDelegate : public BaseDataModelDelegate {
 public:
  // Returns whether the delegate takes the result (when none does, a refusal shows the model's alert).
  virtual bool geoLocationDataModelDataReadyWithAuthorization(GeoLocationDataModel& model, bool authorized) {
    return false;
  }
  virtual void geoLocationDataModelDidReturnWithError(GeoLocationDataModel& model, const platform::Error& error) {}
};

class GeoLocationDataModel : public BaseDataModel {
 public:
  static std::shared_ptr<GeoLocationDataModel> init() { return std::make_shared<GeoLocationDataModel>(); }

  void makeGeoRequest();
  void parseDataResponseRequestId(const net::ResponseObject& data,
                                  const std::optional<platform::HttpUrlResponse>& response,
                                  ServiceRequestId requestId) override;

  std::shared_ptr<GeolocationModel> model() const { return model_; }
  std::string messageUnauthorizedGeolocation() const;
  void displayUnauthorizedGeolocationDialog();
  static void showGeolocationErrorAlertWithMessage(const std::string& message);

 private:
  std::shared_ptr<GeolocationModel> model_;
};
