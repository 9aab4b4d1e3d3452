/*
 * Runs the sign-out in a web view of its own: init makes the page that view's delegate,
 * redirectToUrl starts the load, and the navigation callback watches for the completion URL.
 */
#include "signin/AdobePassSignOut.h"

#include "platform/foundation/NotificationCenter.h"
#include "playback/VideoManager.h"
#include "signin/AdobePassWebViewController.h"
#include "signin/SignInNotifications.h"

std::shared_ptr<AdobePassSignOut> AdobePassSignOut::init() {
  auto page = std::make_shared<AdobePassSignOut>();
  page->webView_ = std::make_shared<web::WebView>();
  page->webView_->setFrame({0, 0, 320, 480});
  page->webView_->setDelegate(std::static_pointer_cast<web::WebViewDelegate>(page));
  return page;
}

void AdobePassSignOut::redirectToUrl(const std::string& url) { webView_->loadUrl(url); }

bool AdobePassSignOut::webViewShouldStartNavigation(web::WebView&, const web::NavigationAction& action) {
  // The whole URL has to match, so any other address on the way loads normally.
  if (action.url != AdobePassWebViewController::completionUrl()) return true;
  VideoManager::instance()->adobePassController()->checkAuthenticationOnResume();
  platform::NotificationCenter::defaultCenter()->post(kAdobePassLoggedOut);
  return false;
}
