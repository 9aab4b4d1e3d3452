#pragma once
// Which game pages the game runtime may load, and the address a game is loaded at.
//
// A game page comes from the games service and runs script in the application, so it is loaded only from
// places the brand trusts: https pages on a host of the brand's "GamePageHosts" setting (a list of host
// names), pages on the host of the configured games service, and pages on this machine (loopback, where
// the stand-in back end serves its games). Anything else, other schemes included, is refused.

#include <optional>
#include <string>
#include <vector>

class GamePageAddress {
 public:
  static bool isAllowedGamePage(const std::string& url);
  // The hosts a game page may load anything from (pictures, scripts, requests, sockets): those of the pages
  // above, loopback's names, the games service's host and the brand's list. A game must not send anything to a
  // host the brand did not name.
  static std::vector<std::string> allowedLoadHosts();
  // The game's address with its configuration address as the "configUrl" query parameter, escaped, after
  // "&" when the game's address already has a query ("?" otherwise). No configuration: the game's address.
  // nullopt when the game's address is not a URL.
  static std::optional<std::string> pageUrlWithConfig(const std::string& gameUrl, const std::string& configUrl);
  // The dotted name of the game pages' namespace object (the brand's "GameApisNamespace" setting, else
  // "ZelvorGames").
  static std::string hookNamespace();
};
