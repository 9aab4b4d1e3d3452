/*
 * Shows a web page modally and decides, for each navigation the web view asks about, whether it
 * loads here, goes to the parental gate or is dropped. viewDidLoad builds and tints the views,
 * remembers the starting address and starts the load; after that the web view drives the object
 * through its delegate calls. Those calls keep the toolbar in step: a permitted navigation turns
 * reload off, and a finish or failure turns it on again. The address and page name must be set
 * before the view loads, because viewDidLoad is where they are put to use.
 */
#include "settings/SettingsWebViewController.h"

#include "analytics/Trackable.h"
#include "analytics/TrackingManager.h"
#include "config/ServiceCallDM.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "shell/CustomWebView.h"
#include "shell/WebPageToolbar.h"
#include "shell/WebLinkPolicy.h"
#include "shell/ZelvorColors.h"

std::shared_ptr<SettingsWebViewController> SettingsWebViewController::presentWithUrl(
    const std::shared_ptr<ui::ViewController>& presenter, const std::string& url,
    const std::optional<std::string>& pageName) {
  // The address and name go in before presenting, which can load the view. With a null presenter
  // the caller still gets a page, but nothing shows it.
  auto page = std::make_shared<SettingsWebViewController>();
  page->setUrl(url);
  page->setPageName(pageName);
  if (presenter) presenter->presentViewControllerAnimatedCompletion(page, true, nullptr);
  return page;
}

// The toolbar is reached through a weak pointer, so this and the accessors below give null before
// loadInterface has run and after the toolbar is gone. Callers have to test the result.
std::shared_ptr<ui::Button> SettingsWebViewController::backButton() const {
  auto bar = topBar();
  return bar ? bar->backButton() : nullptr;
}
std::shared_ptr<ui::Button> SettingsWebViewController::forwardButton() const {
  auto bar = topBar();
  return bar ? bar->forwardButton() : nullptr;
}
std::shared_ptr<ui::Button> SettingsWebViewController::reloadButton() const {
  auto bar = topBar();
  return bar ? bar->reloadButton() : nullptr;
}
std::shared_ptr<ui::Button> SettingsWebViewController::closeButton() const {
  auto bar = topBar();
  return bar ? bar->closeButton() : nullptr;
}
std::shared_ptr<ui::ImageView> SettingsWebViewController::logoIcon() const {
  auto bar = topBar();
  return bar ? bar->logoIcon() : nullptr;
}

void SettingsWebViewController::loadInterface() {
  auto root = view();
  root->setBackgroundColor(ui::Color::whiteColor());
  webView_ = std::make_shared<CustomWebView>();
  root->addSubview(webView_);
  // The web view holds its delegate weakly; the page owns the web view.
  std::weak_ptr<SettingsWebViewController> weak =
      std::static_pointer_cast<SettingsWebViewController>(shared_from_this());
  webView_->setDelegate(weak);
  // The closure takes the weak pointer because the page's view holds the toolbar: a strong capture
  // would form a cycle and keep a dismissed page alive.
  auto bar = WebPageToolbar::initWithWebViewOnClose(webView_, [weak] {
    if (auto self = weak.lock()) self->onBackButtonPressed();
  });
  root->addSubview(bar);
  topBar_ = bar;
}

void SettingsWebViewController::viewDidLoad() {
  loadInterface();
  applyBrandUI();
  // Nothing can go back or forward yet, and reload waits for the first load to finish.
  updateHistoryButtons();
  if (auto r = reloadButton()) r->setEnabled(false);
  // Set before loadUrl, since webViewShouldStartNavigation compares the addresses it is asked
  // about with home_.
  home_ = url_.value_or("");
  if (url_ && WebLinkPolicy::isWebAddress(*url_)) {
    webView_->loadUrl(*url_);
  } else {
    // No address, or none a web page can come from: the page stays blank.
    platform::Log::line("SettingsWebViewController: no web address to show; the page stays blank");
  }
  // Runs whether or not the address could be loaded, and without waiting for the load to end.
  trackPageStart();
}

void SettingsWebViewController::viewDidLayoutSubviews() {
  if (auto bar = topBar_.lock()) bar->layoutPageInBounds(view()->bounds());
}

