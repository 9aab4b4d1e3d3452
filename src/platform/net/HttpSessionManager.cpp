/*
 * Starts HTTP requests and routes their outcome to the caller's blocks. GET and POST share start,
 * which resolves the URL, has the request serializer build the request, fills open limits from the
 * reader and resumes the task. A request built by the caller takes the same path for URL and
 * limits but bypasses the request serializer and is returned unstarted. When a task ends, a
 * transport error is passed straight on; otherwise the reader captured at creation decides between
 * object and error.
 */
#include "platform/net/HttpSessionManager.h"

#include <curl/curl.h>

namespace net {

std::shared_ptr<HttpSessionManager> HttpSessionManager::manager() { return std::make_shared<HttpSessionManager>(); }

std::shared_ptr<HttpSessionManager> HttpSessionManager::initWithBaseURL(const std::string& baseUrl) {
  auto m = std::make_shared<HttpSessionManager>();
  m->baseUrl_ = baseUrl;
  return m;
}

// With a base path of /api/ the string "list" gives /api/list, but with /api it gives /list,
// because the last segment is replaced. An absolute URL replaces the base altogether.
std::string HttpSessionManager::resolve(const std::string& url) const {
  if (!baseUrl_) return url;
  CURLU* u = curl_url();
  // Starting from the input means that any libcurl step that fails below returns the string as it
  // was given.
  std::string out = url;
  // The order of the two calls matters: the second is resolved against the URL already held by the
  // handle.
  if (curl_url_set(u, CURLUPART_URL, baseUrl_->c_str(), 0) == CURLUE_OK &&
      curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char* full = nullptr;
    if (curl_url_get(u, CURLUPART_URL, &full, 0) == CURLUE_OK && full) {
      out = full;
      // libcurl allocated this string, so it is copied into out first and then released with
      // curl_free.
      curl_free(full);
    }
  }
  curl_url_cleanup(u);
  return out;
}

std::shared_ptr<SessionDataTask> HttpSessionManager::GET(const std::string& url, const platform::Value& parameters,
                                                        Success success, Failure failure) {
  return start("GET", url, parameters, std::move(success), std::move(failure));
}

std::shared_ptr<SessionDataTask> HttpSessionManager::POST(const std::string& url, const platform::Value& parameters,
                                                         Success success, Failure failure) {
  return start("POST", url, parameters, std::move(success), std::move(failure));
}

std::shared_ptr<SessionDataTask> HttpSessionManager::start(const std::string& method, const std::string& url,
                                                           const platform::Value& parameters, Success success,
                                                           Failure failure) {
  UrlRequest request = requestSerializer_->requestWithMethodURLStringParameters(method, resolve(url), parameters);
  // The reader in place now reads this reply, even if the session's reader is swapped before it arrives.
  auto reader = responseSerializer_;
  // Runs after the serializer, because only fields still open in the finished request are filled.
  reader->applyLimits(request);
  auto task = std::make_shared<SessionDataTask>(
      std::move(request),
      [reader, success = std::move(success), failure = std::move(failure)](
          const std::shared_ptr<SessionDataTask>& task, const platform::Bytes& body,
          const std::optional<platform::Error>& transportError) {
        // On a transport error the body is not read, even if part of it arrived.
        if (transportError) {
          if (failure) failure(task, *transportError);
          return;
        }
        std::optional<platform::Error> error;
        ResponseObject object;
        // Without a transport error but also without a response there is nothing to validate, so
        // this counts as a bad server response. Success therefore always sees a task that has a
        // response.
        if (task->response()) object = reader->responseObjectForResponseData(*task->response(), body, error);
        else error = platform::Error::make(platform::kUrlErrorDomain, platform::kUrlErrorBadServerResponse);
        if (error) {
          if (failure) failure(task, *error);
        } else if (success) {
          success(task, object);
        }
      });
  task->resume();
  return task;
}

std::shared_ptr<SessionDataTask> HttpSessionManager::dataTaskWithRequestCompletionHandler(const UrlRequest& request,
                                                                                         CompletionHandler completion) {
  // Works on a copy, so the caller's request keeps its own URL and open limits and can be used
  // again.
  UrlRequest r = request;
  r.url = resolve(r.url);
  auto reader = responseSerializer_;
  reader->applyLimits(r);
  return std::make_shared<SessionDataTask>(
      std::move(r), [reader, completion = std::move(completion)](const std::shared_ptr<SessionDataTask>& task,
                                                                const platform::Bytes& body,
                                                                const std::optional<platform::Error>& transportError) {
        // Without a completion block the body is not read at all.
        if (!completion) return;
        if (transportError) {
          completion(task->response(), ResponseObject(), transportError);
          return;
        }
        std::optional<platform::Error> error;
        ResponseObject object;
        if (task->response()) object = reader->responseObjectForResponseData(*task->response(), body, error);
        else error = platform::Error::make(platform::kUrlErrorDomain, platform::kUrlErrorBadServerResponse);
        // One call covers both outcomes, so the block has to look at error first. After a reader
        // error the object is nil but the response is still passed.
        completion(task->response(), object, error);
      });
}

}  // namespace net
