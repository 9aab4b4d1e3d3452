#pragma once
// The sign-out page: the authentication client's sign-out address loaded in a web view that is never
// shown. When it reaches the completion URL the sign-in controller checks the authentication again and
// "AdobePassLoggedOut" is posted.

#include "platform/web/WebView.h"

#include <memory>
#include <string>

class AdobePassSignOut : public web::WebViewDelegate, public std::enable_shared_from_this<AdobePassSignOut> {
 public:
  static std::shared_ptr<AdobePassSignOut> init();
  void redirectToUrl(const std::string& url);
  bool webViewShouldStartNavigation(web::WebView& webView, const web::NavigationAction& action) override;
  std::shared_ptr<web::WebView> webView() const { return webView_; }

 private:
  std::shared_ptr<web::WebView> webView_;
};
