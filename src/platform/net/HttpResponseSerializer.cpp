/*
 * Checks HTTP replies and turns their bodies into ResponseObjects. Each reader runs
 * validateResponseData first and returns a nil object when that fails, leaving the reason in the
 * error argument; only then does it look at the bytes. The JSON, XML and image readers narrow the
 * accepted content types in their constructors, while the plain reader accepts any. A reader also
 * acts before the reply: through applyLimits it fills in the size bound and deadline that a
 * request left open.
 */
#include "platform/net/HttpResponseSerializer.h"

#include "platform/net/ImageDecoder.h"
#include "platform/net/UrlErrors.h"

#include <algorithm>
#include <cctype>

namespace net {

namespace {

// The wording is only for messages. A status without its own case keeps its number: 418 gives
// "status 418", so the full message reads "Request failed: status 418 (418)".
std::string statusText(long status) {
  switch (status) {
    case 400: return "bad request";
    case 401: return "unauthorized";
    case 403: return "forbidden";
    case 404: return "not found";
    case 500: return "internal server error";
    case 502: return "bad gateway";
    case 503: return "service unavailable";
    default: return "status " + std::to_string(status);
  }
}

// Both validation failures are built here, so either one names the failing URL in userInfo and
// carries the whole response, from which a caller can read the status.
platform::Error responseError(long code, const std::string& description, const platform::HttpUrlResponse& response) {
  auto e = platform::Error::make(platform::kUrlErrorDomain, code, description);
  e.userInfo[kErrorFailingUrlStringKey] = response.url;
  e.response = response;
  return e;
}

}  // namespace

std::shared_ptr<HttpResponseSerializer> HttpResponseSerializer::serializer() {
  return std::make_shared<HttpResponseSerializer>();
}

// The setting for the kind is looked up on each call, not stored in the reader. Since replyKind()
// is virtual, this one body serves the derived readers too.
std::size_t HttpResponseSerializer::maximumResponseLength() const {
  return maximumResponseLength_ ? *maximumResponseLength_ : RequestLimits::forKind(replyKind()).maximumBodyBytes;
}

double HttpResponseSerializer::timeoutIntervalForResource() const {
  return timeoutIntervalForResource_ ? *timeoutIntervalForResource_ : RequestLimits::forKind(replyKind()).deadlineSeconds;
}

// Call this before the request is handed to a task. A request that states 500 bytes keeps 500 even
// if the reader allows 1000; a zero or negative deadline counts as open.
void HttpResponseSerializer::applyLimits(UrlRequest& request) const {
  if (request.maximumResponseLength == 0) request.maximumResponseLength = maximumResponseLength();
  if (request.timeoutIntervalForResource <= 0) request.timeoutIntervalForResource = timeoutIntervalForResource();
}

// Writes error only when it returns false. The status is checked before the content type, so a 404
// with an HTML page is reported as a bad response and not as an unacceptable type.
bool HttpResponseSerializer::validateResponseData(const platform::HttpUrlResponse& response,
                                                  const platform::Bytes& data,
                                                  std::optional<platform::Error>& error) const {
  if (response.statusCode < 200 || response.statusCode > 299) {
    error = responseError(platform::kUrlErrorBadServerResponse,
                          "Request failed: " + statusText(response.statusCode) + " (" +
                              std::to_string(response.statusCode) + ")",
                          response);
    return false;
  }
  // An empty body skips this check, which lets a 204 without any content type through. The lookup
  // is an exact match on mimeType(), so entries in the set must have the same form.
  if (acceptableContentTypes_ && !data.empty() && !acceptableContentTypes_->count(response.mimeType())) {
    error = responseError(platform::kUrlErrorCannotDecodeContentData,
                          "Request failed: unacceptable content-type: " + response.mimeType(), response);
    return false;
  }
  return true;
}

ResponseObject HttpResponseSerializer::responseObjectForResponseData(const platform::HttpUrlResponse& response,
                                                                     const platform::Bytes& data,
                                                                     std::optional<platform::Error>& error) const {
  if (!validateResponseData(response, data, error)) return {};
  return ResponseObject::data(data);
}

// --- JSON ---

std::shared_ptr<JsonResponseSerializer> JsonResponseSerializer::serializer() {
  return std::make_shared<JsonResponseSerializer>();
}

JsonResponseSerializer::JsonResponseSerializer() {
  acceptableContentTypes_ = std::set<std::string>{"application/json", "text/json", "text/javascript"};
}

ResponseObject JsonResponseSerializer::responseObjectForResponseData(const platform::HttpUrlResponse& response,
                                                                     const platform::Bytes& data,
                                                                     std::optional<platform::Error>& error) const {
  if (!validateResponseData(response, data, error)) return {};
  // all_of is true for an empty range, so a body of zero bytes and one of spaces or line ends both
  // end as nil without an error. Taking uint8_t keeps the argument within the range isspace
  // accepts.
  bool blank = std::all_of(data.begin(), data.end(), [](std::uint8_t c) { return std::isspace(c); });
  if (blank) return {};
  // Nesting is bounded before anything is built (platform::JsonLimits); the size was bounded on arrival.
  platform::JsonLimits limits;
  // Raises the parser's byte limit to the size of this body when it is larger, so a reply that a
  // generous request limit let in is not refused here for its length.
  limits.maxBytes = std::max(limits.maxBytes, data.size());
  auto parsed = platform::parseJson(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), limits);
  // Bad syntax and nesting past the limit end in the same error. It is filled in by hand because
  // responseError always uses the URL error domain.
  if (!parsed) {
    error = platform::Error::make(platform::kCocoaErrorDomain, kCocoaPropertyListReadCorruptError,
                                  "The data couldn't be read because it isn't in the correct format.");
    error->userInfo[kErrorFailingUrlStringKey] = response.url;
    error->response = response;
    return {};
  }
  // A JSON null also arrives here and becomes an object of kind Json, not Nil.
  return ResponseObject::json(std::move(*parsed));
}

