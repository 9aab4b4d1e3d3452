/*
 * Translates cookies between a struct, a property dictionary and curl's text lines, and stores
 * them in curl's cookie engine. The constructor sets up a share handle and attaches one easy
 * handle, through which the list is read and written. Reading goes from lines through
 * fromCookieListLine to an expiry check; writing goes through netscapeLine to addLine.
 * controlMutex_ guards the easy handle, while the shareLocks_ are taken by curl itself around the
 * shared data.
 */
#include "platform/net/CookieStorage.h"

#include "platform/foundation/Singletons.h"
#include "platform/net/CurlGlobal.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <sstream>

namespace net {

// curl calls this pair around its own access to shared data, on whichever thread a transfer runs.
// The user pointer is the storage that the constructor registered.
struct ShareLocking {
  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* userp) {
    auto* storage = static_cast<CookieStorage*>(userp);
    // Each kind of data maps to one mutex, and the remainder keeps the index inside the array of
    // eight. unlock must use the same mapping.
    storage->shareLocks_[size_t(data) % 8].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* userp) {
    auto* storage = static_cast<CookieStorage*>(userp);
    storage->shareLocks_[size_t(data) % 8].unlock();
  }
};

namespace {

// The unsigned parameter matters: as a signed char, a UTF-8 byte of 0x80 or more would be negative
// and count as a control character.
bool hasControl(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

bool validName(const std::string& s) {
  if (s.empty() || hasControl(s)) return false;
  return std::none_of(s.begin(), s.end(), [](char c) { return c == ';' || c == '=' || c == ',' || c == ' '; });
}

// A missing key, or a value that is not a boolean, number or string, counts as false. Text is
// compared without regard to case, so "TRUE" and "Yes" both count as true.
bool flagOf(const platform::Value& props, const char* key) {
  auto* v = platform::find(props, key);
  if (!v) return false;
  if (v->is_boolean()) return v->get<bool>();
  if (v->is_number()) return v->get<double>() != 0;
  if (v->is_string()) {
    std::string s = v->get<std::string>();
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s == "true" || s == "yes" || s == "1";
  }
  return false;
}

// The expiry as curl's list holds it: 0 for a session cookie, else whole seconds since 1970. An expiry
// before 1970 becomes 1 (already expired); one past the year 9999, or not a number, is held at the end of
// 9999, so that no date converts to an integer it cannot fit.
long long listExpiry(const HttpCookie& c) {
  if (!c.expiresDate) return 0;
  constexpr double kLatest = 253402300799.0;  // 9999-12-31 23:59:59 UTC
  // Rounds up so that a cookie does not end early: 100.2 becomes 101.
  const double s = std::ceil(c.expiresDate->secondsSince1970);
  // Written as a negated comparison because NaN fails every comparison and so ends up here, before
  // the cast.
  if (!(s < kLatest)) return static_cast<long long>(kLatest);
  // The floor is 1, since 0 would turn an expired cookie into a session cookie.
  return s <= 1 ? 1 : static_cast<long long>(s);
}

// One line of curl's Netscape cookie format:
// [#HttpOnly_]domain  subdomains  path  secure  expires  name  value
std::string netscapeLine(const HttpCookie& c) {
  bool tail = !c.domain.empty() && c.domain[0] == '.';
  std::ostringstream out;
  out << (c.httpOnly ? "#HttpOnly_" : "") << c.domain << '\t' << (tail ? "TRUE" : "FALSE") << '\t'
      << (c.path.empty() ? "/" : c.path) << '\t' << (c.secure ? "TRUE" : "FALSE") << '\t'
      << listExpiry(c) << '\t' << c.name << '\t' << c.value;
  return out.str();
}

}  // namespace

std::optional<HttpCookie> HttpCookie::fromCookieListLine(const std::string& text) {
  std::string line = text;
  HttpCookie c;
  static const std::string kHttpOnly = "#HttpOnly_";
  // Must be tested before the plain "#" check, or HttpOnly cookies would be skipped as comments.
  if (line.rfind(kHttpOnly, 0) == 0) {
    c.httpOnly = true;
    line = line.substr(kHttpOnly.size());
  } else if (!line.empty() && line[0] == '#') {
    return std::nullopt;
  }
  // Empty fields are kept, so the positions below stay right; a line ending in a tab after the
  // name gives seven fields, the last one empty.
  std::vector<std::string> f;
  size_t start = 0;
  while (true) {
    size_t tab = line.find('\t', start);
    f.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  // Six fields are enough, because the value may be missing and is then read as empty.
  if (f.size() < 6) return std::nullopt;
  c.domain = f[0];
  // The struct has no subdomains flag; the leading dot stands for it, and netscapeLine turns it
  // back into TRUE.
  if (f[1] == "TRUE" && !c.domain.empty() && c.domain[0] != '.') c.domain = "." + c.domain;
  c.path = f[2];
  c.secure = f[3] == "TRUE";
  // Text that is not a number reads as 0, which makes a session cookie.
  long long expires = std::atoll(f[4].c_str());
  if (expires > 0) c.expiresDate = platform::Date::fromSecondsSince1970(double(expires));
  c.name = f[5];
  c.value = f.size() > 6 ? f[6] : "";
  return c;
}

platform::Value HttpCookie::properties() const {
  platform::Value p = platform::Value::object();
  p[kHttpCookieName] = name;
  p[kHttpCookieValue] = value;
  p[kHttpCookieDomain] = domain;
  p[kHttpCookiePath] = path;
  p[kHttpCookieVersion] = "0";
  if (expiresDate) p[kHttpCookieExpires] = platform::valueFromDate(expiresDate->secondsSince1970);
  else p[kHttpCookieDiscard] = "TRUE";
  if (secure) p[kHttpCookieSecure] = "TRUE";
  if (httpOnly) p[kHttpCookieHttpOnly] = "TRUE";
  return p;
}

std::optional<HttpCookie> HttpCookie::cookieWithProperties(const platform::Value& props) {
  if (!props.is_object()) return std::nullopt;
  auto text = [&](const char* key) -> std::optional<std::string> {
    auto* v = platform::find(props, key);
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
  };
  HttpCookie c;
  auto name = text(kHttpCookieName), value = text(kHttpCookieValue), domain = text(kHttpCookieDomain);
  // A URL given as the domain is refused because of its slashes.
  if (!name || !value || !domain || !validName(*name) || hasControl(*value) || domain->empty() ||
      hasControl(*domain) || domain->find_first_of(" ;/") != std::string::npos)
    return std::nullopt;
  c.name = *name;
  c.value = *value;
  c.domain = *domain;
  if (auto path = text(kHttpCookiePath)) {
    if (hasControl(*path)) return std::nullopt;
    c.path = path->empty() ? "/" : *path;
  }
  if (auto* e = platform::find(props, kHttpCookieExpires)) {
    if (auto d = platform::dateOf(*e)) c.expiresDate = platform::Date::fromSecondsSince1970(*d);
    else if (e->is_number()) c.expiresDate = platform::Date::fromSecondsSince1970(e->get<double>());
  }
  // Has to follow the reading of Expires: when both are present, Discard wins and the cookie ends
  // with the session.
  if (flagOf(props, kHttpCookieDiscard)) c.expiresDate.reset();
  c.secure = flagOf(props, kHttpCookieSecure);
  c.httpOnly = flagOf(props, kHttpCookieHttpOnly);
  return c;
}

std::shared_ptr<CookieStorage> CookieStorage::sharedStorage() {
  return platform::Singletons::get<CookieStorage>();
}

CookieStorage::CookieStorage() {
  ensureCurlGlobalInit();
  CURLSH* share = curl_share_init();
  // The locks and the shared data must be set before a handle attaches, because curl refuses to
  // change a share that is in use.
  curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &ShareLocking::lock);
  curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &ShareLocking::unlock);
  // curl keeps this raw pointer, so the storage must stay at its address for as long as the share
  // exists.
  curl_share_setopt(share, CURLSHOPT_USERDATA, this);
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
  share_ = share;
  CURL* control = curl_easy_init();
  curl_easy_setopt(control, CURLOPT_SHARE, share);
  curl_easy_setopt(control, CURLOPT_COOKIEFILE, "");  // switches the cookie engine on, reads no file
  control_ = control;
}