void SettingsWebViewController::onBackButtonPressed() { dismissViewControllerAnimatedCompletion(true, nullptr); }

bool SettingsWebViewController::webViewShouldStartNavigation(web::WebView&, const web::NavigationAction& action) {
  // Comes before the tap test, so a tapped javascript: link ends here, while a tapped mailto: link
  // passes on, fails the site test and reaches the gate.
  if (WebLinkPolicy::isRefusedScheme(action.url)) {
    platform::Log::line("SettingsWebViewController: a script, data or file address is refused");
    return false;
  }
  // about:blank has no host to compare with home_, so it is let through by exact match.
  bool onSite = action.url == "about:blank" || WebLinkPolicy::isSameSite(action.url, home_);
  if (!onSite) {
    // Other sites open outside the application, for grown-ups only, and only when the viewer tapped: a page's
    // own script must not raise the gate (again and again), and a redirect opens nothing.
    if (WebLinkPolicy::isStartedByTap(action)) {
      openBehindParentalGate(action.url);
    } else if (!action.redirect && !scriptedExitLogged_) {
      // Said once: a page that keeps trying must not flood the console.
      scriptedExitLogged_ = true;
      platform::Log::line("SettingsWebViewController: the page's own move to another site is refused");
    }
    // Also reached after a tap: the gate has the address by then, and the page on show stays where
    // it is.
    return false;
  }
  updateHistoryButtons();
  // A refused navigation has returned before this, so it leaves reload as it was.
  if (auto r = reloadButton()) r->setEnabled(false);
  return true;
}

void SettingsWebViewController::webViewDidFinishLoad(web::WebView&) {
  updateHistoryButtons();
  if (auto r = reloadButton()) r->setEnabled(true);
}

void SettingsWebViewController::webViewDidFailLoadWithError(web::WebView&, const platform::Error& error) {
  platform::Log::linef("SettingsWebViewController: the page did not load (%s %ld)", error.domain.c_str(), error.code);
  // The viewer can try again: a failed load leaves reload on.
  updateHistoryButtons();
  if (auto r = reloadButton()) r->setEnabled(true);
}

void SettingsWebViewController::updateHistoryButtons() {
  if (auto bar = topBar_.lock()) bar->updateHistoryButtons();
}

void SettingsWebViewController::openBehindParentalGate(const std::string& address) {
  // The page passes itself as presenter, so the gate appears over it. shared_from_this needs the
  // page to be owned by a shared_ptr, as presentWithUrl arranges.
  WebLinkPolicy::openBehindParentalGate(std::static_pointer_cast<ui::ViewController>(shared_from_this()), address);
}

// Needs the views from loadInterface; without a toolbar the guards skip the tinting. Brand 1 gets
// a background picture and a green reload button, while its other buttons keep the common colour
// c.
void SettingsWebViewController::applyBrandUI() {
  ui::Color c = ZelvorColors::settingsDefaultFontColor().value_or(ui::Color::blackColor());
  if (auto bar = topBar()) bar->setTintColor(c);
  if (auto b = closeButton()) WebPageToolbar::tintButton(*b, c);
  if (auto b = backButton()) WebPageToolbar::tintButton(*b, c);
  if (auto b = forwardButton()) WebPageToolbar::tintButton(*b, c);
  auto reload = reloadButton();
  if (ServiceCallDM::getBrand() == 1) {
    if (auto bar = topBar_.lock()) bar->setBackgroundImage(ui::Image::imageNamed("SettingsWebBackground"));
    if (reload) WebPageToolbar::tintButton(*reload, ui::Color::greenColor());
  } else if (reload) {
    WebPageToolbar::tintButton(*reload, c);
  }
}

void SettingsWebViewController::trackPageStart() {
  // Only a missing name stops tracking; a name that is set but empty would still be sent.
  if (!pageName_) return;
  auto trackable = std::make_shared<Trackable>();
  trackable->setContextData(platform::Value{{"pagetype", "settings"}, {"subpage", *pageName_}});
  TrackingManager::sharedInstance()->trackAppTrackable(AppTrackerEventType::PAGESTART, trackable);
}
