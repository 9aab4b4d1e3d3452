/*
 * Asks the geolocation service whether the viewer may use the application here and acts on the
 * answer. A reply is checked, stored and kept as the current model; then the delegate is told, and
 * an alert appears if access is refused and the delegate did not deal with it. An unreadable reply
 * leaves by a separate path that posts a notification and reports an error.
 */
#include "config/GeoLocationDataModel.h"

#include "config/AppSettings.h"
#include "config/Notifications.h"
#include "config/ServiceCallDM.h"
#include "config/ServiceCallManager.h"
#include "config/ValueReading.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "shell/UniversalAlert.h"

#include <exception>

void GeoLocationDataModel::makeGeoRequest() {
  // For the "zev" brand on a phone at scale 2 the brand field is "004" and the device field
  // "003_2".
  platform::Value fields{{"brand", ServiceCallDM::getNetworkCode().value_or("")},
                         {"device", ServiceCallDM::getPlatformCode()},
                         {"type", "gt"}};
  getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeaders(
      ServiceCallManager::instance()->getGeolocationServiceURL(), RequestId::kGeolocation, 1, fields, nullptr);
}

void GeoLocationDataModel::parseDataResponseRequestId(const net::ResponseObject& data,
                                                      const std::optional<platform::HttpUrlResponse>& response,
                                                      ServiceRequestId requestId) {
  std::shared_ptr<GeolocationModel> model;
  try {
    const platform::Value* reply = data.json();
    if (!reply) throw std::invalid_argument("geolocation reply is not JSON");
    // Checked before anything is stored or used: a reply of the wrong shape must not replace the last
    // good one. Only the fields that are read are kept.
    auto valid = GeolocationModel::validatedReply(*reply);
    if (!valid) throw std::invalid_argument("geolocation reply is not of the expected shape");
    model = GeolocationModel::initWithDictionary(*valid);
    // Stored only after the model has been built, so an exception while building it also leaves
    // the last stored reply in place.
    AppSettings::setGeoLocationData(*valid);
  } catch (const std::exception&) {
    platform::NotificationCenter::defaultCenter()->post(kServiceParsingError);
    // A caller waiting for the answer hears that there will be none.
    if (auto d = std::dynamic_pointer_cast<GeoLocationDataModelDelegate>(delegate())) {
      platform::Error error = platform::Error::make("com.Zelvor.Parser.ErrorDomain", 3840, "The reply could not be read.");
      error.response = response;
      d->geoLocationDataModelDidReturnWithError(*this, error);
    }
    // Leaves before model_ is assigned, so an earlier answer stays current and the general data
    // callback below is not made.
    return;
  }
  model_ = model;
  // A null value reads as not allowed, while a number such as 1 or a text such as "yes" reads as
  // allowed.
  bool allowed = ValueReading::boolValue(&model_->allowed);
  auto d = std::dynamic_pointer_cast<GeoLocationDataModelDelegate>(delegate());
  // True from the delegate means it has dealt with the answer and holds back the alert; with no
  // delegate of this type, a refusal always shows it.
  bool taken = d && d->geoLocationDataModelDataReadyWithAuthorization(*this, allowed);
  if (!taken && !allowed) displayUnauthorizedGeolocationDialog();
  if (auto base = delegate()) base->onDataReadyResponseRequestId(data, response, requestId);
}

std::string GeoLocationDataModel::messageUnauthorizedGeolocation() const {
  // The service's own message comes first; the localized text serves when there is no model yet or
  // its message is empty.
  if (model_ && !model_->errorMessage.empty()) return model_->errorMessage;
  return platform::Bundle::mainBundle()->localizedStringForKeyValueTable("OUT_OF_COUNTRY", "", "LocalizableErrors");
}

void GeoLocationDataModel::displayUnauthorizedGeolocationDialog() {
  showGeolocationErrorAlertWithMessage(messageUnauthorizedGeolocation());
}

void GeoLocationDataModel::showGeolocationErrorAlertWithMessage(const std::string& message) {
  UniversalAlert::showAlertWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
      "Geolocation Error", message, "OK", std::nullopt, {}, nullptr);
}
