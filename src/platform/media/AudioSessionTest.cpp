/*
 * Exercises the shared audio session together with the now-playing and remote-command centers.
 * Observers append what they hear to local variables, and the tests then compare the collected
 * values and counts. The expected counts start from zero, so each test relies on singletons that
 * carry nothing over from earlier ones.
 */
#include "platform/media/AudioSession.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/media/RemoteCommandCenter.h"
#include "testing/ZelvorTest.h"

#include <thread>

using namespace media;

class AudioSessionTest : public ZelvorTest {};

TEST_F(AudioSessionTest, RecordsCategoryOptionsAndActivation) {
  auto s = AudioSession::sharedInstance();
  EXPECT_EQ(s, AudioSession::sharedInstance());
  EXPECT_TRUE(s->setCategoryWithOptionsError(AVAudioSessionCategoryAmbient, AVAudioSessionCategoryOptionDuckOthers));
  EXPECT_EQ(s->category(), AVAudioSessionCategoryAmbient);
  EXPECT_EQ(s->categoryOptions(), AVAudioSessionCategoryOptionDuckOthers);
  EXPECT_TRUE(s->setCategoryError(AVAudioSessionCategoryPlayback));
  // The call without options resets them to 0, dropping the duck-others flag set before.
  EXPECT_EQ(s->categoryOptions(), 0u);
  // Two accepted calls so far; the refused category comes afterwards.
  EXPECT_EQ(s->categoryChangeCount(), 2);
  platform::Error e;
  EXPECT_FALSE(s->setCategoryError("NoSuchCategory", &e));
  EXPECT_EQ(e.code, -50);
  // The refused call must leave the last accepted category in place.
  EXPECT_EQ(s->category(), AVAudioSessionCategoryPlayback);
  EXPECT_TRUE(s->setActiveError(true));
  EXPECT_TRUE(s->isActive());
  std::vector<double> volumes;
  // The initial option makes the observer run at registration, which accounts for the leading 1.0
  // in the expected list.
  s->addObserverForKeyPath("outputVolume", kObservingNew | kObservingInitial,
                           [&](const std::string&, const platform::Value& c) { volumes.push_back(c["new"]); });
  s->setOutputVolume(0.25f);
  s->setOutputVolume(0.25f);  // no change, no call
  // Clamped to 1, so the last recorded volume is 1.0 and not 3.
  s->setOutputVolume(3);
  EXPECT_EQ(volumes, (std::vector<double>{1.0, 0.25, 1.0}));
}

TEST_F(AudioSessionTest, RouteChangesCarryTheirReasonAndAnnounceWirelessOutputs) {
  auto s = AudioSession::sharedInstance();
  auto center = platform::NotificationCenter::defaultCenter();
  std::vector<platform::Notification> seen;
  int wireless = 0;
  center->addObserverForName(AVAudioSessionRouteChangeNotification, s,
                             [&](const platform::Notification& n) { seen.push_back(n); });
  center->addObserverForName(MPVolumeViewWirelessRouteActiveDidChangeNotification, nullptr,
                             [&](const platform::Notification&) { ++wireless; });
  EXPECT_TRUE(s->currentRoute().hasOutputOfPortType(AVAudioSessionPortBuiltInSpeaker));

  s->setCurrentRoute({{{AVAudioSessionPortHeadphones, "Headphones"}, {AVAudioSessionPortAirPlay, "Living Room"}}},
                     AVAudioSessionRouteChangeReasonNewDeviceAvailable);
  // AirPlay stays while the headphones go, so this change posts a route notification but no
  // wireless one.
  s->setCurrentRoute({{{AVAudioSessionPortAirPlay, "Living Room"}}}, AVAudioSessionRouteChangeReasonOldDeviceUnavailable);
  // An empty route is accepted, and losing AirPlay here gives the second wireless notification.
  s->setCurrentRoute({}, AVAudioSessionRouteChangeReasonOldDeviceUnavailable);

  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].userInfo[AVAudioSessionRouteChangeReasonKey], 1);
  EXPECT_EQ(seen[1].userInfo[AVAudioSessionRouteChangeReasonKey], 2);
  // The second change reports the route it replaced, which had both headphones and AirPlay.
  EXPECT_EQ(seen[1].userInfo[AVAudioSessionRouteChangePreviousRouteKey]["outputs"].size(), 2u);
  EXPECT_EQ(wireless, 2);  // AirPlay came, then went
  EXPECT_TRUE(s->currentRoute().outputs.empty());
}

