#include "shell/UpdateViewController.h"

#include "config/AppSettings.h"
#include "config/ServiceCallManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"
#include "shell/UniversalAlert.h"
#include "shell/WebLinkPolicy.h"

void UpdateViewController::viewDidLoad() {
  view()->setBackgroundColor(ui::Color::whiteColor());
  webView_ = std::make_shared<web::WebView>();
  webView_->setScrollEnabled(false);
  // The web view holds its delegate weakly; the screen owns the web view.
  webView_->setDelegate(std::static_pointer_cast<UpdateViewController>(shared_from_this()));
  view()->addSubview(webView_);
  loadUrl();
}

void UpdateViewController::viewDidLayoutSubviews() {
  if (webView_) webView_->setFrame(view()->bounds());
}

void UpdateViewController::loadUrl() {
  if (!webView_) return;
  if (!WebLinkPolicy::isWebAddress(url_)) {
    platform::Log::line("UpdateViewController: the update page has no web address");
    webView_->loadUrl("about:blank");
    return;
  }
  webView_->loadUrl(url_);
}

bool UpdateViewController::isOptionalUpdate(const std::string& url) {
  auto parsed = platform::Url::fromString(url);
  return parsed && parsed->path().find("noforce") != std::string::npos;
}

void UpdateViewController::updateNow() {
  // The store page is a way out of the application: for grown-ups only. The screen stays.
  auto link = platform::Bundle::mainBundle()->objectForInfoDictionaryKey("ItunesStoreLink");
  std::string address = link.is_string() ? link.get<std::string>() : "";
  if (address.empty()) {
    platform::Log::line("UpdateViewController: the brand names no store page");
    return;
  }
  WebLinkPolicy::openBehindParentalGate(shared_from_this(), address);
}

void UpdateViewController::updateLater() {
  if (auto presenter = presentingViewController()) presenter->dismissViewControllerAnimatedCompletion(false, nullptr);
  ServiceCallManager::instance()->completeSetup();
}

bool UpdateViewController::webViewShouldStartNavigation(web::WebView&, const web::NavigationAction& action) {
  auto url = platform::Url::fromString(action.url);
  if (url && url->scheme() == "update") {
    // The page's commands never load. "update:later" and "update://later" both name the host "later".
    std::string host = url->host();
    if (host.empty()) {
      host = action.url.substr(action.url.find(':') + 1);
      while (!host.empty() && host.front() == '/') host.erase(0, 1);
      host = host.substr(0, host.find_first_of("/?#"));
    }
    // The store page needs a grown-up: only the viewer's tap asks for one, never the page's own script.
    if (host == "now" || host == "force") {
      if (WebLinkPolicy::isStartedByTap(action)) updateNow();
      else refuseScriptedExit();
    } else if (host == "later") {
      updateLater();
    }
    return false;
  }
  if (WebLinkPolicy::isRefusedScheme(action.url)) return false;
  if (action.url != "about:blank" && !WebLinkPolicy::isSameSite(action.url, url_)) {
    // Another site is never browsed inside the update screen; a tapped link to one needs a grown-up, and
    // neither the page's own script nor a redirect opens anything.
    if (WebLinkPolicy::isStartedByTap(action)) WebLinkPolicy::openBehindParentalGate(shared_from_this(), action.url);
    else if (!action.redirect) refuseScriptedExit();
    return false;
  }
  if (isOptionalUpdate(action.url)) {
    if (auto latest = ServiceCallManager::instance()->latestVersion())
      AppSettings::setOptionalUpgradeDismissedVersion(*latest);
  }
  return true;
}

void UpdateViewController::refuseScriptedExit() {
  // Said once: a page that keeps trying must not flood the console.
  if (scriptedExitLogged_) return;
  scriptedExitLogged_ = true;
  platform::Log::line("UpdateViewController: the page's own move out of the application is refused");
}

void UpdateViewController::webViewDidFinishLoad(web::WebView& webView) {
  platform::Log::linef("UpdateViewController: showing %s", webView.url().c_str());
}

void UpdateViewController::webViewDidFailLoadWithError(web::WebView&, const platform::Error& error) {
  platform::Log::linef("UpdateViewController: the update page did not load (%s %ld)", error.domain.c_str(), error.code);
  std::string message = platform::Bundle::mainBundle()->localizedStringForKeyValueTable(
      "UNABLE_TO_RETRIEVE_UPGRADE_WEBVIEW", "", "LocalizableErrors");
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  UniversalAlert::showAlertInViewControllerWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
      shared_from_this(), std::string("Error Message"), message, std::string("Retry"), std::nullopt, {},
      [weak](long) {
        if (auto self = std::static_pointer_cast<UpdateViewController>(weak.lock())) self->loadUrl();
      });
}
