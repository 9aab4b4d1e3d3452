#include "settings/SettingsWebViewController.h"

#include "analytics/Trackable.h"
#include "analytics/TrackingManager.h"
#include "config/ServiceCallDM.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "shell/CustomWebView.h"
#include "shell/WebLinkPolicy.h"
#include "shell/ZelvorColors.h"

namespace {

constexpr double kTopBarHeight = 44;
constexpr double kButtonWidth = 72;
constexpr double kLogoSize = 36;

std::shared_ptr<ui::Button> makeBarButton(const std::string& title) {
  auto b = ui::Button::buttonWithType(ui::ButtonType::System);
  b->setTitleForState(title, ui::ControlStateNormal);
  b->setAccessibilityLabel(title);
  return b;
}

void tintButton(ui::Button& b, const ui::Color& c) {
  b.setTintColor(c);
  b.setTitleColorForState(c, ui::ControlStateNormal);
  b.setTitleColorForState(ui::Color{c.red, c.green, c.blue, c.alpha * 0.35}, ui::ControlStateDisabled);
}

}  // namespace

std::shared_ptr<SettingsWebViewController> SettingsWebViewController::presentWithUrl(
    const std::shared_ptr<ui::ViewController>& presenter, const std::string& url,
    const std::optional<std::string>& pageName) {
  auto page = std::make_shared<SettingsWebViewController>();
  page->setUrl(url);
  page->setPageName(pageName);
  if (presenter) presenter->presentViewControllerAnimatedCompletion(page, true, nullptr);
  return page;
}

void SettingsWebViewController::loadInterface() {
  auto root = view();
  root->setBackgroundColor(ui::Color::whiteColor());

  auto bar = std::make_shared<ui::View>();
  bar->setBackgroundColor(ui::Color::fromRgb(0xf7f7f7));
  root->addSubview(bar);
  topBar_ = bar;

  auto back = makeBarButton("Back");
  auto forward = makeBarButton("Forward");
  auto reload = makeBarButton("Reload");
  auto close = makeBarButton("Close");
  auto logo = std::make_shared<ui::ImageView>(ui::Image::imageNamed("BrandLogo"));
  logo->setContentMode(ui::ViewContentMode::ScaleAspectFit);
  for (auto& v : std::initializer_list<std::shared_ptr<ui::View>>{back, forward, reload, close, logo}) bar->addSubview(v);
  backButton_ = back;
  forwardButton_ = forward;
  reloadButton_ = reload;
  closeButton_ = close;
  logoIcon_ = logo;

  webView_ = std::make_shared<CustomWebView>();
  root->addSubview(webView_);

  // The web view holds its delegate weakly; the page owns the web view.
  std::weak_ptr<SettingsWebViewController> weak =
      std::static_pointer_cast<SettingsWebViewController>(shared_from_this());
  webView_->setDelegate(weak);
  back->addTargetActionForControlEvents(this, [weak](ui::Control&) {
    if (auto self = weak.lock()) self->webView_->goBack();
  }, ui::ControlEventTouchUpInside);
  forward->addTargetActionForControlEvents(this, [weak](ui::Control&) {
    if (auto self = weak.lock()) self->webView_->goForward();
  }, ui::ControlEventTouchUpInside);
  reload->addTargetActionForControlEvents(this, [weak](ui::Control&) {
    if (auto self = weak.lock()) self->webView_->reload();
  }, ui::ControlEventTouchUpInside);
  close->addTargetActionForControlEvents(this, [weak](ui::Control&) {
    if (auto self = weak.lock()) self->onBackButtonPressed();
  }, ui::ControlEventTouchUpInside);
}

void SettingsWebViewController::viewDidLoad() {
  loadInterface();
  applyBrandUI();
  // Nothing can go back or forward yet, and reload waits for the first load to finish.
  updateHistoryButtons();
  if (auto r = reloadButton()) r->setEnabled(false);
  homeHost_ = url_ ? WebLinkPolicy::hostOf(*url_) : "";
  if (url_ && WebLinkPolicy::isWebAddress(*url_)) {
    webView_->loadUrl(*url_);
  } else {
    // No address, or none a web page can come from: the page stays blank.
    platform::Log::line("SettingsWebViewController: no web address to show; the page stays blank");
  }
  trackPageStart();
}