// --- XML ---

std::shared_ptr<XmlParserResponseSerializer> XmlParserResponseSerializer::serializer() {
  return std::make_shared<XmlParserResponseSerializer>();
}

XmlParserResponseSerializer::XmlParserResponseSerializer() {
  acceptableContentTypes_ = std::set<std::string>{"application/xml", "text/xml"};
}

ResponseObject XmlParserResponseSerializer::responseObjectForResponseData(
    const platform::HttpUrlResponse& response, const platform::Bytes& data, std::optional<platform::Error>& error) const {
  if (!validateResponseData(response, data, error)) return {};
  // No error is set for malformed markup at this point, since nothing has been parsed yet.
  return ResponseObject::xml(XmlReader::initWithData(data));
}

// --- Images ---

std::shared_ptr<ImageResponseSerializer> ImageResponseSerializer::serializer() {
  return std::make_shared<ImageResponseSerializer>();
}

ImageResponseSerializer::ImageResponseSerializer() {
  acceptableContentTypes_ = std::set<std::string>{"image/tiff",  "image/jpeg",  "image/jpg",     "image/gif",
                                                  "image/png",   "image/ico",   "image/x-icon",  "image/bmp",
                                                  "image/x-bmp", "image/x-xbitmap", "image/x-win-bitmap"};
}

ResponseObject ImageResponseSerializer::responseObjectForResponseData(const platform::HttpUrlResponse& response,
                                                                      const platform::Bytes& data,
                                                                      std::optional<platform::Error>& error) const {
  if (!validateResponseData(response, data, error)) return {};
  auto bitmap = ImageDecoder::decode(data);
  // The error stays unset here, so a session reports success with a nil object. Callers of the
  // image reader have to test isNil() or image() before using the result.
  if (!bitmap) return {};
  return ResponseObject::image(std::move(bitmap));
}

}  // namespace net
