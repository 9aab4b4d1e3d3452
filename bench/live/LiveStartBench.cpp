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

#include "ZelvorSourceDir.h"
#include "backend/Services.h"
#include "config/ServiceCallManager.h"
#include "live/LiveContainerViewController.h"
#include "platform/clients/AuthClient.h"
#include "platform/clients/RMQConfiguration.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/MediaFramework.h"
#include "platform/media/Player.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "playback/VideoManager.h"
#include "signin/AdobePassController.h"
#include "testing/SignInPages.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

backend::Services& services() {
  static backend::Services s;
  static bool started = s.start(0) > 0;
  (void)started;
  return s;
}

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

void configure() {
  static bool done = [] {
    platform::Bundle::setMainBrand("zev");
    std::ifstream in(ZELVOR_SOURCE_DIR "/backend/data/004/config.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string doc = text.str();
    std::string base = services().baseUrl();
    for (size_t p = doc.find("{base}"); p != std::string::npos; p = doc.find("{base}")) doc.replace(p, 6, base);
    auto manager = ServiceCallManager::instance();
    manager->setConfig(clients::RMQConfiguration::fromDocument(platform::Value::parse(doc)));
    manager->setAuthParams();
    manager->setIsUserAuthenticated(true);
    net::Reachability::sharedManager()->setNetworkReachabilityStatus(net::NetworkReachabilityStatus::ReachableViaWiFi);
    auto video = VideoManager::instance();
    video->setAdobePassController(AdobePassController::init(client));
    video->setCurrentDistributor(platform::Value{{"@id", "NorthCable"}, {"name", "North Cable"}});
    media::warmUp();
    platform::RunLoop::main().runUntil([] { return media::isWarm(); }, 60);
    return true;
  }();
  (void)done;
}

std::map<std::string, double> means;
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
  double total = 0;
  int n = 0;
  for (auto _ : state) {
    double s = tapToLive();
    if (s < 0) {
      state.SkipWithError("no live frame within 60 s");
      break;
    }
    state.SetIterationTime(s);
    total += s;
    ++n;
  }
  if (n > 0) means["tap to live"] = total / n;
}

void BM_MediaFirstFrame(benchmark::State& state) {
  configure();
  if (lastStreamUrl.empty()) tapToLive();
  double total = 0;
  int n = 0;
  for (auto _ : state) {
    auto player = media::Player::playerWithURL(lastStreamUrl);
    bool rendered = false;
    player->setFirstFrameHandler([&] { rendered = true; });
    auto start = std::chrono::steady_clock::now();
    player->play();
    bool ok = platform::RunLoop::main().runUntil([&] { return rendered; }, 30);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    player->pause();
    player.reset();
    if (!ok) {
      state.SkipWithError("no frame within 30 s");
      break;
    }
    state.SetIterationTime(s);
    total += s;
    ++n;
  }
  if (n > 0) means["media alone"] = total / n;
}

}  // namespace

BENCHMARK(BM_TapToLive)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MediaFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  platform::RunLoop::main();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  auto media = means.find("media alone");
  auto live = means.find("tap to live");
  if (media != means.end() && live != means.end() && media->second > 0)
    std::printf("tap to live / media alone: %.2f\n", live->second / media->second);
  return 0;
}
