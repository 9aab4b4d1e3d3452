/*
 * Runs one game page in a web view: it confines what the view may load, passes host events to the
 * page and turns the view's callbacks into calls on a weakly held delegate. Each load start raises
 * loadGeneration_, which tells a late picture of an earlier page from one of the current page.
 * stopLoading is final: once stopped_ is set, new loads and load reports are ignored.
 */
#include "games/WebGameRuntimeView.h"

#include "games/GamePageAddress.h"
#include "platform/foundation/Log.h"

namespace {

// Holds the one maker for the whole process; while it is empty, the factory builds the web
// runtime.
GameRuntimeViewFactory::Maker& maker() {
  static GameRuntimeViewFactory::Maker m;
  return m;
}

}  // namespace

std::shared_ptr<GameRuntimeView> GameRuntimeViewFactory::createWithFrame(const ui::Rect& frame) {
  if (maker()) return maker()(frame);
  return WebGameRuntimeView::createWithFrame(frame);
}

void GameRuntimeViewFactory::setMakerForTesting(Maker m) { maker() = std::move(m); }

// Build the runtime here only: the other methods use webView_ unchecked, and shared_from_this
// needs a shared owner.
std::shared_ptr<WebGameRuntimeView> WebGameRuntimeView::createWithFrame(const ui::Rect& frame) {
  auto runtime = std::make_shared<WebGameRuntimeView>();
  runtime->webView_ = std::make_shared<web::GameWebView>();
  runtime->webView_->setFrame(frame);
  runtime->webView_->setScrollEnabled(false);
  // The navigation hook keeps the page itself to the allowed game pages; this keeps everything the page loads
  // to their hosts too.
  runtime->webView_->restrictLoadsToHosts(GamePageAddress::allowedLoadHosts());
  runtime->webView_->setDelegate(std::static_pointer_cast<web::WebViewDelegate>(runtime));
  return runtime;
}

void WebGameRuntimeView::loadUrl(const std::string& url) {
  if (stopped_) return;
  webView_->loadUrl(url);
}

void WebGameRuntimeView::pause() {
  if (!webView_->sendHostEvent(nameSpace_, web::GameWebView::HostEvent::Pause))
    platform::Log::line("Game runtime: the game namespace is not a plain name; the page is not told to pause");
}

void WebGameRuntimeView::resume() {
  if (!webView_->sendHostEvent(nameSpace_, web::GameWebView::HostEvent::Resume))
    platform::Log::line("Game runtime: the game namespace is not a plain name; the page is not told to resume");
}

// Call it before stopLoading, which replaces the page that would hear the event. Unlike pause and
// resume, it tells the caller when the event was not sent.
bool WebGameRuntimeView::runCloseHook() {
  if (webView_->sendHostEvent(nameSpace_, web::GameWebView::HostEvent::Close)) return true;
  platform::Log::line("Game runtime: the game namespace is not a plain name; the close hook is not run");
  return false;
}

void WebGameRuntimeView::stopLoading() {
  if (stopped_) return;
  // Set before the view is touched, so that callbacks from the stop and from the blank page are
  // not reported as game loads.
  stopped_ = true;
  ++loadGeneration_;
  webView_->stopLoading();
  // The page goes with the view: an empty document ends its loop and its sound.
  webView_->loadHtmlString("<!DOCTYPE html><html><body></body></html>", "about:blank");
  if (auto d = delegate()) d->gameRuntimeViewDidExit(*this);
}

// An approved reload, or one with no delegate to ask, must still pass the address check below.
bool WebGameRuntimeView::webViewShouldStartNavigation(web::WebView&, const web::NavigationAction& action) {
  if (stopped_) return action.url == "about:blank";
  if (action.newWindow) return false;
  if (action.type == web::NavigationType::Reload) {
    auto d = delegate();
    if (d && !d->gameRuntimeViewWillReload(*this)) return false;
  }
  if (GamePageAddress::isAllowedGamePage(action.url)) return true;
  platform::Log::line("Game runtime: a page outside the allowed game pages is refused");
  return false;
}

void WebGameRuntimeView::webViewDidStartLoad(web::WebView&) {
  if (stopped_) return;
  ++loadGeneration_;
  if (auto d = delegate()) d->gameRuntimeViewDidStartLoad(*this);
}

void WebGameRuntimeView::webViewDidFinishLoad(web::WebView&) {
  if (stopped_) return;
  // Keeps the runtime alive if the delegate lets go of it during the call.
  auto self = shared_from_this();
  if (auto d = delegate()) d->gameRuntimeViewDidFinishLoadWithRuntimeName(*this, kRuntimeName);
  // The second finish: the engine's first picture of the loaded page.
  unsigned long generation = loadGeneration_;
  std::weak_ptr<WebGameRuntimeView> weak = self;
  webView_->takeSnapshot([weak, generation](bool ok) {
    auto me = weak.lock();
    // If page A asked for its picture at generation 1 and page B has since started, the number is
    // 2 and A's picture is dropped.
    if (!me || me->stopped_ || generation != me->loadGeneration_) return;
    if (!ok) return;
    if (auto d = me->delegate()) d->gameRuntimeViewDidFinishLoadWithRuntimeName(*me, kRuntimeName);
  });
}

void WebGameRuntimeView::webViewDidFailLoadWithError(web::WebView&, const platform::Error& error) {
  if (stopped_ || web::isDeliberateStop(error)) return;
  if (auto d = delegate()) d->gameRuntimeViewDidFailLoadWithErrorAndRuntimeName(*this, error, kRuntimeName);
}
