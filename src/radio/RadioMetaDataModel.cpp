/*
 * Fetches the now-playing XML and hands the delegate a small JSON object with the song's fields.
 * The reply's reader goes to parseDataRequestId, which makes this object the reader's delegate;
 * the parser callbacks then gather the fields in trackData_, and the end of the document delivers
 * them. delivered_ tells parseDataRequestId whether that happened: if not, it tries once more with
 * repaired bytes where the text was not valid UTF-8, and otherwise reports a failure. The parsing
 * state lives in members, so one document has to be finished before the next begins.
 */
#include "radio/RadioMetaDataModel.h"

#include "config/ServiceCallDM.h"
#include "config/ServiceCallManager.h"
#include "config/UrlTemplate.h"
#include "platform/foundation/Log.h"
#include "platform/net/HttpSessionManager.h"
#include "platform/net/UrlRequest.h"

#include <exception>

namespace {

// The length of the valid UTF-8 sequence at `i`, or 0 (overlong forms, surrogates and values past U+10FFFF
// are not valid).
size_t utf8SequenceAt(const platform::Bytes& b, size_t i) {
  const unsigned c = b[i];
  if (c < 0x80) return 1;
  // C0 and C1 could only begin overlong forms, and F5 and above lie past the last code point, so
  // they count as invalid like a stray continuation byte.
  size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
  // A sequence cut off by the end of the data is invalid too: E2 82 as the last two bytes needs
  // three and gives 0.
  if (n == 0 || i + n > b.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((b[i + k] & 0xC0) != 0x80) return 0;
  // These four lead bytes allow a narrower range for the second byte. E0 80 80, for example, has
  // the right shape but would be U+0000 in three bytes. Reading b[i + 1] is within bounds because
  // single bytes have returned above.
  const unsigned c1 = b[i + 1];
  if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F) || (c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 > 0x8F))
    return 0;
  return n;
}

// The bytes with every byte that begins no valid UTF-8 sequence replaced by U+FFFD; nullopt when they are
// valid already.
std::optional<platform::Bytes> repairedUtf8(const platform::Bytes& bytes) {
  std::optional<platform::Bytes> out;
  for (size_t i = 0; i < bytes.size();) {
    size_t n = utf8SequenceAt(bytes, i);
    // The copy begins at the first bad byte, with the valid part before it, so valid input costs
    // no allocation. For 41 E9 42 the result is 41 EF BF BD 42.
    if (n == 0 && !out) out.emplace(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(i));
    if (out) {
      if (n == 0) out->insert(out->end(), {0xEF, 0xBF, 0xBD});
      else out->insert(out->end(), bytes.begin() + static_cast<std::ptrdiff_t>(i),
                       bytes.begin() + static_cast<std::ptrdiff_t>(i + n));
    }
    // A bad byte moves the scan by one, so the byte after it is tested as a beginning of its own
    // and is not lost.
    i += n == 0 ? 1 : n;
  }
  return out;
}

}  // namespace

RadioMetaDataModel::RadioMetaDataModel() = default;

std::optional<std::string> RadioMetaDataModel::fillServicePlaceholders(std::optional<std::string> url) {
  if (!url) return url;
  // Without a network code the placeholder is replaced by nothing, so it does not stay in the
  // address.
  UrlTemplate::fill(*url, "%BRANDID%", ServiceCallDM::getNetworkCode().value_or(""));
  UrlTemplate::fill(*url, "%DEVICEID%", ServiceCallDM::getPlatformCode());
  return url;
}

void RadioMetaDataModel::requestMetaData() {
  getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeaders(
      fillServicePlaceholders(ServiceCallManager::instance()->getRadioMetaURL()), RequestId::kRadioMetaData, 0, nullptr,
      nullptr);
}

void RadioMetaDataModel::getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeaders(
    const std::optional<std::string>& url, ServiceRequestId requestId, long, const platform::Value&,
    const platform::Value&) {
  // With no address configured nothing is sent, and the delegate is not told.
  if (!url) return;
  auto request = net::UrlRequest::requestWithUrl(*url);
  // The song changes while the address stays the same, so a cached reply could show an old one.
  request.cachePolicy = net::UrlRequest::CachePolicy::ReloadIgnoringLocalCacheData;
  request.timeoutInterval = 10;
  auto session = manager();
  session->setResponseSerializer(net::XmlParserResponseSerializer::serializer());
  // The handler holds the model weakly: a request still under way does not keep it alive, and a
  // reply that comes after it is gone is dropped.
  std::weak_ptr<RadioMetaDataModel> weak = std::static_pointer_cast<RadioMetaDataModel>(shared_from_this());
  auto task = session->dataTaskWithRequestCompletionHandler(
      request, [weak, requestId](const std::optional<platform::HttpUrlResponse>&, const net::ResponseObject& object,
                                 const std::optional<platform::Error>& error) {
        auto self = weak.lock();
        if (!self) return;
        auto parser = error ? nullptr : object.xml();
        if (!parser) {
          auto d = self->delegate();
          if (d) d->onRequestFailedWithRequestId(
              error ? *error : platform::Error::make(net::kXmlReaderErrorDomain, 1, "The reply is not an XML document."),
              requestId);
          return;
        }
        self->parseDataRequestId(parser, requestId);
      });
  task->resume();
}

