// The application, in the module zelvor-app.so that the program loads once it has accepted its command line
// (main.cpp): picks the brand and the device profile, finds its services (the embedded stand-in back end
// unless a configuration URL is given), launches the application delegate and runs the main loop.

#include "app/CommandLine.h"
#include "backend/Services.h"
#include "config/AppSettings.h"
#include "config/ServiceCallManager.h"
#include "platform/clients/DesktopUrlOpener.h"
#include "platform/clients/CollectorQueue.h"
#include "platform/clients/Monitoring.h"
#include "platform/clients/SubscriberAccountManager.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/LocaleServices.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MemoryUse.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioSession.h"
#include "platform/media/DesktopAudioRoute.h"
#include "platform/media/DesktopMediaControls.h"
#include "platform/media/MediaEngine.h"
#include "platform/media/MediaFramework.h"
#include "platform/ui/Application.h"
#include "platform/ui/DesktopWindow.h"
#include "platform/ui/FontSystem.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScriptRunner.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"
#include "platform/web/WebWarmUp.h"
#include "shell/AppDelegate.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// How long the start-up road may take before --exit-after main-view gives up.
constexpr double kMainViewTimeout = 60;

bool writeScreenshot(const std::shared_ptr<ui::Window>& window, const std::string& path) {
  if (!window) {
    std::fprintf(stderr, "zelvor: no window to draw\n");
    return false;
  }
  window->layoutIfNeeded();
  auto bitmap = ui::Renderer::snapshotWindow(*window);
  if (!bitmap || !ui::Renderer::writePng(*bitmap, path)) {
    std::fprintf(stderr, "zelvor: cannot write %s\n", path.c_str());
    return false;
  }
  std::printf("screenshot: %s (%dx%d pixels)\n", path.c_str(), bitmap->width, bitmap->height);
  return true;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// --exit-after web-view: the first web view of the run, asked for when a viewer could first ask for one: when
// the splash has left the main view (until then it covers the screen and takes every tap), but never before
// 150 ms after the main view's first frame, and once the warm-up is over if that is later. It loads a page of
// the services and then another in the same view. The figures are for bench/web: how long after the splash's
// end (and after the first frame) the first page had loaded, beside a load in a web view that exists. Pages
// come from the services' web folder.
struct LoadCount : web::WebViewDelegate {
  int finished = 0;
  int failed = 0;
  void webViewDidFinishLoad(web::WebView&) override { ++finished; }
  void webViewDidFailLoadWithError(web::WebView&, const platform::Error&) override { ++failed; }
};

constexpr double kWebViewAskedAfter = 0.15;
constexpr double kWebLoadTimeout = 30;

bool firstWebViewAfterMainView(const std::string& pagesBase, std::chrono::steady_clock::time_point mainView,
                               const std::function<bool()>& splashOver) {
  auto& loop = platform::RunLoop::main();
  using State = web::WebWarmUp::State;
  auto warmUpOver = [] {
    auto state = web::WebWarmUp::state();
    return state != State::NotStarted && state != State::LoadingEngine && state != State::Preparing;
  };
  // When the warm-up ended is noted on the way, at the loop's turns.
  double warmedAt = -1;
  auto noteWarmUp = [&] {
    if (warmedAt < 0 && warmUpOver()) warmedAt = secondsSince(mainView);
  };
  loop.runUntil([&] { return noteWarmUp(), false; }, kWebViewAskedAfter - secondsSince(mainView));
  if (!loop.runUntil([&] { return noteWarmUp(), splashOver(); }, kMainViewTimeout)) {
    std::printf("web view: the splash did not leave the main view in %.0f s\n", kMainViewTimeout);
    return false;
  }
  double splashEnd = secondsSince(mainView);
  loop.runUntil(warmUpOver, kWebLoadTimeout);
  noteWarmUp();
  double askedAt = secondsSince(mainView) - splashEnd;
  auto view = std::make_shared<web::WebView>();
  bool prepared = web::WebWarmUp::state() == State::Used;
  auto count = std::make_shared<LoadCount>();
  view->setDelegate(count);
  view->setFrame(ui::Screen::mainScreen()->bounds());
  view->layoutIfNeeded();
  auto load = [&](const std::string& page) {
    int before = count->finished;
    auto start = std::chrono::steady_clock::now();
    view->loadUrl(pagesBase + page);
    bool done = loop.runUntil([&] { return count->finished > before || count->failed; }, kWebLoadTimeout);
    return done && !count->failed ? secondsSince(start) * 1000 : -1;
  };
  double first = load("/web/terms.html");
  double doneAt = (secondsSince(mainView) - splashEnd) * 1000;
  double next = first >= 0 ? load("/web/privacy.html") : -1;
  if (first < 0 || next < 0) {
    std::printf("web view: a load failed or did not finish in %.0f s\n", kWebLoadTimeout);
    return false;
  }
  std::printf("web view: the warm-up ended %.1f ms and the splash %.1f ms after the main view's first frame; asked "
              "for %.1f ms after the splash's end; first load %.1f ms (done %.1f ms after the splash's end); next "
              "load in the same view %.1f ms; %s\n",
              warmedAt * 1000, splashEnd * 1000, askedAt * 1000, first, doneAt, next,
              prepared ? "its page was prepared ahead" : "it made its page");
  return true;
}

// The services' origin ("http://host:port") from the configuration URL.
std::string originOf(const std::string& url) {
  auto scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  auto path = url.find('/', scheme + 3);
  return path == std::string::npos ? url : url.substr(0, path);
}

// Reads and parses the script before anything starts, so that a mistyped one costs nothing.
bool loadScript(const std::string& file, std::vector<ui::ScriptStep>& steps) {
  std::ifstream in(file);
  if (!in) {
    std::fprintf(stderr, "zelvor: cannot read script %s\n", file.c_str());
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  auto parsed = ui::Script::parse(text.str());
  if (!parsed.ok()) {
    std::fprintf(stderr, "zelvor: script %s line %d: %s\n", file.c_str(), parsed.errorLine, parsed.error.c_str());
    return false;
  }
  steps = std::move(parsed.steps);
  return true;
}

// What the script runner cannot know of this program: when the main view is up (the splash has ended and the
// tab bar shows), or the start-up error screen shows instead, and how its screenshots are written.
ui::ScriptHooks scriptHooks(const std::shared_ptr<AppDelegate>& delegate) {
  ui::ScriptHooks hooks;
  hooks.mainViewState = [delegate](std::string& message) {
    if (auto mc = delegate->mainContainerViewController(); mc && mc->isSplashFinished())
      return ui::MainViewState::Shown;
    if (auto error = delegate->loadingErrorViewController()) {
      message = error->errorMessage();
      return ui::MainViewState::Failed;
    }
    return ui::MainViewState::Pending;
  };
  hooks.screenshot = [delegate](const std::string& path, std::string& reason) {
    auto slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) platform::Paths::makeDirectories(path.substr(0, slash));
    if (writeScreenshot(delegate->window(), path)) return true;
    reason = "cannot write " + path;
    return false;
  };
  // The route a script sets goes where the sound server's reports go: the audio session's current route.
  hooks.setRoute = [](const std::string& name, std::string&) {
    media::DesktopAudioRoute::setExternalRoute(name);
    return true;
  };
  // An interruption as the device's system tells one (a call, an alarm): the audio session posts it.
  hooks.interrupt = [](bool began, bool shouldResume, std::string&) {
    media::AudioSession::sharedInstance()->reportInterruption(
        began ? media::AVAudioSessionInterruptionTypeBegan : media::AVAudioSessionInterruptionTypeEnded,
        !began && shouldResume ? long(media::AVAudioSessionInterruptionOptionShouldResume) : 0L);
    return true;
  };
  hooks.stepWillRun = [](const ui::ScriptStep& step) {
    std::printf("script line %d: %s\n", step.line, step.source.c_str());
    std::fflush(stdout);
  };
  return hooks;
}

// Runs the script as the loop turns; 0 when every step passed, 1 with the failing line otherwise.
int runScript(const std::string& file, std::vector<ui::ScriptStep> steps,
              const std::shared_ptr<AppDelegate>& delegate) {
  auto runner = std::make_shared<ui::ScriptRunner>(std::move(steps), scriptHooks(delegate));
  runner->start();
  auto& loop = platform::RunLoop::main();
  while (!runner->isFinished()) loop.runOnce(1.0);
  const auto& r = runner->result();
  if (r.passed) {
    std::printf("script %s: %zu steps passed\n", file.c_str(), r.stepsPassed);
    return 0;
  }
  std::fflush(stdout);
  std::fprintf(stderr, "zelvor: script %s failed at line %d (%s): %s\n", file.c_str(), r.line, r.step.c_str(),
               r.reason.c_str());
  return 1;
}

}  // namespace

