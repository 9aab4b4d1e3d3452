// Time from the tap on the live tab of a signed-in viewer to the first decoded frame of the live channel,
// against the stand-in back end on loopback, in one run with the media layer's own measure (play to first
// frame of the same stream address):
//
// - tap to live: the live tab's container appears with a provider chosen; geolocation, the channel, the
//   authorisation (answered at once with a token the sign-in service granted before the run), the
//   entitlement, then the stream;
// - media alone: a plain player on the stream address the live road ended with.
//
// The last line prints the road's mean over the media layer's, the ratio to watch.

#include "common/RoadBench.h"
#include "live/LiveContainerViewController.h"
#include "platform/clients/AuthClient.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "playback/VideoManager.h"
#include "signin/AdobePassController.h"
#include "testing/SignInPages.h"

namespace {

using road_bench::services;
using road_bench::timeSteps;

// Answers each authorisation with a token the sign-in service granted for that resource; a resource is
// granted once (before the timed runs), as a signed-in device would hold it.
class GrantingAuthClient : public clients::LocalAuthClient {
 public:
  void checkAuthorization(const std::string& resource) override {
    auto it = tokens.find(resource);
    if (it == tokens.end()) {
      auto token = testing_signin::grantMediaToken(services().baseUrl(),
                                                   ServiceCallManager::instance()->AUTH_REQUESTOR_ID().value_or(""),
                                                   resource);
      if (!token) return;
      it = tokens.emplace(resource, *token).first;
    }
    std::string token = it->second;
    platform::RunLoop::main().post([resource, token] {
      auto video = VideoManager::instance();
      video->setAdobeAuthToken(token);
      video->setAdobeResource(resource);
      platform::NotificationCenter::defaultCenter()->post(kAdobePassTokenComplete, nullptr, platform::Value());
    });
  }
  std::map<std::string, std::string> tokens;
};

std::shared_ptr<GrantingAuthClient> client = std::make_shared<GrantingAuthClient>();

// A signed-in viewer with a provider chosen.
void configure() {
  road_bench::configureOnce([] {
    ServiceCallManager::instance()->setIsUserAuthenticated(true);
    auto video = VideoManager::instance();
    video->setAdobePassController(AdobePassController::init(client));
    video->setCurrentDistributor(platform::Value{{"@id", "NorthCable"}, {"name", "North Cable"}});
  });
}

std::string lastStreamUrl;

// Seconds from the tap to the first decoded frame of the channel, or -1.
double tapToLive() {
  auto window = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
  window->makeKeyAndVisible();
  auto start = std::chrono::steady_clock::now();
  auto tab = std::make_shared<LiveContainerViewController>();
  window->setRootViewController(tab);
  auto screen = tab->liveViewController();
  bool shown = platform::RunLoop::main().runUntil(
      [&] {
        auto player = screen->playerController();
        auto media = player ? player->player() : nullptr;
        return media && media->currentVideoFrame() != nullptr;
      },
      60);
  auto end = std::chrono::steady_clock::now();
  if (auto player = screen->playerController()) lastStreamUrl = player->contentURL();
  window->setRootViewController(nullptr);
  platform::RunLoop::main().runUntil([] { return false; }, 0.2);
  return shown ? std::chrono::duration<double>(end - start).count() : -1;
}

void BM_TapToLive(benchmark::State& state) {
  configure();
  if (tapToLive() < 0) {  // grants the token and warms the road once
    state.SkipWithError("no live frame within 60 s");
    return;
  }
  timeSteps(state, "tap to live", "no live frame within 60 s", tapToLive);
}

void BM_MediaFirstFrame(benchmark::State& state) {
  configure();
  if (lastStreamUrl.empty()) tapToLive();
  timeSteps(state, road_bench::kMediaAlone, "no frame within 30 s",
            [] { return road_bench::mediaFirstFrame(lastStreamUrl); });
}

}  // namespace

BENCHMARK(BM_TapToLive)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MediaFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The live channel's first frame at most twice the media layer's own.
int main(int argc, char** argv) { return road_bench::runAndPrintRatios(argc, argv, {{"tap to live", 2.0}}); }
