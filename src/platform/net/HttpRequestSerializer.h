#pragma once
// Turns a method, a URL and a parameter dictionary into a request. The headers and the time-out set here
// stay for every later request made through the session that holds this serializer, until they are set
// again: that is how a model's "Authorization" or "appversion" header reaches all its requests.

#include "platform/net/UrlRequest.h"

#include <memory>

namespace net {

class HttpRequestSerializer {
 public:
  // Form-encoded bodies ("application/x-www-form-urlencoded").
  static std::shared_ptr<HttpRequestSerializer> serializer();
  HttpRequestSerializer() = default;
  virtual ~HttpRequestSerializer() = default;

  // An empty optional removes the header.
  void setValueForHTTPHeaderField(const std::optional<std::string>& value, const std::string& field);
  std::optional<std::string> valueForHTTPHeaderField(const std::string& field) const;
  const platform::HeaderMap& HTTPRequestHeaders() const { return headers_; }

  double timeoutInterval() const { return timeoutInterval_; }
  void setTimeoutInterval(double seconds) { timeoutInterval_ = seconds; }

  // GET, HEAD and DELETE carry the parameters in the query; other methods carry them in the body.
  // Parameters are a dictionary (or null for none).
  UrlRequest requestWithMethodURLStringParameters(const std::string& method, const std::string& url,
                                                  const platform::Value& parameters) const;

  // "a=1&b=x%20y": keys in ascending order, nested arrays as "k[]=v", nested dictionaries as "k[s]=v".
  static std::string queryStringFromParameters(const platform::Value& parameters);
  static std::string percentEscape(const std::string& text);

 protected:
  virtual void encodeBody(UrlRequest& request, const platform::Value& parameters) const;

 private:
  platform::HeaderMap headers_;
  double timeoutInterval_ = 60;
};

// JSON documents as bodies ("application/json"); the query of GET requests is encoded as above.
class JsonRequestSerializer : public HttpRequestSerializer {
 public:
  static std::shared_ptr<JsonRequestSerializer> serializer();

 protected:
  void encodeBody(UrlRequest& request, const platform::Value& parameters) const override;
};

}  // namespace net
