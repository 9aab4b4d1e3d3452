#pragma once
// The data of the settings tab: the "settings" layout, the menu module it names (both JSON, handed to the
// screen as they come) and the support document (XML), which this model reads itself into three structures:
//
//   "HelpTopics":     [{"title": issue title, "topics": [{"title": question, "description": answer}, ...]}, ...]
//   "SupportOptions": [{"id": "", "title": "Issue"}, {"id": option value, "title": option text}, ...]
//   "TicketTemplate": the text of the ticket element
//
// The document, by nesting (any root and containers around option and ticket):
//   <help><issue><title><![CDATA[..]]></title><topics><topic><title><![CDATA[..]]></title>
//         <desc><![CDATA[..]]></desc></topic>...</topics></issue>...</help>
//   <option value="id">text</option>...   <ticket>template text</ticket>
// Titles and answers come from CDATA sections only; option titles and the ticket from plain text only. A
// title or answer without a CDATA section of its own takes the document's most recent one.

#include "config/BaseDataModel.h"
#include "platform/net/XmlReader.h"

namespace RequestId {
inline constexpr ServiceRequestId kUtilsSupport = 13;
}

class SettingsModel : public BaseDataModel, public BaseDataModelDelegate, public net::XmlReaderDelegate {
 public:
  static constexpr const char* kTicketTemplateKey = "TicketTemplate";
  static constexpr const char* kHelpTopicsKey = "HelpTopics";
  static constexpr const char* kSupportOptionsKey = "SupportOptions";

  static std::shared_ptr<SettingsModel> init();
  SettingsModel();

  void getLayoutData();
  void getModuleDataForId(const std::optional<std::string>& moduleId) override;
  void requestUtilsSupport();

  // The support document goes through its own session, whose replies are read as XML.
  void getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeaders(const std::optional<std::string>& url,
                                                                         ServiceRequestId requestId, long requestType,
                                                                         const platform::Value& parameters,
                                                                         const platform::Value& headers) override;
  void parseDataResponseRequestId(const net::ResponseObject& data,
                                  const std::optional<platform::HttpUrlResponse>& response,
                                  ServiceRequestId requestId) override;

  // Reads a support document at once, as a reply to requestUtilsSupport would be read.
  void readSupportDocument(const std::shared_ptr<net::XmlReader>& parser);

  // What was read; kept also when the document's end could not make the structures.
  const platform::Value& parsedData() const { return parsedData_; }
  const std::optional<std::string>& ticketTemplate() const { return ticketTemplate_; }
  const platform::Value& supportOptions() const { return supportOptions_; }
  const platform::Value& helpTopics() const { return helpTopics_; }

  // As its own request delegate.
  std::optional<std::string> layoutDataType() override;

  // XML events.
  void parserDidStartDocument(net::XmlReader& parser) override;
  void parserDidStartElementNamespaceURIQualifiedNameAttributes(net::XmlReader& parser, const std::string& elementName,
                                                                const std::string& namespaceURI,
                                                                const std::string& qualifiedName,
                                                                const Attributes& attributes) override;
  void parserFoundCharacters(net::XmlReader& parser, const std::string& string) override;
  void parserFoundCDATA(net::XmlReader& parser, const platform::Bytes& cdataBlock) override;
  void parserDidEndElementNamespaceURIQualifiedName(net::XmlReader& parser, const std::string& elementName,
                                                    const std::string& namespaceURI,
                                                    const std::string& qualifiedName) override;
  void parserDidEndDocument(net::XmlReader& parser) override;

 // The request whose reply could not be read, at the latest parse error: the screen tells which of its parts
  // (the menu, or the help and feedback of the support document) shows its error.
  std::optional<ServiceRequestId> lastParsingErrorRequestId() const { return lastParsingErrorRequestId_; }

 private:
  void reportParsingError(ServiceRequestId requestId);
  // The text of the element that ends: its own CDATA section, else its own character text.
  std::string elementText() const;

  bool parseIssueTitle_ = false;
  bool failed_ = false;  // an event could not be read: the rest of the document is ignored
  std::optional<ServiceRequestId> lastParsingErrorRequestId_;
  platform::Value parsedData_;
  std::optional<std::string> ticketTemplate_;
  platform::Value supportOptions_;
  platform::Value helpTopics_;
  platform::Value helpSubTopics_;
  platform::Value topicDictionary_;
  platform::Value subTopicDictionary_;
  std::optional<std::string> elementName_;
  std::string outString_;
  std::optional<std::string> outCDataString_;  // the CDATA section of the current element, if it has one
  std::optional<std::string> optionIdString_;
  std::shared_ptr<net::HttpSessionManager> xmlManager_;
};
