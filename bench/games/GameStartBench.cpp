// Time from the tap on a game tile to the first picture of the game page, against the stand-in back end on
// loopback, in one run with the web layer's own measure (a bare web view's load of the same page to its first
// picture):
//
// - tap to game, no ads: the game host as the tile dispatcher presents it, for Memory Match, with an ads reply
//   that holds no break: the ads request, the game record, the page's load and the engine's first picture;
// - web layer alone: a web view of the same size loading the page address the host loaded, to its first picture.
//
// The last line prints the road's mean over the web layer's, the ratio to watch, beside its goal.

#include "common/RoadBench.h"
#include "games/GameLoaderViewController.h"
#include "games/WebGameRuntimeView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/web/WebDisplay.h"

#include <cstdio>

namespace {

using road_bench::configureOnce;
using road_bench::services;
using road_bench::timeSteps;

constexpr const char* kTapToGame = "tap to game, no ads";
constexpr const char* kWebAlone = "web layer alone";
constexpr double kGoal = 1.5;

std::string lastPageUrl;

struct PageLoads : web::WebViewDelegate {
  bool finished = false, failed = false;
  void webViewDidFinishLoad(web::WebView&) override { finished = true; }
  void webViewDidFailLoadWithError(web::WebView&, const platform::Error&) override { failed = true; }
};


void configure() {
  configureOnce([] {
    web::Display::ensure();
    services().setFault("/ads", {backend::Fault::Body, 0, 0, R"({"adbreak": []})"});
  });
}

// Seconds from the tap to the game's first picture, or -1.
double tapToGame() {
  auto window = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
  auto start = std::chrono::steady_clock::now();
  auto host = GameLoaderViewController::init();
  host->setGameOrientation(std::string("portrait"));
  window->setRootViewController(host);
  window->makeKeyAndVisible();
  host->loadGame(std::string("g004match"));
  bool shown = platform::RunLoop::main().runUntil([&] { return host->isGameLoaded(); }, 60);
  auto end = std::chrono::steady_clock::now();
  if (auto runtime = std::dynamic_pointer_cast<WebGameRuntimeView>(host->gameRuntimeView()))
    lastPageUrl = runtime->webView()->url();
  host->stopGame();
  window->setRootViewController(nullptr);
  return shown ? std::chrono::duration<double>(end - start).count() : -1;
}

// Seconds from the load of the page in a bare web view to its first picture, or -1.
double webAlone() {
  auto window = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
  auto view = std::make_shared<web::WebView>();
  view->setFrame(window->bounds());
  window->addSubview(view);
  window->layoutIfNeeded();
  auto loads = std::make_shared<PageLoads>();
  view->setDelegate(loads);
  auto start = std::chrono::steady_clock::now();
  view->loadUrl(lastPageUrl);
  bool pictured = false;
  bool ok = platform::RunLoop::main().runUntil([&] { return loads->finished || loads->failed; }, 30) && loads->finished;
  if (ok) {
    view->takeSnapshot([&](bool done) { pictured = done; });
    ok = platform::RunLoop::main().runUntil([&] { return pictured; }, 30);
  }
  auto end = std::chrono::steady_clock::now();
  return ok ? std::chrono::duration<double>(end - start).count() : -1;
}

void BM_TapToGameNoAds(benchmark::State& state) {
  configure();
  timeSteps(state, kTapToGame, "no game picture within 60 s", tapToGame);
}

void BM_WebLayerAlone(benchmark::State& state) {
  configure();
  if (lastPageUrl.empty()) tapToGame();
  timeSteps(state, kWebAlone, "no page picture within 30 s", webAlone);
}

}  // namespace

BENCHMARK(BM_WebLayerAlone)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TapToGameNoAds)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  road_bench::runAndPrintRatios(argc, argv);
  auto& means = road_bench::means();
  auto road = means.find(kTapToGame), web = means.find(kWebAlone);
  if (road != means.end() && web != means.end() && web->second > 0)
    std::printf("%s / %s: %.2f (%.1f ms / %.1f ms); goal <= %.2f\n", kTapToGame, kWebAlone, road->second / web->second,
                road->second * 1000, web->second * 1000, kGoal);
  return 0;
}