TEST_F(AudioSessionTest, InterruptionsCarryTypeAndResumeOption) {
  auto s = AudioSession::sharedInstance();
  std::vector<platform::Value> infos;
  platform::NotificationCenter::defaultCenter()->addObserverForName(
      AVAudioSessionInterruptionNotification, nullptr, [&](const platform::Notification& n) { infos.push_back(n.userInfo); });
  s->reportInterruption(AVAudioSessionInterruptionTypeBegan);
  // Reported from another thread: heard on the main thread at the next turn of the loop.
  std::thread([s] { s->reportInterruption(AVAudioSessionInterruptionTypeEnded, AVAudioSessionInterruptionOptionShouldResume); }).join();
  // The thread has already been joined, so a count of one shows that its report was queued and not
  // delivered on that thread.
  ASSERT_EQ(infos.size(), 1u);
  // One turn of the loop delivers the queued report.
  platform::RunLoop::main().runOnce(0);
  ASSERT_EQ(infos.size(), 2u);
  EXPECT_EQ(infos[0][AVAudioSessionInterruptionTypeKey], 1);
  // A beginning carries no option key at all, rather than a zero.
  EXPECT_FALSE(infos[0].contains(AVAudioSessionInterruptionOptionKey));
  EXPECT_EQ(infos[1][AVAudioSessionInterruptionTypeKey], 0);
  EXPECT_EQ(infos[1][AVAudioSessionInterruptionOptionKey], 1);
}

TEST_F(AudioSessionTest, NowPlayingInformationIsRecordedAndCleared) {
  auto c = NowPlayingInfoCenter::defaultCenter();
  EXPECT_TRUE(c->nowPlayingInfo().is_null());
  c->setNowPlayingInfo({{MPMediaItemPropertyTitle, "Episode"}, {MPMediaItemPropertyArtist, "Show"}});
  EXPECT_EQ(c->nowPlayingInfo()[MPMediaItemPropertyArtist], "Show");
  c->setNowPlayingInfo(platform::Value::object());
  // Setting an empty object leaves an empty value, and the update count below includes that
  // clearing call.
  EXPECT_TRUE(c->nowPlayingInfo().empty());
  EXPECT_EQ(c->updateCount(), 2);
}

TEST_F(AudioSessionTest, RemoteCommandsRunTheirTargets) {
  auto& cc = *RemoteCommandCenter::sharedCommandCenter();
  int plays = 0;
  // Only the address matters: it identifies the target for adding and removing.
  int owner = 0;
  // With no target registered, dispatching reports that there is no content.
  EXPECT_EQ(cc.playCommand().dispatch(), RemoteCommandHandlerStatus::NoSuchContent);
  cc.playCommand().addTargetWithHandler(&owner, [&](const RemoteCommandEvent& e) {
    ++plays;
    EXPECT_EQ(e.command->name(), "play");
    // A handler may remove itself while the command runs.
    cc.playCommand().removeTarget(&owner);
    return RemoteCommandHandlerStatus::Success;
  });
  EXPECT_EQ(cc.playCommand().dispatch(), RemoteCommandHandlerStatus::Success);
  // The handler removed itself during the first dispatch, so the second finds no target and plays
  // stays at 1.
  EXPECT_EQ(cc.playCommand().dispatch(), RemoteCommandHandlerStatus::NoSuchContent);
  EXPECT_EQ(plays, 1);
  cc.skipForwardCommand().setEnabled(false);
  cc.skipForwardCommand().addTargetWithHandler(&owner, [](const RemoteCommandEvent&) { return RemoteCommandHandlerStatus::Success; });
  // The handler would return Success, so CommandFailed shows that a disabled command does not
  // reach it.
  EXPECT_EQ(cc.skipForwardCommand().dispatch(), RemoteCommandHandlerStatus::CommandFailed);
}
