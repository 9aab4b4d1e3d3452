// Player logic on virtual media, under the manual clock: every case runs in milliseconds of real time.
#include "platform/media/Player.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/media/AudioSession.h"
#include "platform/media/VirtualMedia.h"
#include "testing/ZelvorTest.h"

#include <cmath>

using namespace media;

namespace {

// Gives the cases short ways to register media, read the player's time and record an item's
// notifications in the order they arrive.
class PlayerTest : public ZelvorTest {
 protected:
  // Registers the description under the name and returns the URL that an item or asset opens it
  // by. Without a description the defaults apply.
  std::string media(const std::string& name, VirtualMediaDescription d = {}) {
    return VirtualMedia::shared()->registerMedia(name, std::move(d));
  }
  // Item time of the player, in seconds.
  static double now(const Player& p) { return p.currentTime().seconds(); }
  std::vector<std::string> notices_;
  // Records the end, failure and stall notifications of this item in notices_. Call it before
  // playback starts, or early notices are missed.
  void listen(const std::shared_ptr<PlayerItem>& item) {
    auto center = platform::NotificationCenter::defaultCenter();
    for (const char* name : {AVPlayerItemDidPlayToEndTimeNotification, AVPlayerItemFailedToPlayToEndTimeNotification,
                             AVPlayerItemPlaybackStalledNotification})
      center->addObserverForName(name, item, [this](const platform::Notification& n) {
        std::string text = n.name;
        // A notice that carries an error gets its code appended, so a lost connection reads as the
        // failure name followed by ":-1005". Expected lists can then check name and code in one
        // string.
        if (const auto* e = platform::find(n.userInfo, AVPlayerItemFailedToPlayToEndTimeErrorKey))
          text += ":" + std::to_string((*e)["code"].get<long>());
        notices_.push_back(text);
      });
  }
};

TEST_F(PlayerTest, ItemBecomesReadyWithItsDurationAndReportsStatusToObservers) {
  auto item = PlayerItem::playerItemWithURL(media("clip", {.duration = 12.5}));
  std::vector<long> statuses;
  // The initial option runs the block during registration, while the item has no player yet. That
  // accounts for the leading 0 in the expected statuses; the 1 follows when the item becomes
  // ready.
  item->addObserverForKeyPath("status", kObservingNew | kObservingInitial,
                              [&](const std::string&, const platform::Value& change) { statuses.push_back(change["new"]); });
  auto player = Player::playerWithPlayerItem(item);
  EXPECT_EQ(player->currentItem(), item);
  EXPECT_EQ(item->player(), player);
  EXPECT_EQ(item->status(), PlayerItemStatus::Unknown);
  // Before the item is ready the player already reports a valid time of zero, while the duration
  // is still invalid. Code that needs the length has to wait for ReadyToPlay.
  EXPECT_EQ(player->currentTime(), MediaTime::zero());
  EXPECT_FALSE(item->duration().isValid());
  // Opening the media takes clock time, so nothing about the item changes until this step.
  advance(0.1);
  EXPECT_EQ(item->status(), PlayerItemStatus::ReadyToPlay);
  EXPECT_EQ(statuses, (std::vector<long>{0, 1}));
  EXPECT_DOUBLE_EQ(item->duration().seconds(), 12.5);
  EXPECT_TRUE(item->isPlaybackLikelyToKeepUp());
  EXPECT_FALSE(item->isPlaybackBufferEmpty());
  ASSERT_EQ(item->loadedTimeRanges().size(), 1u);
  // The whole clip counts as loaded as soon as it is ready: one range, as long as the duration.
  EXPECT_DOUBLE_EQ(item->loadedTimeRanges()[0].duration.seconds(), 12.5);
  EXPECT_NE(player->currentVideoFrame(), nullptr);
  EXPECT_FALSE(Player().currentTime().isValid());  // no item: no time
}

TEST_F(PlayerTest, PlaysToTheEndWithPauseAndResume) {
  auto item = PlayerItem::playerItemWithURL(media("clip", {.duration = 4}));
  listen(item);
  auto player = Player::playerWithPlayerItem(item);
  std::vector<double> rates;
  player->addObserverForKeyPath("rate", kObservingNew, [&](const std::string&, const platform::Value& c) { rates.push_back(c["new"]); });
  player->play();  // before ready: starts once ready
  // This step makes the item ready, and playback counts from its end. The next step of 1.0
  // therefore lands on 1.0, not 1.1.
  advance(0.1);
  advance(1.0);
  EXPECT_NEAR(now(*player), 1.0, 1e-6);
  player->pause();
  // Five seconds would run past the 4 s clip if the pause did not hold the time.
  advance(5);
  EXPECT_NEAR(now(*player), 1.0, 1e-6);
  EXPECT_TRUE(notices_.empty());
  player->play();
  // 1.0 plus 2.9 is 3.9, just short of the end at 4; the following 0.2 crosses it.
  advance(2.9);
  EXPECT_TRUE(notices_.empty());
  advance(0.2);
  EXPECT_EQ(notices_, (std::vector<std::string>{AVPlayerItemDidPlayToEndTimeNotification}));
  // The time stops at the duration, although the step would have carried it to 4.1.
  EXPECT_NEAR(now(*player), 4.0, 1e-6);
  EXPECT_EQ(player->rate(), 0);
  // The last 0 comes from reaching the end, with no call to pause: the player sets its own rate
  // back and announces it.
  EXPECT_EQ(rates, (std::vector<double>{1, 0, 1, 0}));
  // Back from the end: plays again and ends again.
  player->seekToTime(MediaTime::make(3, 1));
  player->play();
  // The tiny step lets the seek and the restart take effect before time is measured. From 3 s one
  // second is left, so 1.1 reaches the end again.
  advance(0.001);
  advance(1.1);
  // notices_ was not cleared, so this counts the first end as well.
  EXPECT_EQ(notices_.size(), 2u);
}

TEST_F(PlayerTest, PeriodicObserversFireAtStartStopAndEveryInterval) {
  auto player = Player::playerWithURL(media("clip", {.duration = 10}));
  std::vector<double> calls;
  player->addPeriodicTimeObserverForIntervalUsingBlock(MediaTime::make(2, 1), [&](MediaTime t) { calls.push_back(t.seconds()); });
  advance(0.1);
  EXPECT_TRUE(calls.empty());  // not playing yet
  player->play();
  advance(0.001);
  // Together with the tiny step before it this makes 5 s of playback, which passes the ticks at 2
  // and 4 but not the one at 6.
  advance(4.999);
  EXPECT_EQ(calls.size(), 3u);  // start, 2 s, 4 s
  player->pause();
  advance(0.001);
  ASSERT_EQ(calls.size(), 4u);  // stop
  EXPECT_NEAR(calls[0], 0, 1e-6);
  EXPECT_NEAR(calls[1], 2, 1e-6);
  EXPECT_NEAR(calls[2], 4, 1e-6);
  // The call on stopping carries the time of the pause, 5 s, which is not a multiple of the
  // interval.
  EXPECT_NEAR(calls[3], 5, 1e-3);
  // Added while playing: fires soon, then every interval from there.
  player->play();
  std::vector<double> late;
  auto token = player->addPeriodicTimeObserverForIntervalUsingBlock(MediaTime::make(3, 1), [&](MediaTime t) { late.push_back(t.seconds()); });
  advance(3.5);
  ASSERT_GE(late.size(), 2u);
  // Only the gap between the last two calls is checked, since the moment of the first call after
  // joining is not fixed exactly.
  EXPECT_NEAR(late[late.size() - 1], late[late.size() - 2] + 3, 1e-3);
  player->removeTimeObserver(token);
  player->removeTimeObserver(token);  // twice is harmless
  // Three more seconds span a whole interval, so an observer that was still registered would raise
  // the count.
  size_t before = late.size();
  advance(3);
  EXPECT_EQ(late.size(), before);
}

TEST_F(PlayerTest, BoundaryObserversFireOnPlaybackButNotOnSeeks) {
  auto player = Player::playerWithURL(media("clip", {.duration = 10}));
  std::vector<double> hits;
  // Declared ahead of the call because the block needs its own token, which is known only once the
  // registration returns. The capture by reference lets it read the value assigned then.
  TimeObserverToken token = 0;
  token = player->addBoundaryTimeObserverForTimesUsingBlock(
      {MediaTime::make(1, 3), MediaTime::make(2, 1), MediaTime::make(8, 1)}, [&] {
        hits.push_back(now(*player));
        if (hits.size() == 3) player->removeTimeObserver(token);  // may remove itself
      });
  player->play();
  advance(0.1);
  // Playback goes from 0 to 0.4, past the boundary at 1/3 but short of 2. The block sees the time
  // of the boundary itself, not the 0.4 where the step ends.
  advance(0.4);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_NEAR(hits[0], 1.0 / 3.0, 1e-6);
  bool done = false;
  player->seekToTimeCompletionHandler(MediaTime::make(5, 1), [&](bool finished) { done = finished; });
  advance(0.001);
  EXPECT_TRUE(done);
  EXPECT_EQ(hits.size(), 1u);  // 2 s was jumped over
  // From 5 this reaches 8.5, so the boundary at 8 is the only one crossed.
  advance(3.5);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_NEAR(hits[1], 8, 1e-6);
  player->seekToTime(MediaTime::zero());
  // Nine seconds from zero pass all three boundaries again, yet only 1/3 is counted: that third
  // hit removes the observer, and 2 and 8 then find nobody to call.
  advance(9);
  EXPECT_EQ(hits.size(), 3u);  // 1/3 s again, then removed itself
  EXPECT_EQ(player->timeObserverCount(), 0u);
}

TEST_F(PlayerTest, TimedMetadataArrivesWhenPlaybackReachesIt) {
  VirtualMediaDescription d{.duration = 20};
  // Each entry pairs an item time in seconds with the metadata that becomes current at that time.
  d.metadata = {{2.0, {VirtualMedia::textItem("first")}}, {6.5, {VirtualMedia::textItem("second")}},
                {12.0, {VirtualMedia::textItem("third")}}};
  auto player = Player::playerWithURL(media("live", d));
  std::vector<std::pair<double, std::string>> got;
  // The key path leads through the player to its current item. The block ignores the change value
  // and reads the item instead, which works because the item stores new metadata before it
  // announces it.
  player->addObserverForKeyPath("currentItem.timedMetadata", 0, [&](const std::string&, const platform::Value&) {
    for (const auto& i : player->currentItem()->timedMetadata()) got.push_back({now(*player), i.stringValue().value_or("")});
  });
  player->play();
  advance(0.1);
  // Seven seconds pass the markers at 2 and 6.5 but not the one at 12.
  advance(7);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_NEAR(got[0].first, 2.0, 1e-6);
  EXPECT_EQ(got[0].second, "first");
  EXPECT_NEAR(got[1].first, 6.5, 1e-6);
  // The item holds just the latest group, so index 0 is now the second marker, stamped with its
  // own time.
  EXPECT_DOUBLE_EQ(player->currentItem()->timedMetadata()[0].time.seconds(), 6.5);
  // Back before the second marker: it comes again when playback reaches it.
  player->seekToTime(MediaTime::make(5, 1));
  advance(0.001);
  // From 5 this reaches 6.6, just past the marker at 6.5.
  advance(1.6);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[2].second, "second");
  // Landing at 15 puts the marker at 12 behind the playhead. Like a boundary, a marker is
  // delivered by being played through, not by being jumped over.
  player->seekToTime(MediaTime::make(15, 1));
  advance(1);
  EXPECT_EQ(got.size(), 3u);  // the third one was skipped by the seek
}

