// The audience-measurement and attribution events of the application's own flows, read back from the
// in-process back end's request log file: an on-demand video with its pre-roll, closed, then a sign-in through
// a provider picker.

#include "analytics/TrackingManager.h"
#include "config/ServiceCallManager.h"
#include "platform/clients/AttributionClient.h"
#include "platform/clients/AudienceMeasurementClient.h"
#include "platform/clients/AuthClient.h"
#include "platform/media/VirtualMedia.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "playback/PlaybackTest.h"
#include "playback/VODViewController.h"
#include "playback/VideoManager.h"
#include "signin/AdobePassController.h"
#include "signin/CongratsPlayerManager.h"
#include "signin/DistributorDataModel.h"
#include "signin/SettingsMVPDPickerViewController.h"
#include "signin/SignInNotifications.h"

#include <chrono>
#include <fstream>
#include <set>

namespace {

using platform::Value;

// Fixture that runs the application's own tracking against the local services and reads the events
// back from the request log. The screen and window are members so that TearDown can release them
// in a set order.
class AnalyticsCollectorsGstTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    // The log file and the local base address are set before the application becomes active, so
    // that events sent from activation on reach the local services and their log.
    logFile = dataDir() + "/requests.log";
    services().setLogFile(logFile);
    clients::setLocalServicesBase(baseUrl());
    ui::Application::sharedApplication()->becomeActive();
    ServiceCallManager::instance()->trackAppBecameActive();
    window = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
    window->setRootViewController(std::make_shared<ui::ViewController>());
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    // The player is released while its screen still exists; screen and window go afterwards.
    if (screen && screen->player()) screen->player()->releasePlayer();
    screen.reset();
    window.reset();
    // The condition never holds, so this runs the loop for the full half second and lets work left
    // by the closed screen finish.
    pump(0.5, [] { return false; });
    CongratsPlayerController::setClipUrlForTesting(std::nullopt);
    // The collector queues finish storing while the local base address is still set; only then is
    // it cleared.
    clients::CollectorQueue::waitForStoreForTesting();
    clients::setLocalServicesBase(std::nullopt);
    PlaybackTest::TearDown();
  }
  bool contentPlaying() {
    // A missing screen or player counts as not playing, so this can be polled from the moment the
    // screen is presented.
    auto p = screen ? screen->player() : nullptr;
    return p && p->isPlaying() && !p->isOverlayVisible() && p->currentTime() > 0;
  }
  // The events of the collector's batches in the log file, in the order they arrived, each once; every line
  // of the file is checked for the secrets on the way.
  std::vector<std::string> logged(const std::string& collector) {
    std::vector<std::string> out;
    std::set<std::string> ids;
    std::ifstream in(logFile);
    for (std::string line; std::getline(in, line);) {
      for (const char* secret : {"5eb2aa554274aa253ff03d03d2acd777", "aa30fb17922f7b4968a65a3e1c889dc0"})
        EXPECT_EQ(line.find(secret), std::string::npos) << "a secret in the log: " << line;
      // A line that does not parse becomes an empty Value, which is not an object and is skipped.
      auto record = platform::parseJson(line).value_or(Value());
      if (!record.is_object() || record["path"] != "/collect/" + collector) continue;
      // The request body is JSON held as a string inside the log record, so it needs a second
      // parse.
      auto batch = platform::parseJson(record["body"].get<std::string>()).value_or(Value());
      if (!batch.is_object() || !batch["events"].is_array()) continue;
      for (const auto& e : batch["events"]) {
        // An event whose id was already seen, in this batch or an earlier one, is dropped, so
        // repeated delivery changes neither the order nor the counts checked below.
        if (!ids.insert(e["id"].get<std::string>()).second) continue;
        // An event is listed by its name, or by its type when it has none. An ns_st_ci label is
        // appended after a space, which gives entries such as "contentPlay v-1001-101".
        std::string text = e.contains("name") ? e["name"].get<std::string>() : e["type"].get<std::string>();
        if (e.contains("metadata") && e["metadata"].contains("ns_st_ci"))
          text += " " + e["metadata"]["ns_st_ci"].get<std::string>();
        out.push_back(text);
      }
    }
    return out;
  }

  std::string logFile;
  std::shared_ptr<VODViewController> screen;
  std::shared_ptr<ui::Window> window;
};

