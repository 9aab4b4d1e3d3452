/*
 * Shows a web page as a picture: the page lives in the engine, and the view draws the last
 * snapshot it got. Calls go to impl_, which is null in a view made without a display or an engine;
 * a load then reports a failure. Settings are also kept in the view, so that once the engine has
 * ended, the next load can make a new page and give them to it again. Touches and typed text
 * become scripts run in the page, and taps and edits ask for new snapshots.
 */
#include "platform/web/WebView.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Event.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/web/WebDisplay.h"
#include "platform/web/WebEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace web {

namespace {

bool isFileUrl(const std::string& url) {
  std::string head = url.substr(0, 5);
  std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return head == "file:";
}

}  // namespace

// Without a display or an engine impl_ stays null, and later loads do not try again:
// renewEndedPage only replaces a page that exists.
WebView::WebView() {
  if (!Display::ensure()) return;
  if (auto* engine = WebEngine::shared()) impl_ = engine->makePage(*this);
  // The page's window starts at this size (WebEngine.h), until the first layout.
  pixelWidth_ = kInitialPixelWidth;
  pixelHeight_ = kInitialPixelHeight;
}

WebView::~WebView() {
  for (auto id : snapshotTimeouts_) platform::RunLoop::main().cancelRealTimeout(id);
}

bool WebView::isAvailable() const { return impl_ != nullptr; }

void WebView::restrictLoadsToHosts(std::vector<std::string> hosts) {
  // Kept even without a page, and given to a replacement page; an empty list is a rule too, unlike
  // no call at all.
  allowedHosts_ = std::move(hosts);
  if (impl_) impl_->restrictLoadsToHosts(*allowedHosts_);
}

void WebView::deliverFailure(const platform::Error& error) {
  if (auto d = delegate()) d->webViewDidFailLoadWithError(*this, error);
}

void WebView::decideNavigation(const NavigationAction& action, std::function<void(bool)> decided) {
  // Answered before this returns; a view without a delegate lets the navigation go ahead.
  auto d = delegate();
  decided(d ? d->webViewShouldStartNavigation(*this, action) : true);
}

// Replaces the page only when its engine has ended. The new page is made before the old one is let
// go, so if that fails, the ended page stays in impl_ and the result is false.
bool WebView::renewEndedPage() {
  if (!impl_ || !impl_->hasEnded()) return impl_ != nullptr;
  auto* engine = WebEngine::shared();
  if (!engine) return false;
  auto page = engine->makePage(*this);
  if (!page) return false;
  impl_ = std::move(page);
  platform::Log::line("web: a page whose engine ended loads in a new one");
  // The host rule goes in first, ahead of the load the caller makes next. A setting added to the
  // view has to be repeated here, or it is lost with the old page.
  if (allowedHosts_) impl_->restrictLoadsToHosts(*allowedHosts_);
  for (const auto& name : messageHandlers_) impl_->addScriptMessageHandler(name);
  if (customUserAgent_) impl_->setCustomUserAgent(*customUserAgent_);
  if (!scrollEnabled_) impl_->setScrollEnabled(false);
  if (pixelWidth_ > 0 && pixelHeight_ > 0) impl_->resize(pixelWidth_, pixelHeight_, zoom_);
  return true;
}

void WebView::loadUrl(const std::string& url) {
  renewEndedPage();
  if (!impl_) {
    std::weak_ptr<ui::View> weak = weak_from_this();
    // Posted, so that the delegate is called after loadUrl has returned and not from inside it;
    // the view may be gone by then, hence the weak pointer.
    platform::RunLoop::main().post([weak] {
      if (auto v = std::static_pointer_cast<WebView>(weak.lock()))
        v->deliverFailure(platform::Error::make(kWebKitErrorDomain, kWebKitErrorNoDisplay,
                                                "no display for web views: " + Display::reason()));
    });
    return;
  }
  if (isFileUrl(url)) {
    platform::Log::line("web: a file address is never loaded");
    return;
  }
  impl_->loadUrl(url);
}

void WebView::loadHtmlString(const std::string& html, const std::string& baseUrl) {
  renewEndedPage();
  // With no page, loadUrl does not get as far as loading: the address only leads to its failure
  // report.
  if (!impl_) return loadUrl("about:blank");
  impl_->loadHtmlString(html, baseUrl);
}

void WebView::goBack() {
  if (impl_) impl_->goBack();
}
void WebView::goForward() {
  if (impl_) impl_->goForward();
}
void WebView::reload() {
  if (impl_ && impl_->hasEnded()) {
    // The new page has nothing to reload: it loads what the old one showed.
    std::string shown = impl_->url();
    if (!shown.empty()) loadUrl(shown);
    return;
  }
  if (impl_) impl_->reload();
}
void WebView::stopLoading() {
  if (impl_) impl_->stopLoading();
}
bool WebView::canGoBack() const { return impl_ && impl_->canGoBack(); }
bool WebView::canGoForward() const { return impl_ && impl_->canGoForward(); }
bool WebView::isLoading() const { return impl_ && impl_->isLoading(); }
std::string WebView::title() const { return impl_ ? impl_->title() : ""; }
std::string WebView::url() const { return impl_ ? impl_->url() : ""; }

