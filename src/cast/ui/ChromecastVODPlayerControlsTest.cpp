// The expanded controls of a cast on-demand video: where the ad breaks are marked on the content slider, the ad
// counter's ordinal and text, the time labels, which rows each interface shows, the captions item on the top bar
// and what a change of media refreshes.
#include "cast/ui/ChromecastVODPlayerControls.h"

#include "cast/progress/ChromecastVideoProgressManager.h"
#include "config/ImageDataModel.h"
#include "playback/VideoManager.h"
#include "shell/BrandDeviceTest.h"

#include <algorithm>

namespace {

// Stands in for the owning screen's data source; a test changes the fields between calls to alter
// what the controls read next. The duration of 1500 s differs from the 1320 s in the tile's
// record, so a check can tell which of the two was used.
struct ControlsSource : ChromecastVODPlayerControlsDataSource {
  double duration = 1500, volume = 0.4;
  std::string rating = "TV-Y7", screen = "Living Room";
  std::string currentRatingForChromecastPlayerControls(ChromecastVODPlayerControls&) override { return rating; }
  std::string castingScreenForChromecastPlayerControls(ChromecastVODPlayerControls&) override { return screen; }
  double currentVolumeForChromecastPlayerControls(ChromecastVODPlayerControls&) override { return volume; }
  double videoDurationTimeForChromecastPlayerControls(ChromecastVODPlayerControls&) override { return duration; }
};

// Builds a tile with a video and a show. The video's duration is text in milliseconds, so the
// default "1320000" is 1320 s, just under the hour that would widen the time labels.
std::shared_ptr<TileDataModel> tile(const std::string& videoId, const std::string& title = "The Big Race",
                                    const std::string& durationMs = "1320000") {
  auto t = std::make_shared<TileDataModel>();
  auto video = std::make_shared<VideoDataModel>();
  video->setVideoId(videoId);
  video->setVideoTitle(title);
  video->setDurationValue(durationMs);
  t->setVideoData(video);
  auto show = std::make_shared<ShowDataModel>();
  show->setTitle("Ferry Tales");
  t->setShowDataModel(show);
  return t;
}

// One break of the manifest's ad list, with start and end in seconds of the receiver's stream,
// earlier ads included. The ad group is left empty, as the marks need only the two times.
platform::Value adBreak(double start, double end) {
  return {{"start", start}, {"end", end}, {"adgroup", platform::Value::array()}};
}

class ChromecastVODPlayerControlsTest : public BrandDeviceTest {
 protected:
  void SetUp() override {
    BrandDeviceTest::SetUp();
    use(0, false);
  }
  // Builds the controls on the fixture's source, sizes them and lays them out at once, because
  // frames read later, such as the slider's left edge, are only settled by a layout pass.
  std::shared_ptr<ChromecastVODPlayerControls> make(std::shared_ptr<TileDataModel> t = tile("v-1")) {
    auto c = ChromecastVODPlayerControls::initWithTileDataModelDataSource(std::move(t), source_);
    c->setFrame(ui::Rect(0, 0, 667, 375));
    c->layoutIfNeeded();
    return c;
  }
  // The receiver's stream with these breaks (stream times), as the progress manager reads a play manifest.
  void castBreaks(platform::Value breaks) {
    // Monitoring is started before the progress manager is used on the next lines, the same order
    // that ChromecastVideoLoader::loadOnReceiver keeps.
    VideoManager::instance()->startChromecastProgressMonitoringIfNeeded();
    platform::Value reply{{"playmanifest", {{"adlist", {{"adbreak", std::move(breaks)}}}}}};
    // The returned start time is dropped: the call is made for the ad breaks it leaves with the
    // progress manager, from which updateAdCuesMarkTime later takes the marks.
    VideoManager::instance()->videoProgressManager()->startingCastTimeForVODatTimePlayManifest(0, reply);
  }
  // The marks' times in the order the slider holds them, so a comparison checks order and
  // duplicates as well as values.
  static std::vector<long> marks(ChromecastVODPlayerControls& c) {
    std::vector<long> out;
    for (const auto& m : c.progressSlider()->tickMarksForSlider()) out.push_back(m.time);
    return out;
  }
  // A button without an image gives an empty path, so a missing image shows up as a failed
  // comparison and not as a null dereference.
  static std::string imageOf(ChromecastVODPlayerControls& c) {
    auto image = c.playPauseButton()->imageForState(ui::ControlStateNormal);
    return image ? image->sourcePath() : std::string();
  }
  // Reads only the view's own hidden flag; a hidden parent or an alpha of 0 does not count.
  static bool shown(const std::shared_ptr<ui::View>& v) { return !v->isHidden(); }

