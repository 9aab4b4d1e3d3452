#include "signin/AdobePassWebViewController.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "playback/VideoManager.h"
#include "shell/AudioStateManager.h"
#include "shell/CustomWebView.h"
#include "shell/ZelvorColors.h"

#include <cstdlib>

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

void tintButton(ui::Button& b, const std::optional<ui::Color>& color) {
  ui::Color c = color.value_or(ui::Color::blackColor());
  b.setTintColor(c);
  b.setTitleColorForState(c, ui::ControlStateNormal);
  b.setTitleColorForState(ui::Color{c.red, c.green, c.blue, c.alpha * 0.35}, ui::ControlStateDisabled);
}

// Text as a JavaScript string literal (JSON's rules are JavaScript's).
std::string scriptString(const std::string& s) { return platform::Value(s).dump(); }

}  // namespace

std::string AdobePassWebViewController::completionUrl() {
  return VideoManager::instance()->adobePassController()->client()->completionUrl();
}

void AdobePassWebViewController::loadInterface() {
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
  std::weak_ptr<AdobePassWebViewController> weak =
      std::static_pointer_cast<AdobePassWebViewController>(shared_from_this());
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

void AdobePassWebViewController::viewDidLoad() {
  loadInterface();
  if (auto b = reloadButton()) tintButton(*b, ZelvorColors::defaultBrandColor());
  for (auto& b : {backButton(), forwardButton(), closeButton()})
    if (b) tintButton(*b, ZelvorColors::forwardBackCloseButtonsColor());
  if (auto image = ui::Image::imageNamed("TVProviderBackGround")) {
    if (auto bar = topBar_.lock()) {
      auto background = std::make_shared<ui::ImageView>(image);
      background->setContentMode(ui::ViewContentMode::ScaleToFill);
      background->setFrame(bar->bounds());
      background->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
      bar->insertSubviewAtIndex(background, 0);
    }
  }
  if (pendingUrl_) {
    std::string url = *pendingUrl_;
    pendingUrl_.reset();
    webView_->loadUrl(url);
  }
}

void AdobePassWebViewController::viewDidLayoutSubviews() {
  ui::Rect b = view()->bounds();
  double w = b.size.width;
  if (auto bar = topBar_.lock()) bar->setFrame({0, 0, w, kTopBarHeight});
  if (auto v = backButton()) v->setFrame({4, 0, kButtonWidth, kTopBarHeight});
  if (auto v = forwardButton()) v->setFrame({4 + kButtonWidth, 0, kButtonWidth, kTopBarHeight});
  if (auto v = logoIcon_.lock()) v->setFrame({(w - kLogoSize) / 2, (kTopBarHeight - kLogoSize) / 2, kLogoSize, kLogoSize});
  if (auto v = reloadButton()) v->setFrame({w - 4 - 2 * kButtonWidth, 0, kButtonWidth, kTopBarHeight});
  if (auto v = closeButton()) v->setFrame({w - 4 - kButtonWidth, 0, kButtonWidth, kTopBarHeight});
  if (webView_) webView_->setFrame({0, kTopBarHeight, w, std::max(0.0, b.size.height - kTopBarHeight)});
}

void AdobePassWebViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  VideoManager::instance()->setIsOverrideAdobepassRating(true);
  if (auto r = reloadButton()) r->setEnabled(false);
  updateHistoryButtons();
  // The radio player comes with the radio screens; until then nothing can be playing.
  platform::Log::line("AdobePassWebViewController: the radio player is not available yet; nothing to pause");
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
  if (!isViewLoaded() || !webView_) {
    pendingUrl_ = url;
    return;
  }
  webView_->loadUrl(url);
}

void AdobePassWebViewController::dismissViewControllerAnimatedErrorMessage(bool animated,
                                                                          const std::optional<std::string>& errorMessage) {
  if (!presentingViewController()) return;
  std::weak_ptr<AdobePassWebViewController> weak =
      std::static_pointer_cast<AdobePassWebViewController>(shared_from_this());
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
  return scheme == "https" || scheme == "http" || action.url == "about:blank";
}

void AdobePassWebViewController::webViewDidFinishLoad(web::WebView&) {
  updateHistoryButtons();
  if (auto r = reloadButton()) r->setEnabled(true);
  fillTestAccountIfSet();
}

void AdobePassWebViewController::webViewDidFailLoadWithError(web::WebView&, const platform::Error& error) {
  platform::Log::linef("AdobePassWebViewController: the page did not load (%s %ld)", error.domain.c_str(), error.code);
  updateHistoryButtons();
  if (auto r = reloadButton()) r->setEnabled(true);
}

void AdobePassWebViewController::updateHistoryButtons() {
  if (auto f = forwardButton()) f->setEnabled(webView_ && webView_->canGoForward());
  if (auto b = backButton()) b->setEnabled(webView_ && webView_->canGoBack());
}

void AdobePassWebViewController::fillTestAccountIfSet() {
  const char* account = std::getenv("ZELVOR_SIGNIN_TEST_ACCOUNT");
  if (!account || !*account || !webView_) return;
  std::string text = account;
  auto colon = text.find(':');
  if (colon == std::string::npos) return;
  webView_->evaluateJavaScript(
      "(function(){var u=document.getElementById('username'),p=document.getElementById('password');"
      "if(!u||!p)return false;u.value=" + scriptString(text.substr(0, colon)) + ";p.value=" +
          scriptString(text.substr(colon + 1)) + ";return true;})()",
      nullptr);
  // The page's picture is taken after loads; take one now that the form shows the account.
  webView_->takeSnapshot();
}