void WebView::evaluateJavaScript(const std::string& script, ScriptResult callback) {
  if (!impl_) {
    if (callback)
      callback(std::nullopt, platform::Error::make(kWebKitErrorDomain, kWebKitErrorNoDisplay, "no display"));
    return;
  }
  impl_->evaluateJavaScript(script, std::move(callback));
}

void WebView::addScriptMessageHandler(const std::string& name) {
  if (name.empty()) return;
  if (std::find(messageHandlers_.begin(), messageHandlers_.end(), name) == messageHandlers_.end())
    messageHandlers_.push_back(name);
  if (impl_) impl_->addScriptMessageHandler(name);
}

void WebView::setCustomUserAgent(const std::string& userAgent) {
  customUserAgent_ = userAgent;
  if (impl_) impl_->setCustomUserAgent(userAgent);
}

std::string WebView::userAgent() const { return impl_ ? impl_->userAgent() : ""; }

void WebView::setScrollEnabled(bool enabled) {
  scrollEnabled_ = enabled;
  if (impl_) impl_->setScrollEnabled(enabled);
}

void WebView::takeSnapshot(std::function<void(bool)> done) {
  if (!impl_) {
    if (done) done(false);
    return;
  }
  std::weak_ptr<ui::View> weak = weak_from_this();
  impl_->takeSnapshot([weak, done = std::move(done)](std::shared_ptr<platform::Bitmap> bitmap) {
    auto view = std::static_pointer_cast<WebView>(weak.lock());
    // With the view gone, done is not called at all.
    if (!view) return;
    bool ok = bitmap != nullptr;
    if (ok) {
      view->snapshot_ = std::move(bitmap);
      view->setNeedsDisplay();
    }
    if (done) done(ok);
  });
}

void WebView::scheduleSnapshots() {
  takeSnapshot();
  // Pages keep drawing for a moment after they finished loading (fonts, images, scripts).
  auto& loop = platform::RunLoop::main();
  // Restarting the timers keeps a burst of calls to two pending pictures: three keys typed within
  // 0.2 seconds ask for three pictures at once, then for one 0.3 and one 1.0 seconds after the
  // last key.
  for (auto id : snapshotTimeouts_) loop.cancelRealTimeout(id);
  snapshotTimeouts_.clear();
  std::weak_ptr<ui::View> weak = weak_from_this();
  for (double delay : {0.3, 1.0}) {
    snapshotTimeouts_.push_back(loop.addRealTimeout(delay, [weak] {
      if (auto v = std::static_pointer_cast<WebView>(weak.lock())) v->takeSnapshot();
    }));
  }
}

void WebView::layoutSubviews() {
  ui::View::layoutSubviews();
  if (!impl_) return;
  double scale = ui::Screen::mainScreen()->scale();
  // Points become whole pixels: 375 by 667 at scale 2 gives 750 by 1334. A view laid out with no
  // size still gives the page 1 by 1.
  int w = std::max(1, int(std::lround(bounds().size.width * scale)));
  int h = std::max(1, int(std::lround(bounds().size.height * scale)));
  if (w == pixelWidth_ && h == pixelHeight_ && scale == zoom_) return;
  pixelWidth_ = w;
  pixelHeight_ = h;
  zoom_ = scale;
  impl_->resize(w, h, scale);
  if (impl_->hasLoaded()) scheduleSnapshots();
}

void WebView::touchesBeganWithEvent(const ui::TouchList& touches, const ui::Event*) {
  if (touches.empty()) return;
  touchStart_ = touches.front()->locationInView(this);
  touchMoved_ = false;
}

void WebView::touchesMovedWithEvent(const ui::TouchList& touches, const ui::Event*) {
  if (touches.empty() || !touchStart_) return;
  ui::Point now = touches.front()->locationInView(this);
  ui::Point before = touches.front()->previousLocationInView(this);
  // Once more than 8 points from its start, the touch is no tap any more, even if the finger comes
  // back. Moved from y 100 to 105 it is still a tap; at 110 it scrolls by 105 - 110 = -5, so that
  // the page follows the finger.
  if (std::hypot(now.x - touchStart_->x, now.y - touchStart_->y) > 8) touchMoved_ = true;
  if (touchMoved_ && scrollEnabled_) {
    char script[96];
    std::snprintf(script, sizeof script, "window.scrollBy(%.1f, %.1f)", before.x - now.x, before.y - now.y);
    evaluateJavaScript(script, nullptr);
  }
}