  // The fixture owns the source because the controls are given only a weak pointer; one made
  // inside make() would be gone when it returned.
  std::shared_ptr<ControlsSource> source_ = std::make_shared<ControlsSource>();
};

// In the third case the 30 s pre-roll lies at content time 0 and gets no mark, the second break
// falls at 630 - 30 = 600, and the third at 1290 - 30 - 60 = 1200. In the last case the second
// break falls at 300.4 - 0.2 = 300.2, which truncates to 300 like the first.
TEST_F(ChromecastVODPlayerControlsTest, AdBreaksAreMarkedAtTheirContentTimeExceptAPreRoll) {
  struct Case {
    const char* name;
    platform::Value breaks;
    std::vector<long> marks;
  } cases[] = {
      {"no ad list", platform::Value(), {}},
      {"a pre-roll only", platform::Value::array({adBreak(0, 30)}), {}},
      // Each later break sits at its stream start less the ad time before it.
      {"pre-roll and two mid-rolls", platform::Value::array({adBreak(0, 30), adBreak(630, 690), adBreak(1290, 1320)}),
       {600, 1200}},
      {"a fractional start is truncated", platform::Value::array({adBreak(400.9, 430)}), {400}},
      // Two breaks that land on the same whole second of content give one mark.
      {"two breaks on one second", platform::Value::array({adBreak(300.2, 300.4), adBreak(300.4, 330)}), {300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    use(0, false);
    // Without a manifest the progress manager still has to exist, so monitoring is started but no
    // breaks are handed over.
    if (c.breaks.is_null())
      VideoManager::instance()->startChromecastProgressMonitoringIfNeeded();
    else
      castBreaks(c.breaks);
    auto controls = make();
    // Marks are asked for directly, since freshly made controls have not yet been switched to the
    // content interface.
    controls->updateAdCuesMarkTime();
    EXPECT_EQ(marks(*controls), c.marks);
    // While marking, the slider spans the stream's duration from the data source.
    EXPECT_DOUBLE_EQ(controls->progressSlider()->maximumValue(), source_->duration);
  }
}

// The remaining count includes the ad now playing, so the ordinal is total - remaining + 1: 3 left
// of 4 gives 4 - 3 + 1 = 2, and 1 left of 3 gives 3.
TEST_F(ChromecastVODPlayerControlsTest, TheAdCounterNamesTheAdPlayingAndTheBreaksLength) {
  struct Case {
    long remaining, total;
    bool spanish;
    long ordinal;
    std::string text;
  } cases[] = {
      {3, 4, false, 2, "Ad 2 of 4. Your video will start soon."},
      {4, 4, false, 1, "Ad 1 of 4. Your video will start soon."},
      {1, 1, false, 1, "Ad 1 of 1. Your video will start soon."},
      {1, 3, true, 3, "Anuncio 3 de 3. Tu video empieza pronto."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The language comes from the playback facade and not from the controls' data source, so it is
    // set there before the counter text is made.
    VideoManager::instance()->setIsSpanishVideo(c.spanish);
    auto controls = make();
    controls->updateAdCounterLabelWithRemainingAdsFromTotalAds(c.remaining, c.total);
    EXPECT_EQ(controls->currentAdIndexPrivate(), c.ordinal);
    EXPECT_EQ(controls->totalAdsPrivate(), c.total);
    EXPECT_EQ(controls->adMessageLabel()->text(), c.text);
  }
  // The flag lives on the shared facade, so it is put back for later tests. The checks above are
  // EXPECTs, which do not leave the test early, so this line is reached even when one fails.
  VideoManager::instance()->setIsSpanishVideo(false);
}

// The total decides the form of both labels: from 3600 s on, hours are shown even for a position
// of 0. Fractions are cut after subtracting: 59.7 of 600 shows 59 s elapsed and 540.3 s, so 09:00,
// remaining. A negative position counts as 0, so -2 of 600 leaves 10:00 and not 10:02.
TEST_F(ChromecastVODPlayerControlsTest, TimeLabelsShowElapsedAndRemainingWithoutASign) {
  struct Case {
    double current, total;
    const char* elapsed;
    const char* remaining;
  } cases[] = {
      {65, 3725, "00:01:05", "01:01:00"},
      {59.7, 600, "00:59", "09:00"},
      {-2, 600, "00:00", "10:00"},
      {0, 3600, "00:00:00", "01:00:00"},
  };
  auto controls = make();
  for (const auto& c : cases) {
    controls->updateTimeLabelsWithCurrentTimeAndTotalTime(c.current, c.total);
    EXPECT_EQ(controls->elapsedTimeLabel()->text(), c.elapsed) << c.current << " of " << c.total;
    EXPECT_EQ(controls->remainingTimeLabel()->text(), c.remaining) << c.current << " of " << c.total;
  }
  // A position at or past the record's duration (1320 s) moves the slider and leaves the labels.
  controls->updateProgressSliderWithCurrentTime(100);
  // 100 s is 1 min 40 s, without hours because the record's 1320 s is below an hour.
  EXPECT_EQ(controls->elapsedTimeLabel()->text(), "01:40");
  controls->updateProgressSliderWithCurrentTime(1320);
  EXPECT_DOUBLE_EQ(controls->progressSlider()->value(), 1320);
  EXPECT_EQ(controls->elapsedTimeLabel()->text(), "01:40");
  // While the user holds the slider, progress does not move it.
  controls->progressSlider()->sendActionsForControlEvents(ui::ControlEventTouchDown);
  controls->updateProgressSliderWithCurrentTime(200);
  EXPECT_DOUBLE_EQ(controls->progressSlider()->value(), 1320);
  // Lifting the finger lets progress through again, so the same 200 that was ignored during the
  // touch now moves the slider.
  controls->progressSlider()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  controls->updateProgressSliderWithCurrentTime(200);
  EXPECT_DOUBLE_EQ(controls->progressSlider()->value(), 200);
}

TEST_F(ChromecastVODPlayerControlsTest, EachInterfaceShowsItsOwnRows) {
  auto controls = make();
  // Created through loading, left with no mode chosen and the loading look.
  EXPECT_EQ(controls->currentControlsMode(), ChromecastControlsModeNone);
  // The mode is still none although the loading look is up, which lets a first switch to any
  // interface, loading included, take effect.
  EXPECT_EQ(controls->castingLabel()->text(), "Loading");
  EXPECT_EQ(controls->showNameLabel()->text(), "Ferry Tales");
  EXPECT_EQ(controls->showDetailsLabel()->text(), "The Big Race | TV-Y7");
  EXPECT_DOUBLE_EQ(controls->volumeSlider()->value(), 0.4);

  // The rows run in order on one set of controls. Each asks for a mode other than the one before
  // it, as a switch to the current mode does nothing, and the last returns from loading to
  // content, so the casting text must also recover from "Loading".
  struct Row {
    void (ChromecastVODPlayerControls::*switchTo)();
    ChromecastControlsMode mode;
    bool dots, ad, content;
    const char* casting;
  } rows[] = {
      {&ChromecastVODPlayerControls::switchToAdInterface, ChromecastControlsModeAd, false, true, false,
       "Casting to Living Room"},
      {&ChromecastVODPlayerControls::switchToVODInferface, ChromecastControlsModeContent, false, false, true,
       "Casting to Living Room"},
      {&ChromecastVODPlayerControls::switchToLoadingInterface, ChromecastControlsModeLoading, true, false, false,
       "Loading"},
      {&ChromecastVODPlayerControls::switchToVODInferface, ChromecastControlsModeContent, false, false, true,
       "Casting to Living Room"},
  };
  for (const auto& r : rows) {
    // The mode number is added because the casting text alone is the same for several rows.
    SCOPED_TRACE(r.casting + std::to_string(r.mode));
    ((*controls).*r.switchTo)();
    EXPECT_EQ(controls->currentControlsMode(), r.mode);
    EXPECT_EQ(shown(controls->loadingIndicator()), r.dots);
    EXPECT_EQ(shown(controls->adMessageLabel()), r.ad);
    EXPECT_EQ(shown(controls->stopButton()), r.ad);
    for (const auto& v : std::vector<std::shared_ptr<ui::View>>{controls->progressSlider(), controls->elapsedTimeLabel(),
                                                                controls->remainingTimeLabel(), controls->playPauseButton()})
      EXPECT_EQ(shown(v), r.content) << v->className();
    EXPECT_EQ(controls->castingLabel()->text(), r.casting);
    // Always there, whatever the mode.
    EXPECT_TRUE(shown(controls->volumeButton()));
    EXPECT_TRUE(shown(controls->showNameLabel()));
  }
  // A second switch into content changes nothing, nor places marks again.
  castBreaks(platform::Value::array({adBreak(300, 330)}));
  // The loop ended in content mode and the break arrived only afterwards. If this switch ran its
  // work again, a mark would appear at 300.
  controls->switchToVODInferface();
  EXPECT_TRUE(marks(*controls).empty());
}

TEST_F(ChromecastVODPlayerControlsTest, ThePlayPauseImageFollowsThePlayingFlagAndTapsGoToTheDelegate) {
  // Records each call as text in order of arrival, so one comparison covers which calls came, how
  // often and in what sequence. The volume is kept as a whole percentage, 0.75 becoming "volume
  // 75".
  struct Delegate : ChromecastVODPlayerControlsDelegate {
    std::vector<std::string> calls;
    void chromecastPlayerControlsDidChangeVolumeValue(ChromecastVODPlayerControls&, double v) override {
      calls.push_back("volume " + std::to_string(int(v * 100)));
    }
    void chromecastPlayerControlsDidTapPlayPauseButton(ChromecastVODPlayerControls&) override { calls.push_back("play/pause"); }
    void chromecastPlayerControlsDidTapStopButton(ChromecastVODPlayerControls&) override { calls.push_back("stop"); }
    void chromecastPlayerControlsProgressSliderTouchBegan(ChromecastVODPlayerControls&, const std::shared_ptr<QRNSlider>&) override {
      calls.push_back("began");
    }
    void chromecastPlayerControlsProgressSliderTouchEnded(ChromecastVODPlayerControls&, const std::shared_ptr<QRNSlider>&) override {
      calls.push_back("ended");
    }
  };
  auto controls = make();
  auto delegate = std::make_shared<Delegate>();
  controls->setDelegate(delegate);
  controls->setPlaying(false);
  // The image shows what a tap would do, not the present state: play while paused, pause while
  // playing.
  EXPECT_EQ(imageOf(*controls), ui::Image::imageNamed("PlayButtonImage")->sourcePath());
  controls->setPlaying(true);
  EXPECT_EQ(imageOf(*controls), ui::Image::imageNamed("PauseButtonImage")->sourcePath());
  controls->playPauseButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  controls->stopButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  // Setting the value only moves the slider; the delegate hears of it through the value-changed
  // event sent next, hence a single "volume 75" in the list.
  controls->volumeSlider()->setValue(0.75);
  controls->volumeSlider()->sendActionsForControlEvents(ui::ControlEventValueChanged);
  controls->progressSlider()->sendActionsForControlEvents(ui::ControlEventTouchDown);
  // A cancelled touch must report "ended" just as a lifted finger does, or a drag cut short would
  // leave the delegate waiting for its end.
  controls->progressSlider()->sendActionsForControlEvents(ui::ControlEventTouchCancel);
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"play/pause", "stop", "volume 75", "began", "ended"}));
  // The data source's volume is shown without being sent back.
  source_->volume = 0.2;
  controls->updateVolume();
  EXPECT_DOUBLE_EQ(controls->volumeSlider()->value(), 0.2);
  EXPECT_EQ(delegate->calls.size(), 5u);
}

TEST_F(ChromecastVODPlayerControlsTest, TheCaptionsItemSitsBetweenCloseAndCastOnlyWhileOffered) {
  auto controls = make();
  // Held by reference, so the checks below see the same list change as captions come and go.
  auto& items = controls->controlsItemsTopRight();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1], controls->chromecastButtonControlsItem());
  // Withdrawing captions that were not on the bar must leave the other two items alone.
  controls->setCCAvailability(false);
  EXPECT_EQ(items.size(), 2u);
  controls->setCCAvailability(true);
  // Offering captions twice must still give one item. It goes in at index 1 and pushes the cast
  // button to 2, the index getChromecastButtonIndex returns.
  controls->setCCAvailability(true);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1], controls->ccControlItem());
  EXPECT_EQ(items[2], controls->chromecastButtonControlsItem());
  controls->setCCAvailability(false);
  EXPECT_EQ(std::count(items.begin(), items.end(), controls->ccControlItem()), 0);
}