TEST_F(PlayerTest, FailuresReachTheItem) {
  // One scenario with the final status and the complete list of notices, in order, that it must
  // produce.
  struct Case {
    const char* name;
    VirtualMediaDescription desc;
    PlayerItemStatus status;
    std::vector<std::string> notices;
  };
  std::vector<Case> cases;
  // A failure to open shows in the status alone. No failed-to-play notice is expected, even though
  // play was requested.
  cases.push_back({"open error", {.openError = platform::Error::make("AVFoundationErrorDomain", -11828)},
                   PlayerItemStatus::Failed, {}});
  // The error waits at 3 s, well within the 6 s played below, so the item is ready first and fails
  // on the way.
  cases.push_back({"error while playing",
                   {.duration = 10, .playError = platform::Error::make(platform::kUrlErrorDomain, -1005), .errorAt = 3},
                   PlayerItemStatus::Failed,
                   {std::string(AVPlayerItemFailedToPlayToEndTimeNotification) + ":-1005"}});
  // A stall is not a failure: the item stays ready and still reaches its end. The 5 s clip has to
  // finish within the 6 s step, so the pause may cost less than a second.
  cases.push_back({"stall", {.duration = 5, .stallAt = 1}, PlayerItemStatus::ReadyToPlay,
                   {AVPlayerItemPlaybackStalledNotification, AVPlayerItemDidPlayToEndTimeNotification}});
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one fixture, so notices left from the previous one would spoil the
    // comparison.
    notices_.clear();
    auto item = PlayerItem::playerItemWithURL(media(c.name, c.desc));
    listen(item);
    auto player = Player::playerWithPlayerItem(item);
    player->play();
    advance(0.1);
    advance(6);
    EXPECT_EQ(item->status(), c.status);
    EXPECT_EQ(notices_, c.notices);
    if (c.status == PlayerItemStatus::Failed) {
      ASSERT_TRUE(item->error());
      // Failing stops the player just as reaching the end does.
      EXPECT_EQ(player->rate(), 0);
    }
  }
  // A URL nothing answers for fails the same way.
  auto item = PlayerItem::playerItemWithURL("virtual://missing");
  auto player = Player::playerWithPlayerItem(item);
  // No call to play is needed, since opening the media begins once the item has a player.
  advance(0.1);
  EXPECT_EQ(item->status(), PlayerItemStatus::Failed);
}

