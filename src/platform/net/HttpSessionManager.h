#pragma once
// A session of the HTTP client: a request serializer (headers and time-out that stay for later requests,
// form or JSON bodies) and a response reader (JSON by default). Requests run concurrently on the main run
// loop; success and failure blocks run on the main thread, once, and are released right after. A request
// keeps alive whatever its blocks capture until then, so a model that lets go of itself mid-request still
// hears the reply.

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/net/HttpRequestSerializer.h"
#include "platform/net/HttpResponseSerializer.h"
#include "platform/net/SessionDataTask.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace net {

class HttpSessionManager : public std::enable_shared_from_this<HttpSessionManager> {
 public:
  // responseObject is nil for an empty body (ResponseObject::isNil); task->response() holds the status,
  // the URL and the headers.
  using Success = std::function<void(const std::shared_ptr<SessionDataTask>& task, const ResponseObject& responseObject)>;
  // Transport failures (-1001, -1004, -1009, -999, ...) and reader failures (-1011 for a status outside
  // 200-299, -1016, Cocoa 3840); reader failures carry the HTTP response in error.response.
  using Failure = std::function<void(const std::shared_ptr<SessionDataTask>& task, const platform::Error& error)>;
  using CompletionHandler = std::function<void(const std::optional<platform::HttpUrlResponse>& response,
                                               const ResponseObject& responseObject,
                                               const std::optional<platform::Error>& error)>;

  static std::shared_ptr<HttpSessionManager> manager();
  // Relative URL strings of later requests resolve against the base.
  static std::shared_ptr<HttpSessionManager> initWithBaseURL(const std::string& baseUrl);
  HttpSessionManager() = default;

  std::shared_ptr<HttpRequestSerializer> requestSerializer() const { return requestSerializer_; }
  void setRequestSerializer(std::shared_ptr<HttpRequestSerializer> s) { requestSerializer_ = std::move(s); }
  std::shared_ptr<HttpResponseSerializer> responseSerializer() const { return responseSerializer_; }
  void setResponseSerializer(std::shared_ptr<HttpResponseSerializer> s) { responseSerializer_ = std::move(s); }
  const std::optional<std::string>& baseURL() const { return baseUrl_; }

  // GET with the parameters (a dictionary, or null) in the query. Started at once; safe from any thread.
  std::shared_ptr<SessionDataTask> GET(const std::string& url, const platform::Value& parameters, Success success,
                                      Failure failure);
  // POST with the parameters as the body: form fields or a JSON document, by the request serializer.
  std::shared_ptr<SessionDataTask> POST(const std::string& url, const platform::Value& parameters, Success success,
                                       Failure failure);
  // A task for a request built by the caller (its own headers and time-out; the serializer's are not
  // added), read by this session's response reader. Not started: call resume().
  std::shared_ptr<SessionDataTask> dataTaskWithRequestCompletionHandler(const UrlRequest& request,
                                                                       CompletionHandler completion);

 private:
  std::shared_ptr<SessionDataTask> start(const std::string& method, const std::string& url,
                                         const platform::Value& parameters, Success success, Failure failure);
  std::string resolve(const std::string& url) const;

  std::optional<std::string> baseUrl_;
  std::shared_ptr<HttpRequestSerializer> requestSerializer_ = HttpRequestSerializer::serializer();
  std::shared_ptr<HttpResponseSerializer> responseSerializer_ = JsonResponseSerializer::serializer();
};

}  // namespace net
