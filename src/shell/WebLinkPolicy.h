#pragma once
// Where a web address may open: the rules the application's web pages and texts share.
//
// - javascript:, data: and file: addresses never open anywhere.
// - A page shown in the application stays on its own site: the same scheme, host and port (an address
//   without a port has its scheme's default one). The same host on another port is another site.
// - An address of our own services (the scheme, host and port of one of the configuration's web services) may
//   open in the in-app page; every other address leaves the application only behind the parental gate.
// - Only the viewer's tap on a page takes an address off the page's site to the parental gate; a page's own
//   script, or a server's redirect, opens nothing.

#include "platform/web/WebView.h"

#include <memory>
#include <string>

namespace ui {
class ViewController;
}

class WebLinkPolicy {
 public:
  // javascript:, data: or file: (in any letter case, after leading blanks).
  static bool isRefusedScheme(const std::string& address);
  // An http or https address with a host.
  static bool isWebAddress(const std::string& address);
  // The lower-case host of an address, "" when it has none.
  static std::string hostOf(const std::string& address);
  // "scheme://host:port" of an http(s) address, in lower case and with the scheme's default port written
  // out; "" for any other address (or a port that is not a number).
  static std::string originOf(const std::string& address);
  // Two http(s) addresses of the same scheme, host and port.
  static bool isSameSite(const std::string& address, const std::string& other);
  // An http(s) address of the scheme, host and port of one of the configuration's web services.
  static bool isOwnServiceAddress(const std::string& address);
  // A navigation the viewer started with a tap on the page, not a page's own script nor a redirect.
  static bool isStartedByTap(const web::NavigationAction& action) { return action.userGesture && !action.redirect; }
  // "http://" in front of an address written without a scheme ("example.org/page"); an address that has one
  // ("https://x", "mailto:y") stays as it is.
  static std::string withScheme(const std::string& address);

  // Hands the address to the parental gate, which lets it leave the application once a grown-up passed.
  static void openBehindParentalGate(const std::shared_ptr<ui::ViewController>& presenter, const std::string& address);
  // Shows the address in the in-app web page, presented from presenter (the window's root when null).
  static void openInAppWebPage(const std::shared_ptr<ui::ViewController>& presenter, const std::string& address);
};
