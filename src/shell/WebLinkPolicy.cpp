/*
 * Classifies web addresses by reading their text, and opens the ones it is handed. Every test
 * rests on schemeOf: authorityOf builds on it to cut out host and port, originOf turns scheme,
 * host and port into one normalised string, and isSameSite and isOwnServiceAddress compare such
 * strings. An address with no usable origin yields an empty string, which neither comparison
 * accepts. The two opening methods run none of these tests, so the choice between them lies with
 * the caller.
 */
#include "shell/WebLinkPolicy.h"

#include "config/ServiceCallManager.h"
#include "platform/clients/RMQConfiguration.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Window.h"
#include "settings/SettingsWebViewController.h"
#include "shell/AppDelegate.h"
#include "shell/UniversalAlert.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

// The scheme as written, lower case, or "" when the address has none. "example.org:8080/x" and
// "localhost:8080" name a port, not a scheme.
std::string schemeOf(const std::string& address) {
  size_t start = 0;
  while (start < address.size() && static_cast<unsigned char>(address[start]) <= ' ') ++start;
  size_t colon = address.find(':', start);
  if (colon == std::string::npos || colon == start) return "";
  std::string scheme = address.substr(start, colon - start);
  if (!std::isalpha(static_cast<unsigned char>(scheme[0]))) return "";
  for (char c : scheme)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return "";
  size_t after = colon + 1;
  size_t digits = after;
  while (digits < address.size() && std::isdigit(static_cast<unsigned char>(address[digits]))) ++digits;
  bool port = digits > after && (digits == address.size() || address[digits] == '/' || address[digits] == '?');
  if (port || (scheme.find('.') != std::string::npos && address.compare(after, 2, "//") != 0)) return "";
  return lower(scheme);
}

std::shared_ptr<ui::ViewController> topmost(std::shared_ptr<ui::ViewController> vc) {
  while (vc && vc->presentedViewController()) vc = vc->presentedViewController();
  return vc;
}

std::shared_ptr<ui::ViewController> rootController() {
  auto app = AppDelegate::shared();
  auto window = app ? app->window() : nullptr;
  return window ? window->rootViewController() : nullptr;
}

}  // namespace

bool WebLinkPolicy::isRefusedScheme(const std::string& address) {
  std::string s = schemeOf(address);
  return s == "javascript" || s == "data" || s == "file";
}

bool WebLinkPolicy::isWebAddress(const std::string& address) {
  std::string s = schemeOf(address);
  return (s == "http" || s == "https") && !hostOf(address).empty();
}

// The host and the port text of an address's authority ("" for either when absent); nullopt when the address
// has no authority. Read by hand rather than with the URL parser: service templates hold placeholders
// ("%TYPE%") that are no valid URL, though never in their hosts or ports.
static std::optional<std::pair<std::string, std::string>> authorityOf(const std::string& address) {
  if (schemeOf(address).empty()) return std::nullopt;
  // The "//" must directly follow the scheme's colon, so "mailto:y" has no authority.
  size_t slashes = address.find("//", address.find(':'));
  if (slashes == std::string::npos || slashes != address.find(':') + 1) return std::nullopt;
  size_t start = slashes + 2;
  // A backslash ends the authority just as a slash does. The cut comes before the '@' search
  // below, so an '@' in the path or query can't change the host.
  size_t end = address.find_first_of("/?#\\", start);
  std::string authority = address.substr(start, end == std::string::npos ? std::string::npos : end - start);
  if (auto at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
  if (!authority.empty() && authority.front() == '[') {
    // Brackets enclose an IPv6 host, whose own colons must not be taken for the port's:
    // "[::1]:8080" gives "[::1]" and "8080". Without the closing bracket both parts are empty, and
    // originOf then refuses the address.
    size_t close = authority.find(']');
    if (close == std::string::npos) return std::make_pair(std::string(), std::string());
    std::string rest = authority.substr(close + 1);
    return std::make_pair(lower(authority.substr(0, close + 1)), rest.empty() || rest.front() != ':' ? "" : rest.substr(1));
  }
  std::string port;
  if (auto colon = authority.find(':'); colon != std::string::npos) {
    port = authority.substr(colon + 1);
    authority.erase(colon);
  }
  return std::make_pair(lower(authority), port);
}

std::string WebLinkPolicy::hostOf(const std::string& address) {
  auto authority = authorityOf(address);
  return authority ? authority->first : "";
}

std::string WebLinkPolicy::originOf(const std::string& address) {
  std::string scheme = schemeOf(address);
  if (scheme != "http" && scheme != "https") return "";
  auto authority = authorityOf(address);
  if (!authority || authority->first.empty()) return "";
  const std::string& text = authority->second;
  long port = scheme == "https" ? 443 : 80;
  if (!text.empty()) {
    if (text.size() > 5 || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
      return "";
    port = std::stol(text);
    if (port > 65535) return "";
  }
  return scheme + "://" + authority->first + ":" + std::to_string(port);
}

bool WebLinkPolicy::isSameSite(const std::string& address, const std::string& other) {
  std::string origin = originOf(address);
  // Without the check for empty, two addresses that both lack an origin would count as the same
  // site.
  return !origin.empty() && origin == originOf(other);
}

bool WebLinkPolicy::isOwnServiceAddress(const std::string& address) {
  if (originOf(address).empty()) return false;
  auto config = ServiceCallManager::instance()->config();
  if (!config || !config->webServices) return false;
  for (const auto& [key, service] : *config->webServices) {
    if (service.url && isSameSite(address, *service.url)) return true;
  }
  return false;
}

std::string WebLinkPolicy::withScheme(const std::string& address) {
  return schemeOf(address).empty() ? "http://" + address : address;
}

void WebLinkPolicy::openBehindParentalGate(const std::shared_ptr<ui::ViewController>&, const std::string& address) {
  // The application delegate shows the gate over the topmost screen and opens the address once it passed.
  auto app = AppDelegate::shared();
  if (!app) {
    platform::Log::line("WebLinkPolicy: no application delegate to show the parental gate; the address stays closed");
    return;
  }
  app->openParentExitWithURL(address);
}

void WebLinkPolicy::openInAppWebPage(const std::shared_ptr<ui::ViewController>& presenter, const std::string& address) {
  // A presenter that is already covered is swapped for the controller on top of it; only a missing
  // presenter falls back to the window's root.
  auto from = topmost(presenter ? presenter : rootController());
  if (!from) {
    platform::Log::line("WebLinkPolicy: no screen to show the web page from");
    return;
  }
  SettingsWebViewController::presentWithUrl(from, address);
}