void WebView::touchesEndedWithEvent(const ui::TouchList& touches, const ui::Event*) {
  bool tap = touchStart_ && !touchMoved_ && !touches.empty();
  touchStart_.reset();
  if (!tap) return;
  // The view's points serve as the page's coordinates because layoutSubviews sets the page's zoom
  // to the screen's scale.
  ui::Point p = touches.front()->locationInView(this);
  char script[512];
  // The script answers whether the tap left a field that takes text focused.
  std::snprintf(script, sizeof script,
                "(function(x, y) { var e = document.elementFromPoint(x, y); if (!e) return false;"
                " var t = e.closest('a[href], button, input, select, textarea, label, [onclick]') || e;"
                " if (t.focus) t.focus(); t.click(); var f = document.activeElement;"
                " return !!f && (f.isContentEditable || f.tagName == 'TEXTAREA' || (f.tagName == 'INPUT' &&"
                " /^(text|password|email|search|tel|url|number)$/.test(f.type))); })(%.1f, %.1f)",
                p.x, p.y);
  std::weak_ptr<ui::View> weak = shared_from_this();
  evaluateJavaScript(script, [weak](std::optional<platform::Value> result, std::optional<platform::Error>) {
    auto self = weak.lock();
    if (!self) return;
    // An error or a missing answer counts as no text field, so a view that is first responder
    // gives that up.
    if (result && result->is_boolean() && result->get<bool>()) self->becomeFirstResponder();
    else if (self->isFirstResponder()) self->resignFirstResponder();
  });
  // What the tap changed on the page shows in the next pictures.
  scheduleSnapshots();
}

void WebView::touchesCancelledWithEvent(const ui::TouchList&, const ui::Event*) { touchStart_.reset(); }

bool WebView::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!ui::View::becomeFirstResponder()) return false;
  ui::Keyboard::showForResponder(*this, nullptr);
  return true;
}

bool WebView::resignFirstResponder() {
  if (!isFirstResponder()) return ui::View::resignFirstResponder();
  auto w = window();
  if (!ui::View::resignFirstResponder()) return false;
  // While the first responder is being handed over, the keyboard is left as it is.
  if (w && !isHandingOverFirstResponder()) ui::Keyboard::hideInWindow(*w);
  return true;
}

void WebView::insertText(const std::string& text) {
  if (text == "\n") {
    // The return key: the field's form is submitted as if by its submit button (its checks and handlers run).
    evaluateJavaScript(
        "(function() { var f = document.activeElement; var form = f && f.form; if (!form) return;"
        " if (form.requestSubmit) form.requestSubmit(); else form.submit(); })()",
        nullptr);
    return;
  }
  // A selection is replaced: with "ll" selected in "hello", "y" gives "heyo" with the caret after
  // the y. Inputs such as email and number have a null selectionStart, so there the text is added
  // at the end. A value set by script fires no input event, so one is sent by hand for the page's
  // handlers; execCommand sends its own.
  evaluateJavaScript("(function(t) { var f = document.activeElement; if (!f) return;"
                     " if (f.isContentEditable) { document.execCommand('insertText', false, t); return; }"
                     " if (typeof f.setRangeText != 'function') return;"
                     " var s = f.selectionStart, e = f.selectionEnd;"
                     " if (s == null) { f.value += t; } else f.setRangeText(t, s, e, 'end');"
                     " f.dispatchEvent(new InputEvent('input', {bubbles: true, data: t, inputType: 'insertText'}));"
                     " })(" + platform::Value(text).dump() + ")",  // JSON text is a script literal
                     nullptr);
  scheduleSnapshots();
}

void WebView::deleteBackward() {
  // Deletes by code points, not UTF-16 units, so that an emoji of two units goes whole: with "a"
  // and such an emoji before the caret at 3, b is "a" and units 1 to 3 are removed. With the caret
  // at 0 and nothing selected it returns before the event, as nothing changed.
  evaluateJavaScript("(function() { var f = document.activeElement; if (!f) return;"
                     " if (f.isContentEditable) { document.execCommand('delete'); return; }"
                     " if (typeof f.setRangeText != 'function') return;"
                     " var s = f.selectionStart, e = f.selectionEnd;"
                     " if (s == null) { f.value = Array.from(f.value).slice(0, -1).join(''); }"
                     " else if (s != e) f.setRangeText('', s, e, 'end');"
                     " else if (s > 0) { var b = Array.from(f.value.slice(0, s)).slice(0, -1).join('');"
                     " f.setRangeText('', b.length, s, 'end'); } else return;"
                     " f.dispatchEvent(new InputEvent('input', {bubbles: true, inputType: 'deleteContentBackward'}));"
                     " })()",
                     nullptr);
  scheduleSnapshots();
}

void WebView::drawRect(const ui::Rect&, ui::GraphicsContext& context) {
  // The picture is stretched to the bounds, so after a resize the old one fills the view until the
  // next one comes; before the first one nothing is drawn.
  if (snapshot_ && !snapshot_->empty()) context.drawBitmapInRect(*snapshot_, bounds());
}

}  // namespace web
