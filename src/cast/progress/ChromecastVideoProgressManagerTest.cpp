// The cast progress manager's video record of the cast video, against the stand-in back end: a request that
// fails, or is dropped with its record (another video, casting ended), leaves no request counted as under way,
// so the next status of a cast video asks for its record again.

#include "cast/core/ChromecastMedia.h"
#include "cast/core/ChromecastTypes.h"
#include "cast/progress/ChromecastVideoProgressManager.h"
#include "config/ServiceCallManager.h"
#include "platform/clients/RMQConfiguration.h"
#include "platform/foundation/Singletons.h"
#include "playback/VideoManager.h"
#include "testing/BackendFixture.h"

namespace {

struct RecordWatcher : ChromecastVideoProgressManagerDelegate {
  std::vector<std::shared_ptr<ChromecastShowModel>> records;
  void chromecastVideoProgressManagerDidUpdateChromecastShowModel(ChromecastVideoProgressManager&,
                                                                 const std::shared_ptr<ChromecastShowModel>& m) override {
    records.push_back(m);
  }
};

class ChromecastVideoProgressManagerTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    ServiceCallManager::instance()->setConfig(clients::RMQConfiguration::fromDocument(servedConfiguration()));
    progress()->setDelegate(watcher_);
  }
  void TearDown() override {
    platform::Singletons::resetForTesting();
    BackendTest::TearDown();
  }
  static std::shared_ptr<ChromecastVideoProgressManager> progress() {
    return VideoManager::instance()->videoProgressManager();
  }
  // A status of the receiver with an on-demand video on it.
  static void postStatus(const std::string& videoId, ChromecastPlayerState state = ChromecastPlayerStateBuffering) {
    ChromecastNotificationPayload payload;
    payload.userInfo = {{kChromecastPlayerState, state}};
    payload.media = std::make_shared<ChromecastMedia>();
    payload.media->playmanifestData = {{"playmanifest", {{"video", {{"@id", videoId}}}}}};
    postChromecastNotification(kChromecastDidChangePlayerStateNotification, std::move(payload));
  }
  std::size_t recordRequestsFor(const std::string& videoId) const {
    std::size_t n = 0;
    for (const auto& r : requestsTo("/videos")) {
      auto it = r.query.find("video");
      if (it != r.query.end() && it->second == videoId) ++n;
    }
    return n;
  }

  std::shared_ptr<RecordWatcher> watcher_ = std::make_shared<RecordWatcher>();
};

TEST_F(ChromecastVideoProgressManagerTest, ARecordRequestThatFailedOrWasDroppedIsAskedForAgain) {
  struct Case {
    const char* name;
    backend::Fault fault;
    // What ends the first request: nothing (its failure), or an event that drops the record it belongs to.
    std::function<void()> drop;
    const char* nextVideo;
  } cases[] = {
      {"the request failed", {.kind = backend::Fault::Status, .status = 500}, nullptr, "v-1001-101"},
      {"the connection dropped", {.kind = backend::Fault::Drop}, nullptr, "v-1001-101"},
      {"the reply cannot be read", {.kind = backend::Fault::Malformed}, nullptr, "v-1001-101"},
      {"another video came before the reply", {.kind = backend::Fault::Delay, .delay = 2},
       [] { postStatus("v-1001-102"); }, "v-1001-102"},
      {"casting ended before the reply", {.kind = backend::Fault::Delay, .delay = 2},
       [] {
         ChromecastNotificationPayload p;
         p.userInfo = {{kChromecastState, ChromecastConnectionStateDisconnected}};
         postChromecastNotification(kChromecastDidChangeStateNotification, std::move(p));
       },
       "v-1001-101"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    progress()->setChromecastShowModel(nullptr);
    watcher_->records.clear();
    services().clearFaults();
    services().setFault("/videos", c.fault);
    postStatus("v-1001-101");
    ASSERT_TRUE(runUntil([&] { return !requestsTo("/videos").empty() && recordRequestsFor("v-1001-101") > 0; }));
    const std::size_t asked = recordRequestsFor(c.nextVideo);
    if (c.drop) {
      c.drop();
    } else {
      ASSERT_TRUE(runUntil([&] { return !progress()->isRequestingShowModel(); }, 10));
    }
    services().clearFaults();
    // The next status of a cast video asks again, and the record arrives.
    postStatus(c.nextVideo, ChromecastPlayerStatePlaying);
    ASSERT_TRUE(runUntil([&] { return !watcher_->records.empty(); }, 10));
    EXPECT_GT(recordRequestsFor(c.nextVideo), asked);
    ASSERT_TRUE(watcher_->records.back()->tileData());
    EXPECT_FALSE(progress()->isRequestingShowModel());
  }
}

}  // namespace