void RadioMetaDataModel::parseDataRequestId(const std::shared_ptr<net::XmlReader>& given, ServiceRequestId requestId) {
  parsingRequestId_ = requestId;
  delivered_ = false;
  std::string why;
  try {
    auto parse = [&](const std::shared_ptr<net::XmlReader>& parser) {
      parser->setShouldProcessNamespaces(true);
      parser->setDelegate(std::dynamic_pointer_cast<net::XmlReaderDelegate>(shared_from_this()));
      if (!parser->parse() && parser->parserError()) why = parser->parserError()->localizedDescription();
    };
    parse(given);
    // A second attempt makes sense only if the bytes change. For valid UTF-8 repairedUtf8 gives
    // nullopt, and the first error stands.
    if (!delivered_) {
      if (auto repaired = repairedUtf8(given->data())) {
        // A title with a stray byte of another encoding still shows, with U+FFFD where the byte was. (A
        // document that names another encoding is read as it says, and never comes here.)
        platform::Log::line("RadioMetaDataModel: the now-playing reply is not all UTF-8; its other bytes read as U+FFFD");
        auto again = net::XmlReader::initWithData(std::move(*repaired));
        // The new reader has to keep the limits set on the given one, or the repaired text would
        // be read under different ones.
        again->setMaxDepth(given->maxDepth());
        again->setMaxDocumentBytes(given->maxDocumentBytes());
        // A reason given from here on belongs to the second attempt.
        why.clear();
        parse(again);
      }
    }
  } catch (const std::exception& e) {
    why = e.what();
  }
  if (delivered_) return;
  // Parsing can stop without an error object, and the delegate still needs a reason.
  if (why.empty()) why = "the document ended early";
  platform::Log::linef("RadioMetaDataModel: the now-playing reply could not be read: %s", why.c_str());
  if (auto d = delegate())
    d->onRequestFailedWithRequestId(platform::Error::make(net::kXmlReaderErrorDomain, 1, why), requestId);
}

void RadioMetaDataModel::parserDidStartDocument(net::XmlReader&) {
  // Starts empty for each document, so fields gathered before a failed first attempt do not mix
  // with those of the second.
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
    // A missing timestamp gives an empty startTime, whereas song fields that are missing are left
    // out of the object.
    trackData_["startTime"] = it == attributes.end() ? std::string() : it->second;
  } else if (elementName == "property") {
    auto it = attributes.find("name");
    propertyName_ = it == attributes.end() ? std::nullopt : std::optional<std::string>(it->second);
    // Cleared so that a property without CDATA does not take over the text of the one before it.
    outCDataString_.reset();
  }
}

void RadioMetaDataModel::parserFoundCDATA(net::XmlReader&, const platform::Bytes& cdataBlock) {
  // Assigned and not appended: with two CDATA blocks in one property, the later one counts.
  outCDataString_ = std::string(cdataBlock.begin(), cdataBlock.end());
}

void RadioMetaDataModel::parserDidEndElementNamespaceURIQualifiedName(net::XmlReader&, const std::string& elementName,
                                                                      const std::string&, const std::string&) {
  if (elementName != "property" || !propertyName_) return;
  const char* key = *propertyName_ == "cue_time_duration" ? "songLength"
                    : *propertyName_ == "cue_title"       ? "title"
                    : *propertyName_ == "track_artist_name" ? "artist"
                                                            : nullptr;
  // A property named "cue_title" with the CDATA "Blue" sets title to "Blue". Other names give no
  // key and are skipped, as is a property without CDATA.
  if (key && outCDataString_) trackData_[key] = *outCDataString_;
}

void RadioMetaDataModel::parserDidEndDocument(net::XmlReader&) {
  // Set before the delegate is called, so an exception thrown from there does not lead to a second
  // parse or a failure report for data already handed over.
  delivered_ = true;
  if (auto d = delegate()) d->onDataReadyResponseRequestId(net::ResponseObject::json(trackData_), std::nullopt,
                                                          parsingRequestId_);
}