// The application's main(), called by the program once its command line is accepted (main.cpp).
extern "C" int zelvor_main(int argc, char** argv) {
  app::Options o;
  if (!app::parseCommandLine(argc, argv, o)) {
    app::usage();
    return 2;
  }
  platform::limitHeapArenas();
  // Fonts and locale data load beside the back end's start and the stores, off the main loop; the first text
  // measured and the first date read would otherwise load them on it.
  ui::FontSystem::warmUp();
  platform::LocaleServices::warmUp();
  std::vector<ui::ScriptStep> scriptSteps;
  if (!o.script.empty() && !loadScript(o.script, scriptSteps)) return 2;
  // A person at a desktop gets the application in a window, and outside URLs leave the program only for them:
  // read before anything starts a display of its own, and never for a script, a timed run or --headless, which
  // keep everything in memory.
  bool desktopSession = clients::DesktopUrlOpener::hasDesktopSession() && o.script.empty() && o.exitAfter.empty() &&
                        !o.headless;
  if (!o.dataDir.empty()) {
    if (!platform::Paths::makeDirectories(o.dataDir)) {
      std::fprintf(stderr, "zelvor: cannot use data directory %s\n", o.dataDir.c_str());
      return 2;
    }
    platform::Paths::setDataDirectory(o.dataDir);
  }
  platform::Bundle::setMainBrand(app::brandFolders().at(o.brand));
  bool landscape = o.orientation == "landscape";
  ui::Device::useProfile(ui::DeviceProfile::named(o.device),
                         landscape ? ui::InterfaceOrientation::LandscapeRight : ui::InterfaceOrientation::Portrait);
  ui::Size size = ui::Screen::mainScreen()->bounds().size;
  std::printf("zelvor %s\n", ZELVOR_VERSION);
  std::printf("brand %s, device: %s, %s, %.0fx%.0f points at scale 2\n", o.brand.c_str(), o.device.c_str(),
              o.orientation.c_str(), size.width, size.height);

  // Where the services are: a deployment setting, the embedded back end by default.
  std::unique_ptr<backend::Services> services;
  if (o.configUrl.empty()) {
    services = std::make_unique<backend::Services>();
    if (std::string bad; !services->setFaultsFromEnvironment(bad)) {
      std::fprintf(stderr, "zelvor: bad fault in ZELVOR_BACKEND_FAULTS: %s\n", bad.c_str());
      return 2;
    }
    if (const char* log = std::getenv("ZELVOR_BACKEND_LOG"); log && *log) services->setLogFile(log);
    // What it issued (the identity tokens, the videos watched) outlives the run, as a real service's does: the
    // next start on the same data folder is a restart, not a new service that refuses the stored token.
    services->setStateFile(platform::Paths::dataDirectory() + "/EmbeddedServices.json");
    if (services->start(0) < 0) {
      std::fprintf(stderr, "zelvor: cannot start the embedded back end\n");
      return 1;
    }
    std::printf("services: %s (embedded)\n", services->baseUrl().c_str());
    AppSettings::setConfigUrlOverride(services->baseUrl() + "/config?cv=%VERSION%");
    clients::HttpMonitoring::setDefaultEndpoint(services->baseUrl() + "/monitoring/events");
    // Analytics collectors named by a path alone are the embedded back end's.
    clients::setLocalServicesBase(services->baseUrl());
    // A single sign-on account service named by a path alone is the embedded back end's.
    if (auto address = clients::SubscriberAccountManager::serviceAddress(); address && address->rfind('/', 0) == 0)
      clients::SubscriberAccountManager::setServiceAddress(services->baseUrl() + *address);
  } else {
    AppSettings::setConfigUrlOverride(o.configUrl);
    // ... and otherwise those of the services the configuration comes from (its address may carry
    // placeholders such as %VERSION%, which the whole address's parse would refuse).
    if (auto origin = clients::servicesOriginOf(o.configUrl)) clients::setLocalServicesBase(*origin);
    else std::fprintf(stderr, "zelvor: no services origin in the configuration address; collectors named by a path are off\n");
  }
  std::fflush(stdout);

  // The window's sound is heard: real media's audio goes to the desktop's sound server from the first player
  // on (the splash may play before the window is up), and back to being dropped when no window opens.
  if (desktopSession) media::MediaEngine::setAudioOutput(media::AudioOutput::Desktop);
  auto app = ui::Application::sharedApplication();
  if (desktopSession) app->setURLOpener([](const std::string& url) { clients::DesktopUrlOpener::open(url); });
  // The device's volume keys (scripts' `key volume-up`) step the audio session's output volume.
  media::AudioSession::connectVolumeKeys();
  auto delegate = std::make_shared<AppDelegate>();
  // The first web view should not pay for starting the browser engine: once the first screen is up, it starts
  // off the main loop.
  delegate->setAfterFirstScreen([] { web::WebWarmUp::start(); });
  app->setDelegate(delegate);
  // A link handed over at launch, as when another application opens one of ours.
  platform::Value launchOptions = platform::Value::object();
  if (!o.openUrl.empty()) launchOptions[ui::kApplicationLaunchOptionsURLKey] = o.openUrl;
  app->launchWithOptions(launchOptions);
  // The desktop's media keys and panels reach the players when the session has a bus.
  auto brandValue = platform::Bundle::mainBundle()->objectForInfoDictionaryKey("BrandName");
  std::string brandName = brandValue.is_string() ? brandValue.get<std::string>() : "Zelvor";
  if (media::DesktopMediaControls::start(brandName, "zelvor.instance" + std::to_string(getpid())))
    std::printf("desktop media controls: %s\n", media::DesktopMediaControls::busName().c_str());

  auto& loop = platform::RunLoop::main();
  std::unique_ptr<ui::DesktopWindow> desktopWindow;
  bool windowOpen = false;
  if (desktopSession) {
    std::string whyNot;
    // Closing the window is the person leaving the application: it goes to the background (where what it
    // keeps is written) and is told it terminates, then the loop ends.
    desktopWindow = ui::DesktopWindow::open(
        brandName, [&windowOpen, app] {
          if (!windowOpen) return;
          app->enterBackground();
          app->terminate();
          windowOpen = false;
        },
        // Minimised or hidden, the window is the phone's home screen: the application goes to the background
        // (a video pauses, what it keeps is written) and, shown again, comes back as from the home button.
        [&windowOpen, app](bool hidden) {
          if (windowOpen) ui::DesktopWindow::applyHidden(*app, hidden);
        },
        whyNot);
    windowOpen = desktopWindow != nullptr;
    if (desktopWindow) loop.runUntil([&] { return desktopWindow->pixelWidth() > 1; }, 2);
    if (desktopWindow)
      std::printf("window: %dx%d pixels\n", desktopWindow->pixelWidth(), desktopWindow->pixelHeight());
    else {
      media::MediaEngine::setAudioOutput(media::AudioOutput::Discarded);
      std::fprintf(stderr, "zelvor: no window (%s); running without one\n", whyNot.c_str());
    }
    std::fflush(stdout);
  }
  // The output route follows the desktop's sound server while a person watches in the window; a script, a
  // timed run or a headless program has no external route unless a script's `route` step sets one.
  if (windowOpen) media::DesktopAudioRoute::start(media::makeDesktopAudioServer());
  else media::DesktopAudioRoute::startWithout(o.headless ? "headless" : "no desktop window");
  int status = 0;
  if (windowOpen) {
    // Until the window is closed; the first time the main view shows is said once, for whoever watches.
    bool told = false;
    while (windowOpen) {
      loop.runOnce(1.0);
      if (auto mc = delegate->mainContainerViewController(); !told && mc && mc->isSplashFinished()) {
        told = true;
        std::printf("main view: %zu menu items\n", ServiceCallManager::instance()->menuModels().size());
        std::fflush(stdout);
      }
    }
    // What the background and termination posted runs before the program leaves.
    loop.runOnce(0);
    media::DesktopAudioRoute::stop();
    desktopWindow.reset();
  } else if (!o.script.empty()) {
    status = runScript(o.script, std::move(scriptSteps), delegate);
  } else if (o.exitAfter == "main-view" || o.exitAfter == "web-view") {
    auto mainViewShown = [&] {
      auto mc = delegate->mainContainerViewController();
      return mc && mc->loadCompletedCount() > 0;
    };
    auto startupFailed = [&] { return delegate->loadingErrorViewController() != nullptr; };
    bool ended = loop.runUntil([&] { return mainViewShown() || startupFailed(); }, kMainViewTimeout);
    // The turn that showed the main view ends with its layout pass; the first frame is drawn from it.
    if (auto window = delegate->window(); ended && window) ui::Renderer::snapshotWindow(*window);
    if (ended && mainViewShown()) {
      auto mainView = std::chrono::steady_clock::now();
      std::printf("main view: %zu menu items\n", ServiceCallManager::instance()->menuModels().size());
      std::fflush(stdout);
      if (o.exitAfter == "web-view" &&
          !firstWebViewAfterMainView(services ? services->baseUrl() : originOf(o.configUrl), mainView, [&] {
            auto mc = delegate->mainContainerViewController();
            return mc && mc->isSplashFinished();
          }))
        status = 1;
    } else if (startupFailed()) {
      std::printf("start-up error: %s\n", delegate->loadingErrorViewController()->errorMessage().c_str());
      status = 1;
    } else {
      std::printf("start-up did not reach the main view in %.0f s\n", kMainViewTimeout);
      status = 1;
    }
  } else {
    if (!o.exitAfter.empty()) {
      loop.postDelayed(std::strtod(o.exitAfter.c_str(), nullptr), [&loop] { loop.stop(); });
    }
    loop.run();
  }
  if (!o.screenshot.empty() && !writeScreenshot(delegate->window(), o.screenshot)) status = 1;
  std::fflush(stdout);

  media::DesktopMediaControls::stop();
  app->setDelegate(nullptr);
  // No media thread may run while the process exits (static objects and the libraries' state go then): the
  // released players' pipelines are stopped and the threads that make and stop pipelines are joined, before
  // the embedded services (which may still be serving them) stop.
  media::shutDownFramework();
  if (services) services->stop();
  return status;
}
