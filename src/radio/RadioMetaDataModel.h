#pragma once
// The now-playing request: the radio's now-playing service answers with a small XML document,
//   <nowplaying-info timestamp="1780315200">
//     <property name="cue_time_duration"><![CDATA[183000]]></property>
//     <property name="cue_title"><![CDATA[...]]></property>
//     <property name="track_artist_name"><![CDATA[...]]></property>
//   </nowplaying-info>
// read into a song record {"startTime", "songLength", "title", "artist"} that goes to the delegate with
// request id 16 once per document read to its end. Bytes that are not UTF-8 are read as U+FFFD, so that the
// rest of the document still counts; a reply that fails or does not parse is told to the delegate
// (onRequestFailedWithRequestId with request id 16).

#include "config/BaseDataModel.h"
#include "platform/net/XmlReader.h"

#include <optional>
#include <string>

namespace RequestId {
inline constexpr ServiceRequestId kRadioMetaData = 16;
}

class RadioMetaDataModel : public BaseDataModel, public net::XmlReaderDelegate {
 public:
  static std::shared_ptr<RadioMetaDataModel> init() { return std::make_shared<RadioMetaDataModel>(); }
  RadioMetaDataModel();

  // Asks the configured now-playing address; nothing without one.
  void requestMetaData();
  // A radio address of the configuration with its "%BRANDID%" and "%DEVICEID%" filled in, as the other
  // services' addresses are.
  static std::optional<std::string> fillServicePlaceholders(std::optional<std::string> url);
  // Only the address and the request id are used: the request carries none of the base's query or headers.
  void getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeaders(const std::optional<std::string>& url,
                                                                        ServiceRequestId requestId,
                                                                        long requestType,
                                                                        const platform::Value& parameters,
                                                                        const platform::Value& headers) override;
  void parseDataRequestId(const std::shared_ptr<net::XmlReader>& parser, ServiceRequestId requestId);

  // XmlReaderDelegate
  void parserDidStartDocument(net::XmlReader& parser) override;
  void parserDidStartElementNamespaceURIQualifiedNameAttributes(net::XmlReader& parser, const std::string& elementName,
                                                                const std::string& namespaceURI,
                                                                const std::string& qualifiedName,
                                                                const Attributes& attributes) override;
  void parserFoundCDATA(net::XmlReader& parser, const platform::Bytes& cdataBlock) override;
  void parserDidEndElementNamespaceURIQualifiedName(net::XmlReader& parser, const std::string& elementName,
                                                    const std::string& namespaceURI,
                                                    const std::string& qualifiedName) override;
  void parserDidEndDocument(net::XmlReader& parser) override;

  const platform::Value& trackData() const { return trackData_; }

 private:
  std::optional<std::string> propertyName_;
  // The CDATA of the property being read; cleared when a property opens, so that a property without a
  // CDATA section of its own gets no value instead of the text of an earlier property or reply.
  std::optional<std::string> outCDataString_;
  platform::Value trackData_ = platform::Value::object();
  ServiceRequestId parsingRequestId_ = RequestId::kRadioMetaData;
  bool delivered_ = false;
};
