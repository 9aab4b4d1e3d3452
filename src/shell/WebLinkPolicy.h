#pragma once
// Where a web address may open: the rules the application's web pages and texts share.
//
// - javascript:, data: and file: addresses never open anywhere.
// - A page shown in the application stays on its own site (same scheme family, same host).
// - An address of our own services (a host of the configuration's web services) may open in the in-app page;
//   every other address leaves the application only behind the parental gate.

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
  // An http(s) address on host (compared without regard to case).
  static bool isOnHost(const std::string& address, const std::string& host);
  // An http(s) address whose host is the host of one of the configuration's web services.
  static bool isOwnServiceAddress(const std::string& address);
  // "http://" in front of an address written without a scheme ("example.org/page"); an address that has one
  // ("https://x", "mailto:y") stays as it is.
  static std::string withScheme(const std::string& address);

  // Hands the address to the parental gate, which lets it leave the application once a grown-up passed.
  static void openBehindParentalGate(const std::shared_ptr<ui::ViewController>& presenter, const std::string& address);
  // Shows the address in the in-app web page, presented from presenter (the window's root when null).
  static void openInAppWebPage(const std::shared_ptr<ui::ViewController>& presenter, const std::string& address);
};
