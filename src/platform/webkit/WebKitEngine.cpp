/*
 * Adapts the WebEngine interface to GTK and WebKitGTK by forwarding: display calls go to
 * GtkDisplay, page calls to the functions of WebKitPage.
 */
#include "platform/webkit/WebKitEngine.h"
#include "platform/web/WebEngine.h"
#include "platform/webkit/GtkDisplay.h"
#include "platform/webkit/WebKitPage.h"

namespace web {

namespace {

// The web engine on WebKitGTK: GTK on the display of GtkDisplay, one WebKitPage per web view.
class WebKitEngine : public WebEngine {
 public:
  bool ensureDisplay() override { return GtkDisplay::ensure(); }
  const std::string& displayReason() const override { return GtkDisplay::reason(); }
  const std::string& displayName() const override { return GtkDisplay::name(); }
  bool startedOwnDisplay() const override { return GtkDisplay::startedOwnServer(); }
  std::unique_ptr<WebView::Impl> makePage(WebView& owner) override {
    // Counted before the attempt, so a call that returns null for want of a display counts too; a
    // spare page counts once a web view takes it.
    ++pagesMade_;
    return makeWebKitPage(owner);
  }
  long pagesMade() const override { return pagesMade_; }
  void prepareDisplay(std::function<void()> done) override { GtkDisplay::prepare(std::move(done)); }
  // Without web:: the name would find this member and call itself without end.
  void makeSparePage(std::function<void(bool)> ready) override { web::makeSparePage(std::move(ready)); }
  bool hasSparePage() const override { return web::hasSparePage(); }

 private:
  long pagesMade_ = 0;
};

}  // namespace

void registerWebKitEngine() { WebEngine::setLinkedIn(zelvor_web_engine); }

}  // namespace web

extern "C" web::WebEngine* zelvor_web_engine() {
  // Built on the first call and never deleted, so the pointer stays valid during exit.
  static web::WebEngine* engine = new web::WebKitEngine;
  return engine;
}
