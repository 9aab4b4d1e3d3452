#pragma once
// Response readers: they check a reply (status 200-299, an acceptable content type) and turn its body into
// the object handed to the success block. The plain reader gives the bytes; the JSON reader (the session's
// default) a Value; the XML reader an XmlReader over the body; the image reader a decoded bitmap.

#include <cstddef>  // Bitmap.h uses size_t without including it

#include "platform/foundation/Bitmap.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/net/RequestLimits.h"
#include "platform/net/UrlRequest.h"
#include "platform/net/XmlReader.h"

#include <memory>
#include <optional>
#include <set>
#include <string>

namespace net {

// What a reader made of a body. Nil when the body was empty (or whitespace for the JSON reader), which
// callers tell apart from any JSON value, null included.
class ResponseObject {
 public:
  enum class Kind { Nil, Json, Data, Xml, Image };
  ResponseObject() = default;
  static ResponseObject json(platform::Value v) {
    ResponseObject r(Kind::Json);
    r.json_ = std::move(v);
    return r;
  }
  static ResponseObject data(platform::Bytes b) {
    ResponseObject r(Kind::Data);
    r.data_ = std::move(b);
    return r;
  }
  static ResponseObject xml(std::shared_ptr<XmlReader> x) {
    ResponseObject r(Kind::Xml);
    r.xml_ = std::move(x);
    return r;
  }
  static ResponseObject image(std::shared_ptr<const platform::Bitmap> b) {
    ResponseObject r(Kind::Image);
    r.image_ = std::move(b);
    return r;
  }

  Kind kind() const { return kind_; }
  bool isNil() const { return kind_ == Kind::Nil; }
  // Each accessor gives nothing when the object is of another kind.
  const platform::Value* json() const { return kind_ == Kind::Json ? &json_ : nullptr; }
  const platform::Bytes* data() const { return kind_ == Kind::Data ? &data_ : nullptr; }
  std::shared_ptr<XmlReader> xml() const { return xml_; }
  std::shared_ptr<const platform::Bitmap> image() const { return image_; }

 private:
  explicit ResponseObject(Kind k) : kind_(k) {}
  Kind kind_ = Kind::Nil;
  platform::Value json_;
  platform::Bytes data_;
  std::shared_ptr<XmlReader> xml_;
  std::shared_ptr<const platform::Bitmap> image_;
};

class HttpResponseSerializer {
 public:
  // Gives the body as bytes; any content type.
  static std::shared_ptr<HttpResponseSerializer> serializer();
  HttpResponseSerializer() = default;
  virtual ~HttpResponseSerializer() = default;

  // Content types (without parameters, lower case) that are accepted; an empty optional accepts any.
  const std::optional<std::set<std::string>>& acceptableContentTypes() const { return acceptableContentTypes_; }
  void setAcceptableContentTypes(std::optional<std::set<std::string>> types) { acceptableContentTypes_ = std::move(types); }

  // The kind of reply this reader reads, which gives the default limits of its requests.
  virtual ReplyKind replyKind() const { return ReplyKind::Data; }
  // Body bytes accepted per reply and the deadline of a whole request: this reader's own when set, else
  // those of its kind (RequestLimits). A request that states its own keeps them.
  std::size_t maximumResponseLength() const;
  void setMaximumResponseLength(std::optional<std::size_t> bytes) { maximumResponseLength_ = bytes; }
  double timeoutIntervalForResource() const;
  void setTimeoutIntervalForResource(std::optional<double> seconds) { timeoutIntervalForResource_ = seconds; }
  // Fills in the limits a request left open (0).
  void applyLimits(UrlRequest& request) const;

  // A status outside 200-299 gives -1011 (bad server response); a non-empty body of a content type that is
  // not acceptable gives -1016 (cannot decode content data). Either error carries the response.
  bool validateResponseData(const platform::HttpUrlResponse& response, const platform::Bytes& data,
                            std::optional<platform::Error>& error) const;
  // Validates, then reads the body. On error the object is nil.
  virtual ResponseObject responseObjectForResponseData(const platform::HttpUrlResponse& response,
                                                       const platform::Bytes& data,
                                                       std::optional<platform::Error>& error) const;

 protected:
  std::optional<std::set<std::string>> acceptableContentTypes_;
  std::optional<std::size_t> maximumResponseLength_;
  std::optional<double> timeoutIntervalForResource_;
};

class JsonResponseSerializer : public HttpResponseSerializer {
 public:
  static std::shared_ptr<JsonResponseSerializer> serializer();
  JsonResponseSerializer();
  ReplyKind replyKind() const override { return ReplyKind::Json; }
  // An empty or blank body gives nil; text that is not JSON gives a Cocoa error 3840.
  ResponseObject responseObjectForResponseData(const platform::HttpUrlResponse& response,
                                               const platform::Bytes& data,
                                               std::optional<platform::Error>& error) const override;
};

class XmlParserResponseSerializer : public HttpResponseSerializer {
 public:
  static std::shared_ptr<XmlParserResponseSerializer> serializer();
  XmlParserResponseSerializer();
  ReplyKind replyKind() const override { return ReplyKind::Xml; }
  // An XmlReader over the body, not yet parsed: the caller sets its delegate and parses.
  ResponseObject responseObjectForResponseData(const platform::HttpUrlResponse& response,
                                               const platform::Bytes& data,
                                               std::optional<platform::Error>& error) const override;
};

class ImageResponseSerializer : public HttpResponseSerializer {
 public:
  static std::shared_ptr<ImageResponseSerializer> serializer();
  ImageResponseSerializer();
  ReplyKind replyKind() const override { return ReplyKind::Image; }
  // The decoded image (PNG, JPEG); nil when the body cannot be decoded.
  ResponseObject responseObjectForResponseData(const platform::HttpUrlResponse& response,
                                               const platform::Bytes& data,
                                               std::optional<platform::Error>& error) const override;
};

}  // namespace net
