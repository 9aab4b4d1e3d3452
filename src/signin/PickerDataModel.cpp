/*
 * Builds the picker service address for one piece of content, sends the GET through the base class
 * and passes the reply's JSON to the delegate as it came. Turning that JSON into fields is a
 * separate step, initWithDictionary, which a delegate can call from its callback. An exception
 * thrown there is caught here and becomes both a posted parsing notification and a failed request.
 * A request without an answer goes to ErrorManager and then to the same failure callback.
 */
#include "signin/PickerDataModel.h"

#include "config/Notifications.h"
#include "config/ServiceCallManager.h"
#include "config/ValueReading.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Url.h"
#include "platform/net/UrlErrors.h"
#include "shell/ErrorManager.h"

std::shared_ptr<PickerDataModel> PickerDataModel::initWithDictionary(const platform::Value& d) {
  auto m = std::make_shared<PickerDataModel>();
  m->type = ValueReading::text(platform::find(d, "type"));
  if (auto url = ValueReading::text(ValueReading::path(d, "image.value"))) m->imageUrl = *url;
  // Only a list is read: a lone object under "images"."image" leaves images empty. An entry that
  // makes ImageDataModel throw ends the whole parse, so no half-filled model is returned.
  const platform::Value* list = ValueReading::path(d, "images.image");
  if (list && list->is_array())
    for (const auto& image : *list) m->images.push_back(ImageDataModel::initWithDictionary(image));
  return m;
}

std::optional<std::string> PickerDataModel::requestUrlForWithLinkType(const std::string& baseQuery,
                                                                     const std::string& objectId,
                                                                     const std::string& linkType) {
  auto service = ServiceCallManager::instance()->getPickerServiceUrl();
  // The base query has to bring its own "?", since nothing is put between it and the address and
  // both values are appended with "&".
  if (!service) return std::nullopt;
  // Content values are data in the query, never part of its syntax.
  return *service + baseQuery + "&id=" + platform::Url::percentEncode(objectId) +
         "&type=" + platform::Url::percentEncode(linkType);
}

void PickerDataModel::makeRequestForWithLinkType(const std::string& objectId, const std::string& linkType) {
  getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeaders(
      requestUrlForWithLinkType(generateQueryParameters(), objectId, linkType), kPickerRequestId,
      static_cast<long>(RequestType::GET), platform::Value::object(), platform::Value{{"Accept", "Application/json"}});
}

void PickerDataModel::parseDataResponseRequestId(const net::ResponseObject& data,
                                                 const std::optional<platform::HttpUrlResponse>&,
                                                 ServiceRequestId requestId) {
  if (requestId != kPickerRequestId) return;
  // One strong reference is held for the whole call, so a delegate that threw is still there to be
  // told of the failure.
  auto d = pickerDataModelDelegate();
  try {
    if (d) d->setPickerDataModelWithData(data.json() ? *data.json() : platform::Value());
  } catch (const std::exception& e) {
    platform::NotificationCenter::defaultCenter()->post(kServiceParsingError);
    // A reply that cannot be read is a failed request to its picker, which then keeps its default header.
    if (d)
      d->pickerDataModelRequestFailed(
          platform::Error::make(platform::kUrlErrorDomain, net::kUrlErrorCannotParseResponse, e.what()));
  }
}

void PickerDataModel::onRequestFailWithRequestId(const platform::Error& error, ServiceRequestId requestId) {
  // A request that got no answer is a request failure, not a reply that could not be read.
  ErrorManager::sendErrorWithCodeEventNameAdditionalContextInfo(error.code, "PickerData", std::nullopt);
  if (auto d = pickerDataModelDelegate()) d->pickerDataModelRequestFailed(error);
}