// Whether `want` appears in `list` in order (other entries may come between).
bool inOrder(const std::vector<std::string>& list, const std::vector<std::string>& want) {
  // Index of the next wanted entry, moved on only by a match. For want {a, b}, the list {a, x, b}
  // ends at 2 and passes, while {b, a} ends at 1 and fails.
  size_t at = 0;
  for (const auto& item : list)
    if (at < want.size() && item == want[at]) ++at;
  return at == want.size();
}

// Runs both flows to their end, waits for the two queues to drain and only then reads the log.
TEST_F(AnalyticsCollectorsGstTest, AVideoWithAPrerollAndASignInReachTheCollectorsInOrder) {
  auto hub = TrackingManager::sharedInstance();
  ASSERT_TRUE(hub->currentTrackers().count("COMSCORE_TRACKER"));
  ASSERT_TRUE(hub->kochavaTracker());

  auto tile = std::make_shared<TileDataModel>();
  tile->setVideoData(std::make_shared<VideoDataModel>());
  tile->videoData()->setVideoId("v-1001-101");
  screen = VODViewController::initWithTileDataModel(tile);
  window->rootViewController()->presentViewControllerAnimatedCompletion(screen, false, nullptr);
  window->layoutIfNeeded();
  ASSERT_TRUE(pump(30, [&] { return contentPlaying(); })) << "the content never started";
  pump(1, [] { return false; });
  // The viewer taps the player's close button.
  auto player = screen->player();
  player->playerControlsDidTapCloseButton(*player->vodPlayerControls());
  // Gives the close a second to take effect before the player is released below.
  pump(1, [] { return false; });
  if (screen->player()) screen->player()->releasePlayer();
  screen.reset();

  // A sign-in through the settings' provider picker.
  media::VirtualMediaDescription clip;
  // A short virtual clip replaces the congratulations video, so the sign-in needs no outside
  // media; TearDown clears the override.
  clip.duration = 3;
  CongratsPlayerController::setClipUrlForTesting(media::VirtualMedia::shared()->registerMedia("congrats", clip));
  VideoManager::instance()->setAdobePassController(AdobePassController::init(std::make_shared<clients::LocalAuthClient>()));
  auto picker = MVPDPickerViewController::create<SettingsMVPDPickerViewController>();
  picker->setDistributors({DistributorDataModel::initWithDictionary({{"@id", "Grid0"}, {"name", "Grid0 TV"}, {"@tier", "0"}})});
  window->setRootViewController(picker);
  window->layoutIfNeeded();
  picker->didSelectDistributorWithDataModel(picker->distributorDataModels()[0]);
  // The success notification is posted directly, so the test does not wait for the auth client to
  // report it. The provider has to be chosen first.
  platform::NotificationCenter::defaultCenter()->post(kAdobePassAuthenticated);
  // The two steps add up to 4.5 seconds, longer than the three-second clip.
  advance(0.5);
  advance(4);

  auto measurement = clients::AudienceMeasurementClient::sharedInstance()->queue();
  auto attribution = hub->kochavaTracker()->queue();
  // An event still pending would be missing from the log, so both queues must be empty before it
  // is read.
  ASSERT_TRUE(pump(10, [&] { return measurement->pending() == 0 && attribution->pending() == 0; }));

  auto measured = logged("measurement");
  EXPECT_TRUE(inOrder(measured, {"adPlay", "stop", "contentPlay v-1001-101", "stop"}))
      << ::testing::PrintToString(measured);
  // inOrder accepts other entries before and after the wanted ones, so the front and the back are
  // checked separately.
  EXPECT_NE(measured.front(), "contentPlay v-1001-101") << "the pre-roll plays first";
  EXPECT_EQ(measured.back(), "stop") << "the close stops the measurement";

  auto conversions = logged("attribution");
  // An exact count makes a repeated or extra conversion fail, and it guards the indexing below.
  ASSERT_EQ(conversions.size(), 2u) << ::testing::PrintToString(conversions);
  // A result of 0 from rfind at position 0 means the text starts with this prefix; the rest of the
  // name is left open.
  EXPECT_EQ(conversions[0].rfind("_VideoView-vod-", 0), 0u) << conversions[0];
  EXPECT_EQ(conversions[1], "_AuthSuccess-getmore");
}

}  // namespace
