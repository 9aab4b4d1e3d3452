/*
 * Fetches the settings layout, the menu module and the support document, and builds help topics,
 * inquiry options and a ticket template from the last of these. JSON replies go on to the delegate
 * unchanged. The support reply arrives through a second session manager as an XML reader, which
 * readSupportDocument() runs with this model as its delegate. The XML callbacks share half-built
 * topic and text fields and so depend on the order of the document's elements. The structures are
 * handed on when the document ends, and unreadable replies end in reportParsingError().
 */
#include "settings/SettingsModel.h"

#include "config/ServiceCallManager.h"
#include "config/UrlTemplate.h"
#include "platform/foundation/Log.h"
#include "platform/net/HttpSessionManager.h"

#include <exception>

namespace {

// A fixed set of characters, so the result does not depend on the locale as std::isspace would.
bool isBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Inner blanks stay: "\n  Two  words \n" becomes "Two  words". For text that is all blanks, b runs
// up to e and the result is empty.
std::string trimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && isBlank(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && isBlank(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}


}  // namespace

std::shared_ptr<SettingsModel> SettingsModel::init() { return std::make_shared<SettingsModel>(); }

// Two managers keep the serializers apart, so a support request and a layout request can be under
// way together, each reply read in its own format.
SettingsModel::SettingsModel() : xmlManager_(net::HttpSessionManager::manager()) {
  manager()->setResponseSerializer(net::JsonResponseSerializer::serializer());
  xmlManager_->setResponseSerializer(net::XmlParserResponseSerializer::serializer());
}

void SettingsModel::getLayoutData() { BaseDataModel::getLayoutData("settings"); }

void SettingsModel::getModuleDataForId(const std::optional<std::string>& moduleId) {
  auto moduleUrl = ServiceCallManager::instance()->getModuleForIdURL(moduleId.value_or(""));
  std::optional<std::string> url;
  // Without a URL for the module, the request is still passed on with an empty optional, which
  // leaves that case to the base class. The layout type is joined with "&", so it relies on
  // generateQueryParameters() having begun the query.
  if (moduleUrl) {
    url = *moduleUrl + generateQueryParameters();
    if (!layouttype().empty()) *url += "&layouttype=" + layouttype();
  }
  getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeaders(url, RequestId::kModule, 0,
                                                                    platform::Value::object(),
                                                                    platform::Value{{"Accept", "application/json"}});
}

void SettingsModel::requestUtilsSupport() {
  getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeaders(
      ServiceCallManager::instance()->getUtilsSupportURL(), RequestId::kUtilsSupport, 0, platform::Value(),
      platform::Value());
}

void SettingsModel::getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeaders(
    const std::optional<std::string>& url, ServiceRequestId requestId, long requestType,
    const platform::Value& parameters, const platform::Value& headers) {
  if (requestId == RequestId::kUtilsSupport) {
    getDataWithURLRequestIdRequestTypePayloadHeadersAndManager(url, requestId, requestType, parameters, headers,
                                                               xmlManager_);
    return;
  }
  manager()->setResponseSerializer(net::JsonResponseSerializer::serializer());
  getDataWithURLRequestIdRequestTypePayloadHeadersAndManager(url, requestId, requestType, parameters, headers,
                                                             manager());
}

void SettingsModel::parseDataResponseRequestId(const net::ResponseObject& data,
                                               const std::optional<platform::HttpUrlResponse>& response,
                                               ServiceRequestId requestId) {
  // The delegate runs inside this try as well: when the screen throws over a malformed menu entry,
  // that counts as a parse error of the same request.
  try {
    if (requestId == RequestId::kUtilsSupport) {
      auto parser = data.xml();
      if (!parser) throw std::runtime_error("the support document's reply is not XML");
      readSupportDocument(parser);
      return;
    }
    if (auto d = delegate()) d->onDataReadyResponseRequestId(data, response, requestId);
  } catch (const std::exception& e) {
    platform::Log::linef("settings: a reply could not be read: %s", e.what());
    reportParsingError(requestId);
  }
}

void SettingsModel::readSupportDocument(const std::shared_ptr<net::XmlReader>& parser) {
  // Cleared for each document, so a failure in an earlier one does not suppress the log line
  // below.
  failed_ = false;
  // With namespaces processed the callbacks receive local names, so x:help is matched as "help".
  parser->setShouldProcessNamespaces(true);
  // shared_from_this() needs the model to be owned by a shared_ptr, as init() makes it.
  parser->setDelegate(std::dynamic_pointer_cast<net::XmlReaderDelegate>(shared_from_this()));
  bool ok = parser->parse();
  // A document the reader stops in (not well formed, or an element this model cannot read) never reaches
  // its end: the screen must still hear that there is no help or ticket to show, or it waits silently.
  if (!ok) {
    // When failed_ is set, the end-element callback has already logged the reason.
    if (!failed_ && parser->parserError())
      platform::Log::linef("settings: the support document is not well formed: %s",
                             parser->parserError()->localizedDescription().c_str());
    reportParsingError(RequestId::kUtilsSupport);
  }
}

std::string SettingsModel::elementText() const {
  // Titles and answers come as CDATA sections; one written as plain text is read as what it says.
  return outCDataString_ ? *outCDataString_ : trimmed(outString_);
}

void SettingsModel::reportParsingError(ServiceRequestId requestId) {
  // Stored before the delegate is told, because the screen reads lastParsingErrorRequestId()
  // inside that call.
  lastParsingErrorRequestId_ = requestId;
  if (auto d = delegate()) d->onParsingServiceError();
}

std::optional<std::string> SettingsModel::layoutDataType() {
  if (layouttype().empty()) return std::nullopt;
  return layouttype();
}

void SettingsModel::parserDidStartDocument(net::XmlReader&) {
  supportOptions_ = platform::Value::array();
  // The list starts with this fixed entry, so a document without options still gives a list of
  // one.
  supportOptions_.push_back(platform::Value{{"id", ""}, {"title", "Issue"}});
}

void SettingsModel::parserDidStartElementNamespaceURIQualifiedNameAttributes(net::XmlReader&, const std::string& name,
                                                                            const std::string&, const std::string&,
                                                                            const Attributes& attributes) {
  if (name == "help") {
    helpTopics_ = platform::Value::array();
  } else if (name == "issue") {
    topicDictionary_ = platform::Value::object();
    // Issues and topics both use "title". From an issue's start to its "topics" element a title
    // belongs to the issue; after that it belongs to the current topic.
    parseIssueTitle_ = true;
  } else if (name == "option") {
    auto value = attributes.find("value");
    // An absent attribute and an empty one differ: value="" is an option whose id is empty, while
    // no value at all makes the end tag stop the document.
    optionIdString_ = value == attributes.end() ? std::nullopt : std::optional<std::string>(value->second);
  } else if (name == "topics") {
    helpSubTopics_ = platform::Value::array();
    parseIssueTitle_ = false;
  } else if (name == "topic") {
    subTopicDictionary_ = platform::Value::object();
  }
  elementName_ = name;
  // Text is gathered afresh from every start tag, so an end tag sees what came since the latest
  // start tag.
  outString_.clear();
  // Each title and answer is its own: a section read for an earlier element must never stand in for one
  // that has none.
  outCDataString_.reset();
}

void SettingsModel::parserFoundCharacters(net::XmlReader&, const std::string& string) {
  // Character text may arrive in pieces, for instance around an entity, so it is appended.
  if (elementName_) outString_ += string;
}

void SettingsModel::parserFoundCDATA(net::XmlReader&, const platform::Bytes& block) {
  // A second section within the same element replaces the first.
  outCDataString_ = trimmed(std::string(block.begin(), block.end()));
}

void SettingsModel::parserDidEndElementNamespaceURIQualifiedName(net::XmlReader& parser, const std::string& name,
                                                                const std::string&, const std::string&) {
  // An element this model cannot read stops the whole document: what it says would be read wrongly.
  auto fail = [&](const char* why) {
    platform::Log::linef("settings: the support document cannot be read: %s", why);
    failed_ = true;
    // Stopping makes parse() return false, and readSupportDocument() then tells the delegate.
    // Reporting here too would make it two errors for one document.
    parser.abortParsing();
  };
  if (name == "option") {
    if (!optionIdString_) return fail("an option without a value");
    // Option titles and the ticket keep their character text untrimmed, unlike titles and answers,
    // which go through elementText().
    supportOptions_.push_back(platform::Value{{"id", *optionIdString_}, {"title", outString_}});
  } else if (name == "ticket") {
    ticketTemplate_ = outString_;
  } else if (name == "title") {
    if (parseIssueTitle_) {
      std::string title = elementText();
      // Inside a CDATA section the XML reader leaves a character reference as it is written, so
      // the trademark sign is put in here. This is done for issue titles; topic titles and answers
      // keep the reference.
      UrlTemplate::replaceAll(title, "&#8482;", "\u2122");
      if (topicDictionary_.is_object()) topicDictionary_["title"] = title;
    } else if (subTopicDictionary_.is_object()) {
      subTopicDictionary_["title"] = elementText();
    }
  } else if (name == "desc") {
    if (subTopicDictionary_.is_object()) subTopicDictionary_["description"] = elementText();
  } else if (name == "topic") {
    if (helpSubTopics_.is_array() && subTopicDictionary_.is_object()) helpSubTopics_.push_back(subTopicDictionary_);
  } else if (name == "topics") {
    if (topicDictionary_.is_object() && helpSubTopics_.is_array()) topicDictionary_["topics"] = helpSubTopics_;
  } else if (name == "issue") {
    if (helpTopics_.is_array() && topicDictionary_.is_object()) helpTopics_.push_back(topicDictionary_);
  }
}

void SettingsModel::parserDidEndDocument(net::XmlReader&) {
  // The topics become an array once a help element starts, so an empty help element passes.
  // Returning after the report is enough: the parse itself succeeded, so readSupportDocument()
  // adds no second error.
  if (!ticketTemplate_ || !helpTopics_.is_array()) {
    platform::Log::linef("settings: the support document has no %s", ticketTemplate_ ? "help" : "ticket");
    reportParsingError(RequestId::kUtilsSupport);
    return;
  }
  parsedData_ = platform::Value::object();
  parsedData_[kTicketTemplateKey] = *ticketTemplate_;
  parsedData_[kHelpTopicsKey] = helpTopics_;
  parsedData_[kSupportOptionsKey] = supportOptions_;
  // This runs as a callback of the reader, so an exception from the delegate is turned into a
  // parse error here and does not pass through the reader.
  try {
    if (auto d = delegate())
      d->onDataReadyResponseRequestId(net::ResponseObject::json(parsedData_), std::nullopt, RequestId::kUtilsSupport);
  } catch (const std::exception& e) {
    platform::Log::linef("settings: the support document could not be handed on: %s", e.what());
    reportParsingError(RequestId::kUtilsSupport);
  }
}