TEST_F(PlayerTest, AssetKeysLoadAsynchronouslyAndReportTheirStatus) {
  // Only the named key fails, which lets one load request end with mixed results.
  auto asset = Asset::URLAssetWithURL(media("clip", {.duration = 3, .hasVideo = false, .failingKey = "tracks"}));
  EXPECT_EQ(asset->statusOfValueForKeyError("playable"), KeyValueStatus::Unknown);
  int done = 0;
  // The handler runs once for the whole request, not once per key, and a failed key does not hold
  // it back.
  asset->loadValuesAsynchronouslyForKeysCompletionHandler({"tracks", "playable"}, [&] { ++done; });
  // The status moves to Loading within the call itself; the results need clock time.
  EXPECT_EQ(asset->statusOfValueForKeyError("playable"), KeyValueStatus::Loading);
  advance(0.05);
  EXPECT_EQ(done, 1);
  platform::Error e;
  EXPECT_EQ(asset->statusOfValueForKeyError("tracks", &e), KeyValueStatus::Failed);
  EXPECT_FALSE(e.domain.empty());
  EXPECT_EQ(asset->statusOfValueForKeyError("playable"), KeyValueStatus::Loaded);
  EXPECT_TRUE(asset->isPlayable());
  EXPECT_DOUBLE_EQ(asset->duration().seconds(), 3);

  auto bad = Asset::URLAssetWithURL("virtual://nothing");
  // The handler runs for a URL that cannot be opened too. It says that loading is over, not that
  // it succeeded, so callers must ask for the status of each key.
  bad->loadValuesAsynchronouslyForKeysCompletionHandler({"playable"}, [&] { ++done; });
  advance(0.1);
  EXPECT_EQ(done, 2);
  EXPECT_EQ(bad->statusOfValueForKeyError("playable"), KeyValueStatus::Failed);
  EXPECT_FALSE(bad->isPlayable());
}

