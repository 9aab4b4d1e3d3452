#pragma once
// The update screen: a full-screen page of the service, shown modally when this version is below the required
// one (forced) or below the latest one not yet dismissed (optional). The page drives the screen through links
// of the scheme "update": "update:now" and "update:force" open the store page behind the parental gate (the
// screen stays), "update:later" closes the screen and lets the start-up go on. Loading a page whose path holds
// "noforce" records the latest version as dismissed. Other links stay on the page's own site; a tapped link
// to another site goes to the parental gate instead.

#include "platform/ui/ViewController.h"
#include "platform/web/WebView.h"

#include <memory>
#include <string>

class UpdateViewController : public ui::ViewController, public web::WebViewDelegate {
 public:
  std::string className() const override { return "UpdateViewController"; }
  void setUrl(std::string url) { url_ = std::move(url); }
  const std::string& url() const { return url_; }
  std::shared_ptr<web::WebView> webView() const { return webView_; }

  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  void loadUrl();

  // True when the address's path holds "noforce".
  static bool isOptionalUpdate(const std::string& url);
  void updateNow();
  void updateLater();

  bool webViewShouldStartNavigation(web::WebView& webView, const web::NavigationAction& action) override;
  void webViewDidFinishLoad(web::WebView& webView) override;
  void webViewDidFailLoadWithError(web::WebView& webView, const platform::Error& error) override;

 private:
  void refuseScriptedExit();
  std::string url_;
  bool scriptedExitLogged_ = false;  // a page's own navigation off its site has been refused and said so
  std::shared_ptr<web::WebView> webView_;
};
