#pragma once
// A request as the session sends it: method, URL, headers, body and its time-out.

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>

namespace net {

struct UrlRequest {
  enum class CachePolicy { UseProtocolCachePolicy, ReloadIgnoringLocalCacheData };

  std::string url;
  std::string httpMethod = "GET";
  platform::HeaderMap allHTTPHeaderFields;
  platform::Bytes httpBody;
  // Seconds without any progress (connecting, sending or receiving) after which the request fails with
  // -1001. It is an idle limit, not a limit on the whole transfer.
  double timeoutInterval = 60;
  // Seconds the whole request may take, however steadily bytes arrive; past it the request fails with
  // -1001. 0: the limit of the session's response reader (RequestLimits).
  double timeoutIntervalForResource = 0;
  // Body bytes accepted (after decompression); a longer reply fails with -1103. 0: the limit of the
  // session's response reader (RequestLimits).
  std::size_t maximumResponseLength = 0;
  // Kept for callers that state it; there is no response cache, so every request goes to the network.
  CachePolicy cachePolicy = CachePolicy::UseProtocolCachePolicy;

  static UrlRequest requestWithUrl(std::string url) {
    UrlRequest r;
    r.url = std::move(url);
    return r;
  }
  // An empty optional removes the header.
  void setValueForHTTPHeaderField(const std::optional<std::string>& value, const std::string& field) {
    if (value) allHTTPHeaderFields[field] = *value;
    else allHTTPHeaderFields.erase(field);
  }
  std::optional<std::string> valueForHTTPHeaderField(const std::string& field) const {
    auto it = allHTTPHeaderFields.find(field);
    if (it == allHTTPHeaderFields.end()) return std::nullopt;
    return it->second;
  }
};

}  // namespace net
