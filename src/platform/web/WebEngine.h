#pragma once
// The browser engine behind web::WebView and web::Display, and how the program finds it.
//
// The engine (WebKitGTK, src/platform/webkit) maps about 150 shared libraries and starts GTK. The program keeps
// none of that: its engine is a process of its own, the host program zelvor-web-host beside it
// (RemoteWebEngine.h), started the first time a web view or the display is needed. Programs that link the engine
// itself (the tests, the benchmarks, and the host) use that copy in their own process.

#include "platform/web/WebView.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace web {

// A new page's window, in pixels, until its web view is laid out.
inline constexpr int kInitialPixelWidth = 320;
inline constexpr int kInitialPixelHeight = 480;

// One page of the engine, owned by its web view. Every call is on the main thread. The page reports to its web
// view through the helpers below (the web view's delegate is reached with owner.delegate()).
struct WebView::Impl {
  explicit Impl(WebView& owner) : owner(owner) {}
  virtual ~Impl() = default;

  virtual void loadUrl(const std::string& url) = 0;
  virtual void loadHtmlString(const std::string& html, const std::string& baseUrl) = 0;
  virtual void goBack() = 0;
  virtual void goForward() = 0;
  virtual void reload() = 0;
  virtual void stopLoading() = 0;
  virtual bool canGoBack() const = 0;
  virtual bool canGoForward() const = 0;
  virtual bool isLoading() const = 0;
  virtual std::string title() const = 0;
  virtual std::string url() const = 0;
  virtual void evaluateJavaScript(const std::string& script, ScriptResult callback) = 0;
  virtual void addScriptMessageHandler(const std::string& name) = 0;
  virtual void setCustomUserAgent(const std::string& userAgent) = 0;
  virtual std::string userAgent() const = 0;
  virtual void setScrollEnabled(bool enabled) = 0;
  // A picture of the page's visible part in pixels; done(nullptr) when there is none. Never called after the
  // page is gone.
  virtual void takeSnapshot(std::function<void(std::shared_ptr<platform::Bitmap>)> done) = 0;
  // The page's window in pixels, and its zoom (the screen's scale).
  virtual void resize(int pixelWidth, int pixelHeight, double zoom) = 0;
  // True once a load has finished.
  virtual bool hasLoaded() const = 0;
  // From now on the page (and every frame of it) loads only from these hosts: anything else it asks for
  // (pictures, scripts, fetches, sockets, beacons, frames) is blocked; data:, blob: and about: addresses stay
  // open (they reach no host). Loads asked for before the rule is in force wait for it. An engine that cannot
  // hold such a rule blocks every load of the page.
  virtual void restrictLoadsToHosts(const std::vector<std::string>& hosts) = 0;
  // True once the engine that held the page is gone: the page answers nothing more, and the web view's next
  // load makes it a new page.
  virtual bool hasEnded() const { return false; }

 protected:
  void reportFailure(const platform::Error& error) { owner.deliverFailure(error); }
  void refreshSnapshots() { owner.scheduleSnapshots(); }
  void askToNavigate(const NavigationAction& action, std::function<void(bool)> decided) {
    owner.decideNavigation(action, std::move(decided));
  }
  void titleChanged(const std::string& title) { owner.pageTitleChanged(title); }

  WebView& owner;
};

class WebEngine {
 public:
  virtual ~WebEngine() = default;

  // web::Display's work (WebDisplay.h).
  virtual bool ensureDisplay() = 0;
  virtual const std::string& displayReason() const = 0;
  virtual const std::string& displayName() const = 0;
  virtual bool startedOwnDisplay() const = 0;
  // A page for the web view (the spare page when there is one); null when there is no display.
  virtual std::unique_ptr<WebView::Impl> makePage(WebView& owner) = 0;
  // How many pages makePage made.
  virtual long pagesMade() const = 0;

  // Getting the next web view ready before it is asked for (WebWarmUp.h), in steps that each leave the main
  // loop soon. prepareDisplay: starts the display server when one is needed, done() on the main loop once it
  // is up or failed (at once when none is needed); ensureDisplay() then only opens the display.
  virtual void prepareDisplay(std::function<void()> done) = 0;
  // Makes a spare page and starts its web process; ready(true) once that process answered, false when there
  // is no display.
  virtual void makeSparePage(std::function<void(bool)> ready) = 0;
  virtual bool hasSparePage() const = 0;

  // The engine of the process: the one linked in, else the host program beside the program (started when the
  // display or a page is first needed). Null when neither is there; whyNot() then says why. Any thread.
  static WebEngine* shared();
  // The engine when it is loaded already; null otherwise (never loads it).
  static WebEngine* ifLoaded();
  static const std::string& whyNot();
  // Called by an engine linked into the program, before anything asks for the engine.
  static void setLinkedIn(WebEngine* (*factory)());
};

}  // namespace web

// The linked-in engine's entry point (the engine lives as long as the process).
extern "C" web::WebEngine* zelvor_web_engine();
