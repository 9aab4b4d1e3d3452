#pragma once
// The cookie store shared by every session of the process. Cookies set by replies are kept and sent back
// with later requests to matching hosts; the application can list, find, set and delete them, and move a
// cookie in and out of a property dictionary (the settings store keeps the identity cookie in the keychain
// that way). Backed by libcurl's own cookie engine in a share handle that every transfer uses, so the
// matching rules (domain, path, secure, expiry) are curl's.

#include "platform/foundation/Date.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace net {

// Keys of a cookie's property dictionary, as the platform names them.
inline constexpr const char* kHttpCookieName = "Name";
inline constexpr const char* kHttpCookieValue = "Value";
inline constexpr const char* kHttpCookieDomain = "Domain";
inline constexpr const char* kHttpCookiePath = "Path";
inline constexpr const char* kHttpCookieExpires = "Expires";
inline constexpr const char* kHttpCookieSecure = "Secure";
inline constexpr const char* kHttpCookieHttpOnly = "HttpOnly";
inline constexpr const char* kHttpCookieDiscard = "Discard";
inline constexpr const char* kHttpCookieVersion = "Version";

struct HttpCookie {
  std::string name;
  std::string value;
  // A leading dot means the cookie also goes to every subdomain; without it, to that host only.
  std::string domain;
  std::string path = "/";
  std::optional<platform::Date> expiresDate;  // none: ends with the session
  bool secure = false;
  bool httpOnly = false;

  bool isSessionOnly() const { return !expiresDate; }
  // Name, Value, Domain, Path, Version; Expires (a date) or Discard "TRUE"; Secure and HttpOnly "TRUE" when set.
  platform::Value properties() const;
  // Needs Name, Value and Domain; Path defaults to "/". Expires may be a date or seconds since 1970; Secure,
  // HttpOnly and Discard accept true or "TRUE". Nothing when a field is missing or holds a control
  // character, or a name holds characters a cookie name cannot have.
  static std::optional<HttpCookie> cookieWithProperties(const platform::Value& properties);
  // One line of the cookie list curl keeps (its Netscape format: [#HttpOnly_]domain, subdomains flag, path,
  // secure flag, expiry in seconds since 1970, name, value, separated by tabs); nothing for a comment or
  // a line with too few fields.
  static std::optional<HttpCookie> fromCookieListLine(const std::string& line);

  bool operator==(const HttpCookie&) const = default;
};

class CookieStorage {
 public:
  static std::shared_ptr<CookieStorage> sharedStorage();
  CookieStorage();
  ~CookieStorage();
  CookieStorage(const CookieStorage&) = delete;
  CookieStorage& operator=(const CookieStorage&) = delete;

  // Every unexpired cookie, in the store's order. Safe from any thread.
  std::vector<HttpCookie> cookies() const;
  // The first cookie of that name in the store's order.
  std::optional<HttpCookie> cookieNamed(const std::string& name) const;
  // Adds the cookie, replacing one of the same name, domain and path.
  void setCookie(const HttpCookie& cookie);
  // Removes the cookie of the same name, domain and path.
  void deleteCookie(const HttpCookie& cookie);

  // The libcurl share handle that transfers attach to. Network layer only.
  void* curlShare() const { return share_; }

 private:
  void replaceAll(const std::vector<HttpCookie>& cookies);
  void addLine(const std::string& line);
  std::vector<std::string> lines() const;

  void* share_ = nullptr;
  void* control_ = nullptr;  // an easy handle on the share, used to read and write the cookie list
  mutable std::mutex controlMutex_;
  std::mutex shareLocks_[8];
  friend struct ShareLocking;
};

}  // namespace net
