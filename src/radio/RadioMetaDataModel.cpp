#include "radio/RadioMetaDataModel.h"

#include "config/ServiceCallManager.h"
#include "platform/foundation/Log.h"
#include "platform/net/HttpSessionManager.h"
#include "platform/net/UrlRequest.h"

#include <exception>

RadioMetaDataModel::RadioMetaDataModel() = default;

void RadioMetaDataModel::requestMetaData() {
  getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeaders(ServiceCallManager::instance()->getRadioMetaURL(),
                                                                    RequestId::kRadioMetaData, 0, nullptr, nullptr);
}

void RadioMetaDataModel::getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeaders(
    const std::optional<std::string>& url, ServiceRequestId requestId, long, const platform::Value&,
    const platform::Value&) {
  if (!url) return;
  auto request = net::UrlRequest::requestWithUrl(*url);
  request.cachePolicy = net::UrlRequest::CachePolicy::ReloadIgnoringLocalCacheData;
  request.timeoutInterval = 10;
  auto session = manager();
  session->setResponseSerializer(net::XmlParserResponseSerializer::serializer());
  std::weak_ptr<RadioMetaDataModel> weak = std::static_pointer_cast<RadioMetaDataModel>(shared_from_this());
  auto task = session->dataTaskWithRequestCompletionHandler(
      request, [weak, requestId](const std::optional<platform::HttpUrlResponse>&, const net::ResponseObject& object,
                                 const std::optional<platform::Error>& error) {
        auto self = weak.lock();
        if (!self || error) return;
        if (auto parser = object.xml()) self->parseDataRequestId(parser, requestId);
      });
  task->resume();
}

void RadioMetaDataModel::parseDataRequestId(const std::shared_ptr<net::XmlReader>& parser, ServiceRequestId requestId) {
  parsingRequestId_ = requestId;
  try {
    parser->setShouldProcessNamespaces(true);
    parser->setDelegate(std::dynamic_pointer_cast<net::XmlReaderDelegate>(shared_from_this()));
    parser->parse();
  } catch (const std::exception& e) {
    platform::Log::linef("RadioMetaDataModel: the now-playing reply could not be read: %s", e.what());
  }
}

void RadioMetaDataModel::parserDidStartDocument(net::XmlReader&) {
  trackData_ = platform::Value::object();
  propertyName_.reset();
  outCDataString_.reset();
}

void RadioMetaDataModel::parserDidStartElementNamespaceURIQualifiedNameAttributes(net::XmlReader&,
                                                                                  const std::string& elementName,
                                                                                  const std::string&,
                                                                                  const std::string&,
                                                                                  const Attributes& attributes) {
  if (elementName == "nowplaying-info") {
    auto it = attributes.find("timestamp");
    trackData_["startTime"] = it == attributes.end() ? std::string() : it->second;
  } else if (elementName == "property") {
    auto it = attributes.find("name");
    propertyName_ = it == attributes.end() ? std::nullopt : std::optional<std::string>(it->second);
    outCDataString_.reset();
  }
}

void RadioMetaDataModel::parserFoundCDATA(net::XmlReader&, const platform::Bytes& cdataBlock) {
  outCDataString_ = std::string(cdataBlock.begin(), cdataBlock.end());
}

void RadioMetaDataModel::parserDidEndElementNamespaceURIQualifiedName(net::XmlReader&, const std::string& elementName,
                                                                      const std::string&, const std::string&) {
  if (elementName != "property" || !propertyName_) return;
  const char* key = *propertyName_ == "cue_time_duration" ? "songLength"
                    : *propertyName_ == "cue_title"       ? "title"
                    : *propertyName_ == "track_artist_name" ? "artist"
                                                            : nullptr;
  if (key && outCDataString_) trackData_[key] = *outCDataString_;
}

void RadioMetaDataModel::parserDidEndDocument(net::XmlReader&) {
  if (auto d = delegate()) d->onDataReadyResponseRequestId(net::ResponseObject::json(trackData_), std::nullopt,
                                                          parsingRequestId_);
}