CookieStorage::~CookieStorage() {
  // The easy handle goes first, as curl does not free a share that still has a handle attached.
  curl_easy_cleanup(static_cast<CURL*>(control_));
  curl_share_cleanup(static_cast<CURLSH*>(share_));
}

std::vector<std::string> CookieStorage::lines() const {
  // An easy handle must not be used by two threads at once; the share locks protect the cookies,
  // not this handle.
  std::lock_guard lock(controlMutex_);
  curl_slist* list = nullptr;
  std::vector<std::string> out;
  if (curl_easy_getinfo(static_cast<CURL*>(control_), CURLINFO_COOKIELIST, &list) != CURLE_OK) return out;
  // The text is copied because the list is freed just below.
  for (auto* item = list; item; item = item->next) out.emplace_back(item->data);
  curl_slist_free_all(list);
  return out;
}

std::vector<HttpCookie> CookieStorage::cookies() const {
  std::vector<HttpCookie> out;
  double now = double(std::time(nullptr));  // curl judges expiry by the wall clock
  for (auto& line : lines()) {
    auto c = HttpCookie::fromCookieListLine(line);
    if (!c) continue;
    // A cookie that expires in this very second is already left out.
    if (c->expiresDate && c->expiresDate->secondsSince1970 <= now) continue;
    out.push_back(std::move(*c));
  }
  return out;
}

