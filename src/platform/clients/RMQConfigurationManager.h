#pragma once
// The configuration library: each subscription to the observable of initialize... fetches the
// configuration document once over HTTP and delivers one RMQConfiguration, or an error.
//
// Request: GET <configuration URL> with the query fields "brand" (generic brand number), "device" (platform
// code) and "version" (application version) added; the reply is the JSON document read by
// RMQConfiguration::fromDocument. A status outside 200-299, an empty body or a body that is not a JSON
// object is an error. Values and errors are delivered on the main thread.

#include "platform/clients/RMQConfiguration.h"
#include "platform/foundation/Observable.h"

#include <memory>
#include <string>

namespace clients {

inline constexpr const char* kConfigurationErrorDomain = "RMQConfigurationManager";

class RMQConfigurationManager {
 public:
  using ConfigurationObservable = platform::Observable<std::shared_ptr<RMQConfiguration>>;

  ConfigurationObservable initializeDeviceIDBrandVersion(const std::string& configurationUrl,
                                                         const std::string& deviceId, long brand,
                                                         const std::string& version);
  // Subscriptions started through this manager (a test hook: one per fetch).
  long requestCount() const { return requests_; }

 private:
  long requests_ = 0;
};

// Appends query fields to a URL that may already carry a query.
std::string appendQuery(const std::string& url, const std::string& encodedQuery);

}  // namespace clients
