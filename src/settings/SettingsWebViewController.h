#pragma once
// The in-app web page: one page, full screen and modal, under a toolbar with back, forward, reload and close
// buttons and the brand's logo. Opened for the terms and the privacy policy, for links of our own and for link
// tiles that open inside the application:
//
//   SettingsWebViewController::presentWithUrl(presenter, url);                 // untracked
//   SettingsWebViewController::presentWithUrl(presenter, url, "terms of use");  // tracked as a settings page
//
// The page stays on its own site: a link to another host, or of another scheme, never loads here; a tapped one
// goes to the parental gate instead. javascript:, data: and file: addresses are refused outright.

#include "platform/ui/ViewController.h"
#include "platform/web/WebView.h"
#include "shell/WebPageToolbar.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class Button;
class ImageView;
}  // namespace ui

class SettingsWebViewController : public ui::ViewController, public web::WebViewDelegate {
 public:
  SettingsWebViewController() = default;
  std::string className() const override { return "SettingsWebViewController"; }

  // Makes a page for url and presents it modally, animated, from presenter; the page it presented.
  static std::shared_ptr<SettingsWebViewController> presentWithUrl(
      const std::shared_ptr<ui::ViewController>& presenter, const std::string& url,
      const std::optional<std::string>& pageName = std::nullopt);

  // Set before the page is shown.
  const std::optional<std::string>& url() const { return url_; }
  void setUrl(std::optional<std::string> url) { url_ = std::move(url); }
  const std::optional<std::string>& pageName() const { return pageName_; }
  void setPageName(std::optional<std::string> name) { pageName_ = std::move(name); }

  std::shared_ptr<web::WebView> webView() const { return webView_; }
  std::shared_ptr<WebPageToolbar> topBar() const { return topBar_.lock(); }
  std::shared_ptr<ui::Button> backButton() const;
  std::shared_ptr<ui::Button> forwardButton() const;
  std::shared_ptr<ui::Button> reloadButton() const;
  std::shared_ptr<ui::Button> closeButton() const;
  std::shared_ptr<ui::ImageView> logoIcon() const;

  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  bool prefersStatusBarHidden() const override { return true; }

  // The close button's action: dismisses the page, animated.
  void onBackButtonPressed();

  // The web view's delegate.
  bool webViewShouldStartNavigation(web::WebView& webView, const web::NavigationAction& action) override;
  void webViewDidFinishLoad(web::WebView& webView) override;
  void webViewDidFailLoadWithError(web::WebView& webView, const platform::Error& error) override;

  void applyBrandUI();
  void trackPageStart();

 private:
  void loadInterface();
  void updateHistoryButtons();
  // An address that may not load here: a grown-up decides whether it opens outside the application.
  void openBehindParentalGate(const std::string& address);

  std::optional<std::string> url_;
  std::optional<std::string> pageName_;
  std::string home_;  // the address first shown: its site (scheme, host, port) is the one the page may move around in
  bool scriptedExitLogged_ = false;  // a page's own navigation off its site has been refused and said so
  std::shared_ptr<web::WebView> webView_;
  std::weak_ptr<WebPageToolbar> topBar_;  // held by the view; its buttons are the page's outlets
};
