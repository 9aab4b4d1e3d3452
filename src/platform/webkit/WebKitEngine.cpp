#include "platform/webkit/WebKitEngine.h"
#include "platform/web/WebEngine.h"
#include "platform/webkit/GtkDisplay.h"
#include "platform/webkit/WebKitPage.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace web {

namespace {

// The engine loads the OpenGL driver (through EGL) on the main loop when it starts its first web process:
// hundreds of milliseconds of dynamic loading there (Mesa's driver brings LLVM), over a second under load.
// Loaded here first, on the warm-up thread, that step finds it in place. The display is kept for the run, so
// that the driver stays loaded.
void loadGraphicsDriver() {
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) return;
  EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display != EGL_NO_DISPLAY) eglInitialize(display, nullptr, nullptr);
}

// The web engine on WebKitGTK: GTK on the display of GtkDisplay, one WebKitPage per web view.
class WebKitEngine : public WebEngine {
 public:
  bool ensureDisplay() override { return GtkDisplay::ensure(); }
  const std::string& displayReason() const override { return GtkDisplay::reason(); }
  const std::string& displayName() const override { return GtkDisplay::name(); }
  bool startedOwnDisplay() const override { return GtkDisplay::startedOwnServer(); }
  std::unique_ptr<WebView::Impl> makePage(WebView& owner) override {
    ++pagesMade_;
    return makeWebKitPage(owner);
  }
  long pagesMade() const override { return pagesMade_; }
  void prepareDisplay(std::function<void()> done) override { GtkDisplay::prepare(std::move(done)); }
  void prepareOffMainThread() override { loadGraphicsDriver(); }
  void makeSparePage(std::function<void(bool)> ready) override { web::makeSparePage(std::move(ready)); }
  bool hasSparePage() const override { return web::hasSparePage(); }

 private:
  long pagesMade_ = 0;
};

}  // namespace

void registerWebKitEngine() { WebEngine::setLinkedIn(zelvor_web_engine); }

}  // namespace web

extern "C" web::WebEngine* zelvor_web_engine() {
  static web::WebEngine* engine = new web::WebKitEngine;
  return engine;
}
