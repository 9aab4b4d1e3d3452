#pragma once
// A web page as a view of the toolkit, drawn by the browser engine (WebKitGTK).
//
// The page lives in a window of its own on the web layer's display (web::Display) at the size of this view's
// bounds in pixels, zoomed by the screen's scale, so that the page lays out at the view's width in points. The
// renderer draws the last snapshot of that window in the view's place, so a screenshot of the application's
// window shows the page as the engine drew it. Snapshots are taken after every load and size change.
//
// The page's title is the view's accessibility label.
//
// Loading never blocks: the engine runs in its own processes and talks to us through GLib's main context,
// which the run loop pumps, or over the link to the engine's process. Every call and every delegate call is on
// the main thread.
//
// The engine is not part of the program: the program's pages live in the engine's own process, started by the
// warm-up or the first web view (web::WebEngine, WebEngine.h; RemoteWebEngine.h).
//
// Hardened for pages we do not control: no file access and no universal access from pages, no developer
// extras, no clipboard, no camera or microphone, no pop-ups (a new-window request is asked of the delegate
// and, when allowed, opens in this view), no downloads, TLS errors fail the load, file: addresses are never
// loaded. Each web view has its own, in-memory cookie store and cache: nothing is shared between web views or
// written to disk.

#include "platform/foundation/Bitmap.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Event.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace web {

inline constexpr const char* kWebKitErrorDomain = "WebKitErrorDomain";
// A navigation that the decision hook (or the engine's own rules) refused after its load had started, such
// as a server redirect to a refused address.
inline constexpr long kWebKitErrorFrameLoadInterruptedByPolicyChange = 102;
// A load stopped on purpose, not a failure to report or show: the decision hook refused a redirect of it
// (code 102), as a page that stops at an address it watches for does.
inline bool isDeliberateStop(const platform::Error& error) {
  return error.domain == kWebKitErrorDomain && error.code == kWebKitErrorFrameLoadInterruptedByPolicyChange;
}
// The web layer has no display (web::Display::reason() says why); nothing can load.
inline constexpr long kWebKitErrorNoDisplay = 900;
// The engine's process that drew the page ended while the page loaded, or again right after the page was
// loaded anew for it: the page is not loaded once more on its own.
inline constexpr long kWebKitErrorPageProcessEnded = 902;

enum class NavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

struct NavigationAction {
  std::string url;
  NavigationType type = NavigationType::Other;
  bool newWindow = false;    // a target=_blank link or window.open
  bool redirect = false;     // a server redirect of a load under way
  bool userGesture = false;  // started by a tap
};

class WebView;

// All optional; a web view without a delegate allows every navigation (file: addresses aside).
class WebViewDelegate {
 public:
  virtual ~WebViewDelegate() = default;
  // Every navigation of the main frame, every new-window request and every server redirect; false refuses it
  // (nothing loads, and no failure is reported for a load that had not started yet).
  virtual bool webViewShouldStartNavigation(WebView& webView, const NavigationAction& action) { return true; }
  virtual void webViewDidStartLoad(WebView& webView) {}
  virtual void webViewDidFinishLoad(WebView& webView) {}
  // A load that could not complete: network errors, TLS errors, a redirect the hook refused (code 102). A load
  // that a newer one replaced is not a failure.
  virtual void webViewDidFailLoadWithError(WebView& webView, const platform::Error& error) {}
  // window.webkit.messageHandlers.<name>.postMessage(value) of a page, for a name added with
  // addScriptMessageHandler; the value as JSON.
  virtual void webViewDidReceiveScriptMessage(WebView& webView, const std::string& name,
                                              const platform::Value& body) {}
};

// Typing: a tap on a text field of the page (an input that takes text, a text area, an editable element)
// focuses it and makes the web view the window's first responder, so that key presses reach the page as a
// keyboard's would: characters are inserted at the caret, delete removes the character before it, and return
// submits the field's form as the return key of a browser does. A tap elsewhere on the page gives up the keys.
class WebView : public ui::View, public ui::TextInput {
 public:
  using ScriptResult = std::function<void(std::optional<platform::Value> result, std::optional<platform::Error> error)>;

  WebView();
  ~WebView() override;
  std::string className() const override { return "WebView"; }

