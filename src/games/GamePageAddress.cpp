/*
 * Decides which addresses may be opened as a game page, lists the hosts such a page may load from,
 * and builds the address it is opened with. The check and the list draw on the same three sources:
 * this device, the host of the configured game service, and GamePageHosts in the app's information
 * dictionary. The service host is looked up on each call, so the answers follow the current
 * configuration. Hosts are compared in lower case.
 */
#include "games/GamePageAddress.h"

#include "config/ServiceCallManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Url.h"

#include <algorithm>
#include <cctype>

namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool isLoopback(const std::string& host) {
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]" || host == "::1";
}

}  // namespace

bool GamePageAddress::isAllowedGamePage(const std::string& url) {
  auto parsed = platform::Url::fromString(url);
  if (!parsed) return false;
  std::string scheme = parsed->scheme();
  if (scheme != "https" && scheme != "http") return false;
  std::string host = lower(parsed->host());
  if (host.empty()) return false;
  if (isLoopback(host)) return true;
  // Only the host of this address is used, so the ids passed in do not matter here.
  if (auto service = ServiceCallManager::instance()->getGameServiceURLForShow(std::string("-1"), std::string("-1"))) {
    auto serviceUrl = platform::Url::fromString(*service);
    if (serviceUrl && lower(serviceUrl->host()) == host) return true;
  }
  // Plain http ends here: it is accepted for this device and the service host above, but not for
  // the listed hosts.
  if (scheme != "https") return false;
  auto hosts = platform::Bundle::mainBundle()->objectForInfoDictionaryKey("GamePageHosts");
  if (!hosts.is_array()) return false;
  for (const auto& h : hosts)
    if (h.is_string() && lower(h.get<std::string>()) == host) return true;
  return false;
}

std::vector<std::string> GamePageAddress::allowedLoadHosts() {
  std::vector<std::string> out{"127.0.0.1", "localhost", "[::1]"};
  if (auto service = ServiceCallManager::instance()->getGameServiceURLForShow(std::string("-1"), std::string("-1"))) {
    auto serviceUrl = platform::Url::fromString(*service);
    if (serviceUrl && !serviceUrl->host().empty()) out.push_back(lower(serviceUrl->host()));
  }
  auto hosts = platform::Bundle::mainBundle()->objectForInfoDictionaryKey("GamePageHosts");
  if (hosts.is_array())
    for (const auto& h : hosts)
      if (h.is_string() && !h.get<std::string>().empty()) out.push_back(lower(h.get<std::string>()));
  return out;
}

std::optional<std::string> GamePageAddress::pageUrlWithConfig(const std::string& gameUrl, const std::string& configUrl) {
  auto game = platform::Url::fromString(gameUrl);
  if (!game) return std::nullopt;
  if (configUrl.empty()) return gameUrl;
  std::string address = gameUrl;
  std::string fragment;
  // The fragment is cut off and put back last, because a query written after the # would belong to
  // the fragment.
  if (auto hash = address.find('#'); hash != std::string::npos) {
    fragment = address.substr(hash);
    address.erase(hash);
  }
  bool hasQuery = address.find('?') != std::string::npos;
  // An address ending in ? or & can take the new pair directly; a?lang=en needs an & first, and an
  // address without a query gets its ?.
  if (hasQuery && address.back() != '?' && address.back() != '&') address += '&';
  else if (!hasQuery) address += '?';
  address += platform::UrlQuery{{"configUrl", configUrl}}.encoded();
  return address + fragment;
}

std::string GamePageAddress::hookNamespace() {
  auto v = platform::Bundle::mainBundle()->objectForInfoDictionaryKey("GameApisNamespace");
  // A missing, empty or non-text entry falls back to the built-in name.
  if (v.is_string() && !v.get<std::string>().empty()) return v.get<std::string>();
  return "ZelvorGames";
}
