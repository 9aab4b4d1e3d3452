/*
 * Turns a configuration request into a cold observable: the URL is built when the method is
 * called, but the GET goes out on subscription. The reply passes through
 * RMQConfiguration::fromDocument and ends in one value with completion, or in one error. The
 * layout requests use appendQuery too.
 */
#include "platform/clients/RMQConfigurationManager.h"

#include "platform/foundation/Url.h"
#include "platform/net/HttpSessionManager.h"

namespace clients {

std::string appendQuery(const std::string& url, const std::string& encodedQuery) {
  if (encodedQuery.empty()) return url;
  // "conf" plus "brand=2" gives "conf?brand=2"; "conf?x=1" already has a query, so it becomes
  // "conf?x=1&brand=2".
  char joiner = url.find('?') == std::string::npos ? '?' : '&';
  return url + joiner + encodedQuery;
}

RMQConfigurationManager::ConfigurationObservable RMQConfigurationManager::initializeDeviceIDBrandVersion(
    const std::string& configurationUrl, const std::string& deviceId, long brand, const std::string& version) {
  ++requests_;
  platform::UrlQuery query{{"brand", std::to_string(brand)}, {"device", deviceId}, {"version", version}};
  std::string url = appendQuery(configurationUrl, query.encoded());
  return ConfigurationObservable::create([url](std::shared_ptr<platform::Subscriber<std::shared_ptr<RMQConfiguration>>> s) {
    auto session = net::HttpSessionManager::manager();
    auto task = session->GET(
        url, platform::Value::object(),
        [s](const std::shared_ptr<net::SessionDataTask>& task, const net::ResponseObject& object) {
          const platform::Value* doc = object.json();
          // A body without JSON and JSON that is not an object both leave config null, so they
          // share error 1.
          auto config = doc ? RMQConfiguration::fromDocument(*doc) : nullptr;
          if (!config) {
            platform::Error e = platform::Error::make(kConfigurationErrorDomain, 1, "unreadable configuration");
            e.response = task->response();
            s->onError(e);
            return;
          }
          s->onNext(config);
          s->onCompleted();
        },
        [s](const std::shared_ptr<net::SessionDataTask>&, const platform::Error& error) { s->onError(error); });
    // Disposing of the subscription cancels its own request and no other.
    return platform::Disposable([task] {
      if (task) task->cancel();
    });
  });
}

}  // namespace clients