  // False when the web layer has no display: loads then fail with kWebKitErrorNoDisplay.
  bool isAvailable() const;

  // Keeps everything the page loads to these hosts (host names or addresses, without scheme or port; blocked
  // loads fail inside the page, as a refused request does). For pages that must not reach anywhere else, such
  // as a game. Holds for the page's later loads; hosts that are not plain host names are left out.
  void restrictLoadsToHosts(std::vector<std::string> hosts);

  void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }

  void loadUrl(const std::string& url);
  // The page's links and resources resolve against baseUrl.
  void loadHtmlString(const std::string& html, const std::string& baseUrl);
  virtual void goBack();
  virtual void goForward();
  void reload();
  void stopLoading();
  bool canGoBack() const;
  bool canGoForward() const;
  bool isLoading() const;
  std::string title() const;
  std::string url() const;

  // Runs the script in the page; the callback gets its value as JSON (undefined is null) or the error it
  // threw. Never called after the web view is gone.
  void evaluateJavaScript(const std::string& script, ScriptResult callback);
  // Lets pages post to window.webkit.messageHandlers.<name>; the messages reach the delegate.
  void addScriptMessageHandler(const std::string& name);

  void setCustomUserAgent(const std::string& userAgent);
  std::string userAgent() const;
  // Off: the page cannot be scrolled (its overflow is hidden).
  void setScrollEnabled(bool enabled);
  bool isScrollEnabled() const { return scrollEnabled_; }

  // The last picture of the page, in pixels of the view at the screen's scale; null before the first.
  std::shared_ptr<const platform::Bitmap> snapshot() const { return snapshot_; }
  // Takes a new picture now; done(true) once it is in place.
  void takeSnapshot(std::function<void(bool)> done = nullptr);

  void drawRect(const ui::Rect& rect, ui::GraphicsContext& context) override;
  void layoutSubviews() override;

  // A finger on the page: a tap clicks what lies under it (links, buttons), a drag scrolls the page when
  // scrolling is on. Points of the view are the page's CSS pixels.
  void touchesBeganWithEvent(const ui::TouchList& touches, const ui::Event* event) override;
  void touchesMovedWithEvent(const ui::TouchList& touches, const ui::Event* event) override;
  void touchesEndedWithEvent(const ui::TouchList& touches, const ui::Event* event) override;
  void touchesCancelledWithEvent(const ui::TouchList& touches, const ui::Event* event) override;

  bool canBecomeFirstResponder() const override { return true; }
  // The software keyboard comes up for the page's field and goes with it (also when the page leaves).
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  // --- TextInput: to the page's focused field ---
  void insertText(const std::string& text) override;
  void deleteBackward() override;

  struct Impl;

 protected:
  // A picture now and two more while the page settles.
  virtual void scheduleSnapshots();
  // Asks whether a navigation of the page may go ahead; decided(answer) may run later than the call (a page
  // whose owner lives in another process waits for its answer). By default the delegate answers at once (no
  // delegate: allowed).
  virtual void decideNavigation(const NavigationAction& action, std::function<void(bool)> decided);
  // The page's title changed: it names the view for accessibility.
  virtual void pageTitleChanged(const std::string& title) { setAccessibilityLabel(title); }
  // The engine's page, for a subclass that drives it directly; null when there is none.
  Impl* page() const { return impl_.get(); }

 private:
  friend struct Impl;
  void deliverFailure(const platform::Error& error);
  // A page whose engine ended is replaced by a new one (a new engine process), given what the old one was
  // told: its script message handlers, user agent, scrolling and size. False when no page can be made.
  bool renewEndedPage();

  // The engine's page; null when the web layer has no display or no engine.
  std::unique_ptr<Impl> impl_;
  std::vector<std::uint64_t> snapshotTimeouts_;
  int pixelWidth_ = 0;
  int pixelHeight_ = 0;
  double zoom_ = 1;
  std::weak_ptr<WebViewDelegate> delegate_;
  std::shared_ptr<const platform::Bitmap> snapshot_;
  bool scrollEnabled_ = true;
  std::vector<std::string> messageHandlers_;
  std::optional<std::vector<std::string>> allowedHosts_;
  std::optional<std::string> customUserAgent_;
  std::optional<ui::Point> touchStart_;
  bool touchMoved_ = false;
};

}  // namespace web