TEST_F(PlayerTest, CompositionsConcatenateCutAndKeepTheirItemsFixed) {
  auto intro = Asset::URLAssetWithURL(media("intro", {.duration = 2}));
  auto loop = Asset::URLAssetWithURL(media("loop", {.duration = 1.5}));
  auto comp = Composition::composition();
  platform::Error error;
  ASSERT_TRUE(comp->insertTimeRangeOfAssetAtTimeError(TimeRange::make(MediaTime::zero(), MediaTime::make(2000, 1000)),
                                                      intro, comp->duration(), &error));
  // Inserting at the current duration appends: the pieces start at 2, 3.5 and 5 and end at 6.5.
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(comp->insertTimeRangeOfAssetAtTimeError(TimeRange::make(MediaTime::zero(), loop->duration()), loop,
                                                        comp->duration()));
  EXPECT_EQ(comp->duration(), MediaTime::make(6500, 1000));
  // A failed insertion returns false and fills in the error.
  EXPECT_FALSE(comp->insertTimeRangeOfAssetAtTimeError(TimeRange::make(MediaTime::zero(), MediaTime::make(1, 1)),
                                                       Asset::URLAssetWithURL("virtual://absent"), comp->duration(), &error));
  EXPECT_FALSE(error.domain.empty());

  auto item = PlayerItem::playerItemWithAsset(comp);
  listen(item);
  auto player = Player::playerWithPlayerItem(item);
  std::vector<double> ticks;
  player->addPeriodicTimeObserverForIntervalUsingBlock(MediaTime::make(3, 2), [&](MediaTime t) { ticks.push_back(t.seconds()); });
  // Cutting the intro out changes later items only.
  comp->removeTimeRange(TimeRange::make(MediaTime::zero(), MediaTime::make(2, 1)));
  // 6.5 minus the 2 s intro. The total also shows that the failed insertion above added nothing.
  EXPECT_EQ(comp->duration(), MediaTime::make(4500, 1000));
  player->play();
  advance(0.1);
  // The item copied its segments when it was made, before the cut, so it still plays intro and
  // loops for 6.5 s.
  EXPECT_DOUBLE_EQ(item->duration().seconds(), 6.5);
  advance(3);
  EXPECT_NEAR(now(*player), 3.0, 0.11);  // into the first loop piece, time keeps counting
  advance(4);
  EXPECT_EQ(notices_, (std::vector<std::string>{AVPlayerItemDidPlayToEndTimeNotification}));
  EXPECT_NEAR(now(*player), 6.5, 1e-6);
  // An interval of 3/2 puts ticks at 0, 1.5, 3, 4.5 and 6; the lower bound leaves room for extra
  // calls at start and stop.
  ASSERT_GE(ticks.size(), 4u);

  auto next = PlayerItem::playerItemWithAsset(comp);
  player->replaceCurrentItemWithPlayerItem(next);
  // Replacing an item also clears its pointer back to the player, which leaves it free of this
  // one.
  EXPECT_EQ(item->player(), nullptr);
  advance(0.1);
  // This item was made after the cut, so it has only the three loop passes, 3 times 1.5.
  EXPECT_DOUBLE_EQ(next->duration().seconds(), 4.5);

  // A cut inside a piece keeps both sides of it.
  auto c2 = Composition::composition();
  ASSERT_TRUE(c2->insertTimeRangeOfAssetAtTimeError(TimeRange::make(MediaTime::zero(), MediaTime::make(2, 1)), intro, {}));
  // The range starts at 0.5 and is 1 s long, so it removes 0.5 to 1.5 from the 2 s piece. What
  // stays is 0 to 0.5 and 1.5 to 2; the second part keeps its place in the source, 1.5, and the
  // total is 1 s.
  c2->removeTimeRange(TimeRange::make(MediaTime::make(1, 2), MediaTime::make(1, 1)));
  ASSERT_EQ(c2->segments().size(), 2u);
  EXPECT_DOUBLE_EQ(c2->segments()[1].sourceStart, 1.5);
  EXPECT_EQ(c2->duration(), MediaTime::make(1, 1));
}

