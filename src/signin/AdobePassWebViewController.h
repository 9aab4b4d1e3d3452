#pragma once
// The provider's login page, full screen under a small toolbar (back, forward, reload, the brand's logo,
// close). Every navigation is checked against the authentication client's completion URL: reaching it
// means the provider has finished, so the page asks the sign-in controller for the authentication token
// and stops there. The page keeps its cookies to itself (each web view has its own cookie store); nothing
// of the login reaches the application's shared cookies.

#include "platform/ui/ViewController.h"
#include "platform/web/WebView.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class Button;
class ImageView;
}  // namespace ui
class WebPageToolbar;

class AdobePassWebViewControllerDelegate {
 public:
  virtual ~AdobePassWebViewControllerDelegate() = default;
  virtual void adobePassWebViewDismissedWithErrorMessage(const std::string& message) = 0;
};

class AdobePassWebViewController : public ui::ViewController, public web::WebViewDelegate {
 public:
  std::string className() const override { return "AdobePassWebViewController"; }

  void setDelegate(std::weak_ptr<AdobePassWebViewControllerDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<AdobePassWebViewControllerDelegate> delegate() const { return delegate_.lock(); }

  void redirectAdobePassWebViewToURL(const std::string& url);
  // Dismisses the page; once it has closed, a message (even an empty one) goes to the delegate.
  void dismissViewControllerAnimatedErrorMessage(bool animated, const std::optional<std::string>& errorMessage);
  void onBackButtonPressed();

  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  bool prefersStatusBarHidden() const override { return true; }

  bool webViewShouldStartNavigation(web::WebView& webView, const web::NavigationAction& action) override;
  void webViewDidFinishLoad(web::WebView& webView) override;
  void webViewDidFailLoadWithError(web::WebView& webView, const platform::Error& error) override;

  std::shared_ptr<web::WebView> webView() const { return webView_; }
  std::shared_ptr<ui::Button> backButton() const;
  std::shared_ptr<ui::Button> forwardButton() const;
  std::shared_ptr<ui::Button> reloadButton() const;
  std::shared_ptr<ui::Button> closeButton() const;

  // The completion URL the page stops at (the authentication client's); tests may give their own.
  static std::string completionUrl();

 private:
  void loadInterface();
  void updateHistoryButtons();

  std::weak_ptr<AdobePassWebViewControllerDelegate> delegate_;
  std::shared_ptr<web::WebView> webView_;
  std::weak_ptr<WebPageToolbar> topBar_;
  std::optional<std::string> pendingUrl_;
};
