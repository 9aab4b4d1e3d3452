#pragma once
// An error as the application sees it: a domain, a code, a userInfo dictionary and, for errors of
// HTTP requests, the response they came with.

#include "platform/foundation/Value.h"

#include <map>
#include <optional>
#include <string>

namespace platform {

// Header names compare without regard to case, as HTTP says.
struct CaseInsensitiveLess {
  bool operator()(const std::string& a, const std::string& b) const;
};
using HeaderMap = std::map<std::string, std::string, CaseInsensitiveLess>;

struct HttpUrlResponse {
  long statusCode = 0;
  std::string url;
  HeaderMap headers;
  std::string mimeType() const;  // Content-Type without parameters
};

// Well-known domains and codes of the platform.
inline constexpr const char* kUrlErrorDomain = "NSURLErrorDomain";
inline constexpr const char* kCocoaErrorDomain = "NSCocoaErrorDomain";
inline constexpr long kUrlErrorCancelled = -999;
inline constexpr long kUrlErrorBadUrl = -1000;
inline constexpr long kUrlErrorTimedOut = -1001;
inline constexpr long kUrlErrorCannotConnectToHost = -1004;
inline constexpr long kUrlErrorNotConnectedToInternet = -1009;
inline constexpr long kUrlErrorBadServerResponse = -1011;
inline constexpr long kUrlErrorSecureConnectionFailed = -1200;
inline constexpr long kUrlErrorCannotDecodeContentData = -1016;

struct Error {
  std::string domain;
  long code = 0;
  Value userInfo = Value::object();
  std::optional<HttpUrlResponse> response;

  static Error make(std::string domain, long code, std::string description = {});
  std::string localizedDescription() const;
};

}  // namespace platform