void SettingsWebViewController::viewDidLayoutSubviews() {
  auto root = view();
  ui::Rect b = root->bounds();
  auto bar = topBar();
  if (!bar) return;
  bar->setFrame({0, 0, b.size.width, kTopBarHeight});
  double w = b.size.width;
  if (auto v = backButton()) v->setFrame({4, 0, kButtonWidth, kTopBarHeight});
  if (auto v = forwardButton()) v->setFrame({4 + kButtonWidth, 0, kButtonWidth, kTopBarHeight});
  if (auto v = logoIcon()) v->setFrame({(w - kLogoSize) / 2, (kTopBarHeight - kLogoSize) / 2, kLogoSize, kLogoSize});
  if (auto v = reloadButton()) v->setFrame({w - 4 - 2 * kButtonWidth, 0, kButtonWidth, kTopBarHeight});
  if (auto v = closeButton()) v->setFrame({w - 4 - kButtonWidth, 0, kButtonWidth, kTopBarHeight});
  webView_->setFrame({0, kTopBarHeight, w, std::max(0.0, b.size.height - kTopBarHeight)});
}

void SettingsWebViewController::onBackButtonPressed() { dismissViewControllerAnimatedCompletion(true, nullptr); }

bool SettingsWebViewController::webViewShouldStartNavigation(web::WebView&, const web::NavigationAction& action) {
  if (WebLinkPolicy::isRefusedScheme(action.url)) {
    platform::Log::line("SettingsWebViewController: a script, data or file address is refused");
    return false;
  }
  bool onSite = action.url == "about:blank" || WebLinkPolicy::isOnHost(action.url, homeHost_);
  if (!onSite) {
    // Other sites open outside the application, for grown-ups only; a redirect is not a tap and opens nothing.
    if (!action.redirect && (action.userGesture || action.type == web::NavigationType::LinkClicked))
      openBehindParentalGate(action.url);
    return false;
  }
  updateHistoryButtons();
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
  if (auto f = forwardButton()) f->setEnabled(webView_ && webView_->canGoForward());
  if (auto b = backButton()) b->setEnabled(webView_ && webView_->canGoBack());
}

void SettingsWebViewController::openBehindParentalGate(const std::string& address) {
  WebLinkPolicy::openBehindParentalGate(std::static_pointer_cast<ui::ViewController>(shared_from_this()), address);
}

void SettingsWebViewController::applyBrandUI() {
  ui::Color c = ZelvorColors::settingsDefaultFontColor().value_or(ui::Color::blackColor());
  if (auto bar = topBar()) bar->setTintColor(c);
  if (auto b = closeButton()) tintButton(*b, c);
  if (auto b = backButton()) tintButton(*b, c);
  if (auto b = forwardButton()) tintButton(*b, c);
  auto reload = reloadButton();
  if (ServiceCallDM::getBrand() == 1) {
    if (auto bar = topBar()) {
      if (auto image = ui::Image::imageNamed("SettingsWebBackground")) {
        auto background = std::make_shared<ui::ImageView>(image);
        background->setContentMode(ui::ViewContentMode::ScaleToFill);
        background->setFrame(bar->bounds());
        background->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
        bar->insertSubviewAtIndex(background, 0);
      }
    }
    if (reload) tintButton(*reload, ui::Color::greenColor());
  } else if (reload) {
    tintButton(*reload, c);
  }
}

void SettingsWebViewController::trackPageStart() {
  if (!pageName_) return;
  auto trackable = std::make_shared<Trackable>();
  trackable->setContextData(platform::Value{{"pagetype", "settings"}, {"subpage", *pageName_}});
  TrackingManager::sharedInstance()->trackAppTrackable(AppTrackerEventType::PAGESTART, trackable);
}
