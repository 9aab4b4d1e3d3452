// The audio-session policy: categories and options per state, redundant exclusive requests, muting, and
// the reading of route-change reasons.
#include "platform/media/AudioSession.h"
#include "shell/AudioSessionNotificationUtil.h"
#include "shell/AudioStateManager.h"
#include "testing/ZelvorTest.h"

class AudioStateManagerTest : public ZelvorTest {};

TEST_F(AudioStateManagerTest, EachRequestSetsItsCategoryAndOptions) {
  auto manager = AudioStateManager::sharedManager();
  // Both lookups must give the same object, because the recorded state lives in it.
  EXPECT_EQ(manager, AudioStateManager::sharedManager());
  auto session = media::AudioSession::sharedInstance();
  EXPECT_EQ(manager->currentAudioState(), AudioStateManager::Initial);

  // Each row holds a request and the state, category and options it must leave behind. The
  // exclusive request needs a different state before it, here left by the row above: in the
  // exclusive state it would return early and the session would stay inactive.
  struct Case {
    std::function<void()> request;
    long state;
    const char* category;
    unsigned long options;
  } cases[] = {
      {[&] { manager->activateConcurrentContentWithAudio(false); }, 2, media::AVAudioSessionCategoryPlayback,
       media::AVAudioSessionCategoryOptionMixWithOthers},
      {[&] { manager->activateConcurrentContentWithAudio(true); }, 1, media::AVAudioSessionCategoryPlayback,
       media::AVAudioSessionCategoryOptionDuckOthers},
      {[&] { manager->activateGameConcurrentContentWithAudio(false); }, 2, media::AVAudioSessionCategoryAmbient,
       media::AVAudioSessionCategoryOptionMixWithOthers},
      {[&] { manager->activateGameConcurrentContentWithAudio(true); }, 1, media::AVAudioSessionCategoryAmbient,
       media::AVAudioSessionCategoryOptionDuckOthers},
      {[&] { manager->activateExclusiveContent(); }, 0, media::AVAudioSessionCategoryPlayback,
       media::AVAudioSessionCategoryOptionNone},
  };
  for (auto& c : cases) {
    // Switched off before each request, so that the isActive() check below proves this request
    // activated the session and not the row before.
    session->setActiveError(false);
    c.request();
    EXPECT_EQ(manager->currentAudioState(), c.state) << c.category;
    EXPECT_EQ(session->category(), c.category);
    EXPECT_EQ(session->categoryOptions(), c.options) << c.category;
    EXPECT_TRUE(session->isActive()) << c.category;
  }
}

TEST_F(AudioStateManagerTest, ExclusiveIsSetOnceWhileConcurrentIsAlwaysCarriedOut) {
  auto manager = AudioStateManager::sharedManager();
  auto session = media::AudioSession::sharedInstance();
  manager->activateExclusiveContent();
  // Counted after the first exclusive request, so a second one that reached the session would
  // raise the number.
  int after = session->categoryChangeCount();
  manager->activateExclusiveContent();
  EXPECT_EQ(session->categoryChangeCount(), after);

  // A concurrent request has no early return: the state is 2 before and after the second call, and
  // the category is set again all the same.
  manager->activateConcurrentContentWithAudio(false);
  after = session->categoryChangeCount();
  manager->activateConcurrentContentWithAudio(false);
  EXPECT_GT(session->categoryChangeCount(), after);

  // The launch sets the playback category straight on the session; the state still says concurrent, so the
  // next exclusive request sets the category again.
  session->setCategoryError(media::AVAudioSessionCategoryPlayback);
  // Counted after the direct change, so that only the manager's own call can raise it.
  after = session->categoryChangeCount();
  manager->activateExclusiveContent();
  EXPECT_GT(session->categoryChangeCount(), after);
  EXPECT_EQ(session->categoryOptions(), media::AVAudioSessionCategoryOptionNone);
}

// The state is compared after both calls because muteAudio touches only the session's active flag:
// currentAudioState() still answers 1 while the session is off.
TEST_F(AudioStateManagerTest, MutingDeactivatesTheSessionAndKeepsTheState) {
  auto manager = AudioStateManager::sharedManager();
  auto session = media::AudioSession::sharedInstance();
  manager->activateConcurrentContentWithAudio(true);
  manager->muteAudio(true);
  EXPECT_FALSE(session->isActive());
  EXPECT_EQ(manager->currentAudioState(), AudioStateManager::ConcurrentWithAudio);
  manager->muteAudio(false);
  EXPECT_TRUE(session->isActive());
  EXPECT_EQ(manager->currentAudioState(), AudioStateManager::ConcurrentWithAudio);
}

TEST_F(AudioStateManagerTest, OnlyTheOldDeviceGoingAwayMeansHeadphonesUnplugged) {
  // The cases differ only in the user info, so name and sender are fixed here.
  auto note = [](platform::Value info) {
    return platform::Notification{media::AVAudioSessionRouteChangeNotification, nullptr, std::move(info)};
  };
  // The reason may come as a whole number or as a floating-point one; both end in the same
  // comparison with 2.
  EXPECT_TRUE(AudioSessionNotificationUtil::headphonesUnplugged(note({{media::AVAudioSessionRouteChangeReasonKey, 2}})));
  EXPECT_TRUE(AudioSessionNotificationUtil::headphonesUnplugged(note({{media::AVAudioSessionRouteChangeReasonKey, 2.0}})));
  // The neighbouring reasons 1 and 3 must not pass, and neither must "2" as text, since only
  // numbers are read.
  EXPECT_FALSE(AudioSessionNotificationUtil::headphonesUnplugged(note({{media::AVAudioSessionRouteChangeReasonKey, 1}})));
  EXPECT_FALSE(AudioSessionNotificationUtil::headphonesUnplugged(note({{media::AVAudioSessionRouteChangeReasonKey, 3}})));
  EXPECT_FALSE(AudioSessionNotificationUtil::headphonesUnplugged(note({{media::AVAudioSessionRouteChangeReasonKey, "2"}})));
  // An object without the reason entry and a null user info both have to give false rather than
  // fail.
  EXPECT_FALSE(AudioSessionNotificationUtil::headphonesUnplugged(note(platform::Value::object())));
  EXPECT_FALSE(AudioSessionNotificationUtil::headphonesUnplugged(note(nullptr)));

  // And as the session posts it.
  bool unplugged = false;
  // Registered before the route changes, as a notification reaches only observers that are already
  // there.
  platform::NotificationCenter::defaultCenter()->addObserverForName(
      media::AVAudioSessionRouteChangeNotification, nullptr,
      [&](const platform::Notification& n) { unplugged = AudioSessionNotificationUtil::headphonesUnplugged(n); });
  media::AudioSession::sharedInstance()->setCurrentRoute({{{media::AVAudioSessionPortBuiltInSpeaker, "Speaker"}}},
                                                         media::AVAudioSessionRouteChangeReasonOldDeviceUnavailable);
  // The clock moves a little before the check, which leaves room for a notification delivered
  // through the run loop.
  advance(0.01);
  EXPECT_TRUE(unplugged);
}
