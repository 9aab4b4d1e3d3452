#pragma once
// The platform's provider picker: the account service's picker page, full screen in a web view of its own
// (its own cookies, hardened as every web view). The page ends on the picker's completion address with the
// viewer's choice ("?result=signed-in", "other" or "cancel"); the screen stops there, never loads it, and
// reports the choice once. A page that cannot be loaded reports Failed. Navigation stays on the account
// service's own site.

#include "platform/clients/SubscriberAccountManager.h"
#include "platform/ui/ViewController.h"
#include "platform/web/WebView.h"

#include <memory>
#include <string>

namespace clients {

class ProviderPickerViewController : public ui::ViewController, public web::WebViewDelegate {
 public:
  static std::shared_ptr<ProviderPickerViewController> initWithUrl(std::string url, std::string completionUrl,
                                                                   SubscriberAccountManager::PickerCompletion completion);
  std::string className() const override { return "ProviderPickerViewController"; }

  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  bool prefersStatusBarHidden() const override { return true; }

  bool webViewShouldStartNavigation(web::WebView& webView, const web::NavigationAction& action) override;
  void webViewDidFailLoadWithError(web::WebView& webView, const platform::Error& error) override;

  std::shared_ptr<web::WebView> webView() const { return webView_; }
  const std::string& url() const { return url_; }
  bool hasFinished() const { return finished_; }

 private:
  void finish(ProviderPickerResult result);

  std::string url_, completionUrl_, origin_;
  SubscriberAccountManager::PickerCompletion completion_;
  std::shared_ptr<web::WebView> webView_;
  bool finished_ = false;
};

}  // namespace clients
