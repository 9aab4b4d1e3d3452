// The menu's commands reaching our own receiver: a stopped now-casting row's play loads the stopped media
// again instead of sending one more stop.
#include "backend/receiver/CastReceiver.h"
#include "cast/core/ChromecastDataModel.h"
#include "cast/ui/ChromecastManager.h"
#include "config/ServiceCallManager.h"
#include "platform/clients/RMQConfiguration.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/UserDefaults.h"
#include "testing/BackendFixture.h"

namespace menu_receiver_test {

// Keeps the latest manifest reply; the optional stays empty until one arrives, which is what the
// test polls for.
struct ManifestReply : ChromecastDataModelDelegate {
  std::optional<platform::Value> reply;
  void onPlayManifestReady(const platform::Value& r) override { reply = r; }
};

class ChromecastMenuReceiverTest : public BackendTest {
 protected:
  // A fatal assertion here makes GoogleTest skip the test body, while TearDown still runs.
  void SetUp() override {
    BackendTest::SetUp();
    ASSERT_TRUE(receiver_.start());
    ServiceCallManager::instance()->setConfig(clients::RMQConfiguration::fromDocument(servedConfiguration()));
    // The receiver listens at an address known only after start, so this must follow it. With
    // DNS-SD off below, the stored address is what leads the scan to it.
    platform::UserDefaults::standardUserDefaults()->setObjectForKey(platform::Value::array({receiver_.address()}),
                                                                    "CastReceiverAddresses");
    auto& options = ChromecastClientOptions::shared();
    options.scanner.dnsSd = false;
    options.manager.link.pingInterval = 0.2;
    // Spans five ping intervals of 0.2 s, so a single late ping does not count as a dead link.
    options.manager.link.deadAfter = 1.0;
    options.manager.requestTimeout = 2.0;
  }
  void TearDown() override {
    // Undone in reverse order: the shared objects go first, while the receiver they talk to is
    // still running.
    platform::Singletons::resetForTesting();
    receiver_.stop();
    BackendTest::TearDown();
  }
  std::shared_ptr<ChromecastManager> manager() { return ChromecastManager::sharedInstance(); }
  bool receiverIs(const std::string& state) {
    // Polls the receiver's own snapshot, not the manager's view of it, for up to 15 seconds.
    return runUntil([&] { return receiver_.snapshot().playerState == state; }, 15);
  }
  backend::CastReceiver receiver_;
};

TEST_F(ChromecastMenuReceiverTest, PlayOnAStoppedRowLoadsTheMediaAgain) {
  auto m = manager();
  m->setupManager();
  // The wait also guards the index below, since element 0 of an empty list would be undefined.
  ASSERT_TRUE(runUntil([&] { return !m->chromecastService()->chromecastDeviceList().empty(); }, 10));
  m->chromecastMenuViewControllerDidSelectDevice(m->chromecastService()->chromecastDeviceList()[0]);
  ASSERT_TRUE(runUntil([&] { return m->chromecastService()->connectionState() == ChromecastConnectionStateConnected; }, 10));
  // The device's address is awaited separately from the connection state before anything is
  // loaded.
  ASSERT_TRUE(runUntil([&] { return m->currentDeviceIP().has_value(); }));

  auto model = ChromecastDataModel::init();
  auto reply = std::make_shared<ManifestReply>();
  model->setChromecastDataModelDelegate(reply);
  model->getPlayManifestWithVideoId(ChromecastDataModel::kPlayManifestRequest, std::string("v-1001-101"));
  ASSERT_TRUE(runUntil([&] { return reply->reply.has_value(); }, 10));
  // A reference into the delegate's stored reply, so the delegate has to outlive its use.
  const platform::Value& manifest = *reply->reply;
  m->loadVideoImageURLThumbnailURLTitleSubTitleMimeTypeStartTimeAutoPlayPlaymanifestAnalyticDataLiveStream(
      platform::findPath(manifest, "playmanifest.video.assets.asset.$")->get<std::string>(), nullptr, nullptr, "Show",
      "Episode", "video/mp4", 0, true, manifest, {{"contextData", {{"live", "0"}}}}, false);
  ASSERT_TRUE(receiverIs("PLAYING"));
  // The baseline: the later count of 2 then means exactly one further load.
  EXPECT_EQ(receiver_.snapshot().loads, 1);

  m->chromecastMenuViewControllerUserChangedToPlayerState(ChromecastPlayerStateStopped);
  // Waits until the receiver has really stopped; otherwise the play request could meet media that
  // is still running.
  ASSERT_TRUE(receiverIs("IDLE"));
  // The stopped row shows "Play"; its tap asks for the finished state, which means: play it again.
  m->chromecastMenuViewControllerUserChangedToPlayerState(ChromecastPlayerStateFinished);
  ASSERT_TRUE(runUntil([&] { return receiver_.snapshot().loads == 2; }, 10)) << receiver_.snapshot().loads;
  // The load count alone would not show that playback started again.
  EXPECT_TRUE(receiverIs("PLAYING")) << receiver_.snapshot().playerState;
}

}  // namespace menu_receiver_test