std::optional<HttpCookie> CookieStorage::cookieNamed(const std::string& name) const {
  for (auto& c : cookies())
    if (c.name == name) return c;
  return std::nullopt;
}

void CookieStorage::addLine(const std::string& line) {
  std::lock_guard lock(controlMutex_);
  // The line is either a cookie in the list format or a command word such as the "ALL" that
  // replaceAll sends.
  curl_easy_setopt(static_cast<CURL*>(control_), CURLOPT_COOKIELIST, line.c_str());
}

void CookieStorage::setCookie(const HttpCookie& cookie) {
  // Refuse what would not survive as one line of the list (a tab or newline would forge other cookies).
  if (!validName(cookie.name) || hasControl(cookie.value) || hasControl(cookie.domain) || hasControl(cookie.path) ||
      cookie.domain.empty())
    return;
  addLine(netscapeLine(cookie));
}

void CookieStorage::deleteCookie(const HttpCookie& cookie) {
  auto all = cookies();
  auto same = [&](const HttpCookie& c) {
    // Host names ignore case, so the domains are compared in lower case; names and paths must
    // match exactly, with an empty path equal to "/".
    auto lower = [](std::string s) {
      std::transform(s.begin(), s.end(), s.begin(), [](unsigned char ch) { return std::tolower(ch); });
      return s;
    };
    return c.name == cookie.name && lower(c.domain) == lower(cookie.domain) &&
           (c.path.empty() ? "/" : c.path) == (cookie.path.empty() ? "/" : cookie.path);
  };
  auto it = std::remove_if(all.begin(), all.end(), same);
  // Without a match the store is left alone and not emptied and refilled for nothing.
  if (it == all.end()) return;
  all.erase(it, all.end());
  // curl's engine has no single-cookie removal: empty it and put the others back, in their order.
  replaceAll(all);
}

void CookieStorage::replaceAll(const std::vector<HttpCookie>& cookies) {
  // To curl, "ALL" is a command that erases every cookie it holds, so it must come before the
  // lines that fill the store again.
  addLine("ALL");
  for (auto& c : cookies) addLine(netscapeLine(c));
}

}  // namespace net