TEST_F(PlayerTest, ReplacingTheItemSilencesTheOldOne) {
  auto first = PlayerItem::playerItemWithURL(media("a", {.duration = 1}));
  auto second = PlayerItem::playerItemWithURL(media("b", {.duration = 2}));
  // Only the first item is listened to, so the list stays empty unless that item still reports
  // something.
  listen(first);
  auto player = Player::playerWithPlayerItem(first);
  int changes = 0;
  player->addObserverForKeyPath("currentItem", kObservingNew, [&](const std::string&, const platform::Value&) { ++changes; });
  player->play();
  advance(0.5);
  player->replaceCurrentItemWithPlayerItem(second);
  EXPECT_EQ(changes, 1);
  advance(0.1);
  EXPECT_EQ(second->status(), PlayerItemStatus::ReadyToPlay);
  // The second item plays without another call to play, because the rate outlasts the replacement.
  // Had the first one gone on, its 1 s would have ended in this time.
  advance(1.5);
  EXPECT_TRUE(notices_.empty());  // the first item never ends
  EXPECT_NEAR(now(*player), 1.5, 1e-6);
}

TEST_F(PlayerTest, ExternalPlaybackFollowsTheRouteAndTheAllowance) {
  auto player = Player::playerWithURL(media("clip"));
  std::vector<bool> seen;
  player->addObserverForKeyPath("externalPlaybackActive", kObservingNew,
                                [&](const std::string&, const platform::Value& c) { seen.push_back(c["new"]); });
  EXPECT_TRUE(player->allowsExternalPlayback());
  EXPECT_FALSE(player->isExternalPlaybackActive());
  AudioSession::sharedInstance()->setCurrentRoute({{{AVAudioSessionPortAirPlay, "TV"}}}, 1);
  EXPECT_TRUE(player->isExternalPlaybackActive());
  player->setAllowsExternalPlayback(false);
  EXPECT_FALSE(player->isExternalPlaybackActive());
  // One entry for the route's arrival and one for the withdrawn allowance. The route itself never
  // went away, so the flag needs both conditions.
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(PlayerTest, AccessLogAndVolume) {
  auto item = PlayerItem::playerItemWithURL(media("clip", {.indicatedBitrate = 1500000}));
  auto player = Player::playerWithPlayerItem(item);
  EXPECT_EQ(item->accessLog(), nullptr);
  // The first log entry arrives as the item gets ready; playback is not required.
  advance(0.1);
  ASSERT_NE(item->accessLog(), nullptr);
  EXPECT_DOUBLE_EQ(item->accessLog()->events().back().indicatedBitrate, 1500000);
  player->setVolume(1.7f);
  // Volume is limited to 1, so 1.7 is stored as 1.
  EXPECT_FLOAT_EQ(player->volume(), 1.0f);
  player->setVolume(0.3f);
  player->setMuted(true);
  // Muting is kept apart from the volume, so the level is still there when the sound returns.
  EXPECT_FLOAT_EQ(player->volume(), 0.3f);
  EXPECT_TRUE(player->isMuted());
}

TEST_F(PlayerTest, ObserverBlocksMayReleaseThePlayer) {
  auto item = PlayerItem::playerItemWithURL(media("clip", {.duration = 3}));
  auto player = Player::playerWithPlayerItem(item);
  std::weak_ptr<Player> weak = player;
  // The block drops the test's only strong reference while the player is still busy reporting its
  // end. The player has to keep itself alive until that work returns.
  platform::NotificationCenter::defaultCenter()->addObserverForName(
      AVPlayerItemDidPlayToEndTimeNotification, item, [&](const platform::Notification&) { player.reset(); });
  weak.lock()->play();
  advance(0.1);
  advance(3);
  // Nothing may hold the player afterwards; the item does not, as its pointer back is weak.
  EXPECT_TRUE(weak.expired());
}

// The splash clip's pattern: a boundary just after the start arms a periodic observer whose interval is
// the intro; at the intro's end a loop observer takes over and fires once per loop pass from there.
TEST_F(PlayerTest, IntroThenLoopObserversFollowTheComposition) {
  auto intro = Asset::URLAssetWithURL(media("intro", {.duration = 2}));
  auto loop = Asset::URLAssetWithURL(media("loop", {.duration = 1.5}));
  auto comp = Composition::composition();
  comp->insertTimeRangeOfAssetAtTimeError(TimeRange::make(MediaTime::zero(), intro->duration()), intro, comp->duration());
  for (int i = 0; i < 3; ++i)
    comp->insertTimeRangeOfAssetAtTimeError(TimeRange::make(MediaTime::zero(), loop->duration()), loop, comp->duration());
  auto player = Player::playerWithPlayerItem(PlayerItem::playerItemWithAsset(comp));
  // Held by shared pointer and captured by value, so the blocks own the flag together with the
  // test.
  auto started = std::make_shared<bool>(false);
  std::vector<double> introCalls, loopCalls;
  TimeObserverToken startToken = 0, introToken = 0;
  // The player is not ready, but its time is already zero, which puts the boundary at 1/3 s.
  startToken = player->addBoundaryTimeObserverForTimesUsingBlock({player->currentTime() + MediaTime::make(1, 3)}, [&, started] {
    *started = true;
    player->removeTimeObserver(startToken);
  });
  introToken = player->addPeriodicTimeObserverForIntervalUsingBlock(intro->duration(), [&, started](MediaTime t) {
    introCalls.push_back(t.seconds());
    // The call at 0 comes before the boundary at 1/3 has set the flag, so it is passed over. The
    // next one, at 2, finds the flag set and hands over.
    if (!*started) return;
    player->removeTimeObserver(introToken);
    // An observer added during playback fires on arrival and counts its interval from there: 2,
    // 3.5, 5, 6.5. Both the removal and this addition happen inside a running observer block,
    // which the player must allow.
    player->addPeriodicTimeObserverForIntervalUsingBlock(loop->duration(), [&](MediaTime t) { loopCalls.push_back(t.seconds()); });
  });
  player->play();
  advance(0.1);
  // Seventy steps make 7 s, enough to pass the composition's end at 6.5.
  for (int i = 0; i < 70; ++i) advance(0.1);
  ASSERT_EQ(introCalls.size(), 2u);  // at the start (not armed yet), then at the intro's end
  EXPECT_NEAR(introCalls[0], 0, 1e-6);
  EXPECT_NEAR(introCalls[1], 2, 1e-6);
  ASSERT_GE(loopCalls.size(), 4u);   // on arrival, then once per pass
  EXPECT_NEAR(loopCalls[0], 2, 1e-6);
  EXPECT_NEAR(loopCalls[1], 3.5, 1e-6);
  EXPECT_NEAR(loopCalls[2], 5, 1e-6);
  // The fourth call falls exactly on the end of the last pass, so it must not be lost when
  // playback finishes.
  EXPECT_NEAR(loopCalls[3], 6.5, 1e-6);
}

}  // namespace
