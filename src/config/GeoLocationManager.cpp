/*
 * Makes the geolocation model on first use, acts as its delegate, and turns its callbacks into a
 * kept flag and notifications.
 */
#include "config/GeoLocationManager.h"

#include "config/AppSettings.h"
#include "config/Notifications.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Singletons.h"

std::shared_ptr<GeoLocationManager> GeoLocationManager::instance() {
  return platform::Singletons::get<GeoLocationManager>();
}

std::shared_ptr<GeoLocationDataModel> GeoLocationManager::geoModel() {
  if (!geoModel_) {
    geoModel_ = GeoLocationDataModel::init();
    // shared_from_this() needs a shared_ptr that already owns the manager, so take it from
    // instance(); a manager built on the stack would throw here.
    geoModel_->setDelegate(std::static_pointer_cast<BaseDataModelDelegate>(shared_from_this()));
  }
  return geoModel_;
}

void GeoLocationManager::makeGeoRequest() { geoModel()->makeGeoRequest(); }

std::optional<platform::Value> GeoLocationManager::getGeoLocationServerData() const {
  return AppSettings::getGeoLocationData();
}

bool GeoLocationManager::geoLocationDataModelDataReadyWithAuthorization(GeoLocationDataModel&, bool authorized) {
  // The flag changes only when a verdict arrives. Returning true claims the result, so the model
  // shows no alert for a refusal.
  geoLocationAuthorized_ = authorized;
  return true;
}

void GeoLocationManager::onDataReadyResponseRequestId(const net::ResponseObject&,
                                                      const std::optional<platform::HttpUrlResponse>&,
                                                      ServiceRequestId) {
  platform::NotificationCenter::defaultCenter()->post(kGeolocationDataReady);
}

void GeoLocationManager::onRequestFailedWithRequestId(const platform::Error&, ServiceRequestId) {
  platform::NotificationCenter::defaultCenter()->post(kGeolocationRequestFailed);
}
