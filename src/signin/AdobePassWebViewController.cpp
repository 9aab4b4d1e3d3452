/*
 * Drives a provider's login in a web view under a toolbar, both built when the view loads. An
 * address given before that waits in pendingUrl_ and starts loading at the end of viewDidLoad;
 * later ones go straight to the web view. The navigation callback filters what may load and, at
 * the completion URL, asks the sign-in controller for the token instead of loading it. The toolbar
 * is held weakly, so code that uses it or its buttons first checks that they exist.
 */
#include "signin/AdobePassWebViewController.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "playback/VideoManager.h"
#include "radio/RadioPlayer.h"
#include "shell/AudioStateManager.h"
#include "shell/CustomWebView.h"
#include "shell/WebPageToolbar.h"
#include "shell/ZelvorColors.h"


std::string AdobePassWebViewController::completionUrl() {
  return VideoManager::instance()->adobePassController()->client()->completionUrl();
}

void AdobePassWebViewController::loadInterface() {
  auto root = view();
  root->setBackgroundColor(ui::Color::whiteColor());
  webView_ = std::make_shared<CustomWebView>();
  root->addSubview(webView_);
  std::weak_ptr<AdobePassWebViewController> weak =
      std::static_pointer_cast<AdobePassWebViewController>(shared_from_this());
  webView_->setDelegate(weak);
  // The close callback captures the page weakly: the page's view holds the bar, and a strong
  // capture would close a cycle that keeps both alive.
  auto bar = WebPageToolbar::initWithWebViewOnClose(webView_, [weak] {
    if (auto self = weak.lock()) self->onBackButtonPressed();
  });
  root->addSubview(bar);
  topBar_ = bar;
}

void AdobePassWebViewController::viewDidLoad() {
  loadInterface();
  auto black = ui::Color::blackColor();
  if (auto b = reloadButton()) WebPageToolbar::tintButton(*b, ZelvorColors::defaultBrandColor().value_or(black));
  for (auto& b : {backButton(), forwardButton(), closeButton()})
    if (b) WebPageToolbar::tintButton(*b, ZelvorColors::forwardBackCloseButtonsColor().value_or(black));
  if (auto bar = topBar_.lock()) bar->setBackgroundImage(ui::Image::imageNamed("TVProviderBackGround"));
  // Comes last because the load needs webView_ and its delegate in place. The address is taken out
  // of pendingUrl_ first, so it is loaded once.
  if (pendingUrl_) {
    std::string url = *pendingUrl_;
    pendingUrl_.reset();
    webView_->loadUrl(url);
  }
}

void AdobePassWebViewController::viewDidLayoutSubviews() {
  // loadInterface sets no frames; the bar gets the full bounds again on each layout pass.
  if (auto bar = topBar_.lock()) bar->layoutPageInBounds(view()->bounds());
}

void AdobePassWebViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // Stays set until viewDidDisappear clears it, so it also covers the closing animation.
  VideoManager::instance()->setIsOverrideAdobepassRating(true);
  if (auto r = reloadButton()) r->setEnabled(false);
  updateHistoryButtons();
  RadioPlayer::sharedInstance()->pauseRadioIfNeeded();
}

void AdobePassWebViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  AudioStateManager::sharedManager()->activateConcurrentContentWithAudio(true);
}

void AdobePassWebViewController::viewDidDisappear(bool animated) {
  ui::ViewController::viewDidDisappear(animated);
  // Emptied for its next use.
  redirectAdobePassWebViewToURL("about:blank");
  VideoManager::instance()->setIsOverrideAdobepassRating(false);
}

void AdobePassWebViewController::redirectAdobePassWebViewToURL(const std::string& url) {
  // Before the view has loaded only the latest address is kept: a call with A and then one with B
  // makes viewDidLoad load just B.
  if (!isViewLoaded() || !webView_) {
    pendingUrl_ = url;
    return;
  }
  webView_->loadUrl(url);
}

void AdobePassWebViewController::dismissViewControllerAnimatedErrorMessage(bool animated,
                                                                          const std::optional<std::string>& errorMessage) {
  // A page that is not presented has nothing to close, so the delegate hears nothing either, even
  // when a message was given.
  if (!presentingViewController()) return;
  std::weak_ptr<AdobePassWebViewController> weak =
      std::static_pointer_cast<AdobePassWebViewController>(shared_from_this());
  // The message is copied into the block because the caller's reference may be gone when the
  // closing ends. With nullopt, as from the close button, the page closes without a report.
  dismissViewControllerAnimatedCompletion(animated, [weak, errorMessage] {
    auto self = weak.lock();
    if (!self || !errorMessage) return;
    if (auto d = self->delegate()) d->adobePassWebViewDismissedWithErrorMessage(*errorMessage);
  });
}

void AdobePassWebViewController::onBackButtonPressed() { dismissViewControllerAnimatedErrorMessage(true, std::nullopt); }

bool AdobePassWebViewController::webViewShouldStartNavigation(web::WebView&, const web::NavigationAction& action) {
  updateHistoryButtons();
  if (auto r = reloadButton()) r->setEnabled(false);
  if (action.url == completionUrl()) {
    // Acted on only while the page is on screen, so a stray redirect after it closed does nothing.
    if (isViewLoaded() && view()->window()) VideoManager::instance()->adobePassController()->getAuthenticationToken();
    return false;
  }
  // A provider's page is a web page: scripts, data and files of other schemes never load here.
  auto scheme = action.url.substr(0, action.url.find(':'));
  // The text before the first colon is compared, and an address without a colon is compared whole
  // and so refused. "about:blank" needs its own test because its scheme is "about"; without it the
  // emptying in viewDidDisappear would be turned down.
  return scheme == "https" || scheme == "http" || action.url == "about:blank";
}

void AdobePassWebViewController::webViewDidFinishLoad(web::WebView&) {
  updateHistoryButtons();
  if (auto r = reloadButton()) r->setEnabled(true);
}

void AdobePassWebViewController::webViewDidFailLoadWithError(web::WebView&, const platform::Error& error) {
  // The login ends with a redirect to the completion address, which the page refuses on purpose: that stop
  // is the sign-in going on, not a page that failed.
  if (!web::isDeliberateStop(error))
    platform::Log::linef("AdobePassWebViewController: the page did not load (%s %ld)", error.domain.c_str(), error.code);
  // Runs for a deliberate stop as well, so the reload button that the navigation callback disabled
  // comes back after either kind of ending.
  updateHistoryButtons();
  if (auto r = reloadButton()) r->setEnabled(true);
}

void AdobePassWebViewController::updateHistoryButtons() {
  if (auto bar = topBar_.lock()) bar->updateHistoryButtons();
}

// Null until loadInterface has built the bar and again once the bar is gone; the other button
// accessors follow the same rule.
std::shared_ptr<ui::Button> AdobePassWebViewController::backButton() const {
  auto bar = topBar_.lock();
  return bar ? bar->backButton() : nullptr;
}
std::shared_ptr<ui::Button> AdobePassWebViewController::forwardButton() const {
  auto bar = topBar_.lock();
  return bar ? bar->forwardButton() : nullptr;
}
std::shared_ptr<ui::Button> AdobePassWebViewController::reloadButton() const {
  auto bar = topBar_.lock();
  return bar ? bar->reloadButton() : nullptr;
}
std::shared_ptr<ui::Button> AdobePassWebViewController::closeButton() const {
  auto bar = topBar_.lock();
  return bar ? bar->closeButton() : nullptr;
}