TEST_F(ChromecastVODPlayerControlsTest, AMediaChangeToAnotherVideoRefreshesTheLabelsAndClosesTheVolume) {
  auto controls = make();
  controls->volumeContainerView()->setHidden(false);
  controls->volumeContainerView()->setAlpha(1);
  // The video id decides whether the media changed: with "v-1" again, the new title is ignored and
  // the open volume slider stays open.
  controls->updateMediaContentWithTitle(tile("v-1", "Another Title"));
  EXPECT_EQ(controls->showDetailsLabel()->text(), "The Big Race | TV-Y7");
  EXPECT_FALSE(controls->volumeContainerView()->isHidden());
  // A null tile is ignored and the earlier one is kept.
  controls->updateMediaContentWithTitle(nullptr);
  EXPECT_EQ(controls->tileDataModel()->videoData()->videoId(), "v-1");

  // With no show and an empty title, the name label is cleared and the details hold the rating
  // alone, without a separator in front.
  auto next = tile("v-2", "");
  next->setShowDataModel(nullptr);
  controls->updateMediaContentWithTitle(next);
  EXPECT_EQ(controls->showNameLabel()->text(), "");
  EXPECT_EQ(controls->showDetailsLabel()->text(), "TV-Y7");
  EXPECT_TRUE(controls->volumeContainerView()->isHidden());
  // Closing leaves the alpha at 1, so the hidden flag alone keeps the volume slider out of sight.
  EXPECT_DOUBLE_EQ(controls->volumeContainerView()->alpha(), 1);

  // A video without a rating shows its title alone, with no separator left hanging.
  source_->rating = "";
  controls->updateMediaContentWithTitle(tile("v-3", "Another Title"));
  EXPECT_EQ(controls->showDetailsLabel()->text(), "Another Title");
}

// Below an hour a phone has 12 + 65 = 77 points before the slider; from exactly 3600 s on it has
// 16 + 100 = 116, room for the hours. An unknown duration (NAN) takes the wide room too.
TEST_F(ChromecastVODPlayerControlsTest, TheTimeLabelsRoomComesFromTheDurationWhenBuilt) {
  struct Case {
    bool tablet;
    double duration;
    double sliderLeft;  // inset + label room
  } cases[] = {{false, 1500, 12 + 65}, {false, 3600, 16 + 100}, {false, NAN, 16 + 100},
               {true, 1500, 20 + 80},  {true, 7200, 29 + 120}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.duration) + (c.tablet ? " tablet" : " phone"));
    // Device and duration must both be set before make(), since the widths are worked out while
    // the view is being built.
    use(0, c.tablet);
    source_->duration = c.duration;
    auto controls = make();
    EXPECT_DOUBLE_EQ(controls->progressSlider()->frame().origin.x, c.sliderLeft);
  }
}

}  // namespace
