// The live cast controls: their rows per device, the two looks, the texts the data source gives, the
// volume slider's show and hide with the delegate told at the end of each, and the background picture's
// fallback.
#include "cast/ui/ChromecastLivePlayerControls.h"

#include "shell/BrandDeviceTest.h"

namespace {

// Answers from plain public fields, so a test can change one between two calls and see whether the
// controls ask again or keep an old answer.
class Source : public ChromecastLivePlayerControlsDataSource {
 public:
  // The initialisers belong to single names, so image alone starts without a value, which means no
  // background picture until a test sets one.
  std::optional<std::string> show = "Pip the Penguin", episode = "Snow Day", rating = "TV-Y", image;
  std::string receiver = "Living Room";
  double volume = 0.4;
  std::optional<std::string> showNameForChromecastPlayerControls(ChromecastLivePlayerControls&) override { return show; }
  std::optional<std::string> episodeDescriptionForChromecastPlayerControls(ChromecastLivePlayerControls&) override {
    return episode;
  }
  std::optional<std::string> currentRatingForChromecastPlayerControls(ChromecastLivePlayerControls&) override {
    return rating;
  }
  std::string castingScreenForChromecastPlayerControls(ChromecastLivePlayerControls&) override { return receiver; }
  std::optional<std::string> showImageURLForChromecastPlayerControls(ChromecastLivePlayerControls&) override {
    return image;
  }
  double currentVolumeForChromecastPlayerControls(ChromecastLivePlayerControls&) override { return volume; }
};

// Keeps each call in order, so a test can check how often and in what order the controls reported,
// not just the last value.
class Delegate : public ChromecastLivePlayerControlsDelegate {
 public:
  std::vector<bool> visibility;
  std::vector<double> volumes;
  int stops = 0;
  void chromecastPlayerControlsDidChangeVolumeVisibility(ChromecastLivePlayerControls&, bool v) override {
    visibility.push_back(v);
  }
  void chromecastPlayerControlsDidChangeVolumeValue(ChromecastLivePlayerControls&, double v) override {
    volumes.push_back(v);
  }
  void chromecastPlayerControlsDidTapStopButton(ChromecastLivePlayerControls&) override { ++stops; }
};

class ChromecastLivePlayerControlsTest : public BrandDeviceTest {
 protected:
  // The frame is set before the layout pass, so the constraints have a size to resolve against and
  // frames can be read on return. Neither updateMediaInformation nor hideLoadingIndicator is
  // called here; a test that needs them does so itself.
  std::shared_ptr<ChromecastLivePlayerControls> controls(double width, double height) {
    auto c = QRNVideoPlayerControls::create<ChromecastLivePlayerControls>();
    c->setFrame(ui::Rect(0, 0, width, height));
    c->setDataSource(source);
    c->setDelegate(delegate);
    c->layoutIfNeeded();
    return c;
  }
  static ui::Rect frame(const std::shared_ptr<ui::View>& v) { return v->frame(); }
  // Pictures are compared by the path they came from, so the check does not depend on two lookups
  // giving the same Image object.
  static std::string fallbackPath() {
    return ui::Image::imageNamed(ChromecastLivePlayerControls::kFallbackBackgroundImage)->sourcePath();
  }
  static double midX(const ui::Rect& r) { return r.origin.x + r.size.width / 2; }
  static double maxY(const ui::Rect& r) { return r.origin.y + r.size.height; }
  // GoogleTest builds a new fixture for each test, so changed answers and recorded calls never
  // carry over from one test to the next.
  std::shared_ptr<Source> source = std::make_shared<Source>();
  std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
};

TEST_F(ChromecastLivePlayerControlsTest, RowsPerDevice) {
  // The inset is the gap to the view's edges, button the side of the square volume button, length
  // the slider's long side and liveMargin the left edge of "LIVE".
  struct Case {
    bool tablet;
    double width, height, inset, button, length, liveMargin;
  };
  for (auto k : {Case{false, 375, 211, 10, 26, 90, 12}, Case{true, 768, 432, 30, 30, 150, 20}}) {
    // The device is chosen before the controls are made, because their sizes and rows depend on
    // it.
    use(0, k.tablet);
    auto c = controls(k.width, k.height);
    c->updateMediaInformation();
    // The new texts change the labels' sizes, so a second layout pass is needed before any frame
    // is read.
    c->layoutIfNeeded();
    SCOPED_TRACE(k.tablet ? "tablet" : "phone");

    // The top bar: "LIVE" at the left, the captions at the right edge and the cast button to their left.
    EXPECT_EQ(frame(c->topBar()), ui::Rect(0, 0, k.width, 52));
    auto live = c->controlsItemsTopLeft().front();
    EXPECT_EQ(frame(live).origin.x, k.liveMargin);
    EXPECT_EQ(frame(live).size.width, 80);
    // The items run from the right edge inwards: on the phone index 0 starts at 375 - 55 = 320 and
    // index 1 at 265. getChromecastButtonIndex has to name the cast button's place in this order.
    auto& right = c->controlsItemsTopRight();
    ASSERT_EQ(right.size(), 2u);
    EXPECT_EQ(right[0]->subviews().front(), c->ccButton());
    EXPECT_EQ(frame(right[0]).origin.x + 55, k.width);
    EXPECT_EQ(right[1], c->chromecastButtonControlsItem());
    EXPECT_EQ(frame(right[1]).origin.x + 55, k.width - 55);
    EXPECT_EQ(c->getChromecastButtonIndex(), 1);

    // The stop button in the centre; the volume button in the bottom-right corner with its slider above it.
    auto stop = frame(c->stopButton());
    // Odd sizes put the centre between whole points (187.5 and 105.5 on the phone), hence the
    // tolerance of half a point.
    EXPECT_NEAR(midX(stop), k.width / 2, 0.5);
    EXPECT_NEAR(stop.origin.y + stop.size.height / 2, k.height / 2, 0.5);
    // On the phone this is x = 375 - 10 - 26 = 339 and y = 211 - 10 - 26 = 175; on the tablet x =
    // 708 and y = 372.
    EXPECT_EQ(frame(c->volumeButton()),
              ui::Rect(k.width - k.inset - k.button, k.height - k.inset - k.button, k.button, k.button));
    auto container = frame(c->volumeContainerView());
    // The container is upright, 26 by 90 on the phone, while the slider inside keeps bounds of 90
    // by 26: a turn changes a view's frame but not its bounds.
    EXPECT_EQ(container.size, ui::Size(k.button, k.length));
    EXPECT_EQ(maxY(container), frame(c->volumeButton()).origin.y - 10);
    EXPECT_EQ(c->volumeSlider()->bounds().size, ui::Size(k.length, k.button)) << "lengthwise before the turn";
    // Turned upright, the slider's tracks still lie along it, in its own bounds.
    c->volumeSlider()->layoutIfNeeded();
    EXPECT_EQ(c->volumeSlider()->progressSliderMaximumTrackView()->frame(), c->volumeSlider()->bounds());
    auto clipper = c->volumeSlider()->progressSliderMinimumTrackClipperView()->frame();
    EXPECT_EQ(clipper.origin.x, 0);
    // The filled part covers 1% of the length at volume 0 and 99% at 1. At 0.4 that is 0.402 of
    // it: 36.18 points on the phone, 60.3 on the tablet.
    EXPECT_NEAR(clipper.size.width, k.length * (0.01 + 0.4 * 0.98), 0.5) << "the source's volume 0.4";

    // The casting line at the bottom; on a tablet the show and the details stand above it, 4 points apart;
    // on a phone they have no place and are never seen.
    auto casting = frame(c->castingLabel());
    // updateMediaInformation alone has replaced "Loading" here; hideLoadingIndicator was not
    // called.
    EXPECT_EQ(c->castingLabel()->text(), "Casting to Living Room");
    EXPECT_NEAR(midX(casting), k.width / 2, 0.5);
    EXPECT_EQ(maxY(casting), k.height - k.inset);
    auto details = frame(c->showDetailsLabel()), show = frame(c->showNameLabel());
    if (k.tablet) {
      EXPECT_EQ(maxY(details), casting.origin.y - 4);
      EXPECT_EQ(maxY(show), details.origin.y - 4);
      EXPECT_NEAR(midX(show), k.width / 2, 0.5);
      EXPECT_GT(show.size.width, 0);
    } else {
      EXPECT_EQ(details.size, ui::Size(0, 0));
      EXPECT_EQ(show.size, ui::Size(0, 0));
    }
  }
}

TEST_F(ChromecastLivePlayerControlsTest, StartsLoadingAndTheCastingLookReadsTheReceiverEachTime) {
  use(0, false);
  auto c = controls(375, 211);
  // The loading look is there from the start, without a call to showLoadingIndicator.
  EXPECT_FALSE(c->loadingIndicator()->isHidden());
  EXPECT_TRUE(c->stopButton()->isHidden());
  EXPECT_EQ(c->castingLabel()->text(), "Loading");

  c->hideLoadingIndicator();
  EXPECT_TRUE(c->loadingIndicator()->isHidden());
  EXPECT_FALSE(c->stopButton()->isHidden());
  EXPECT_EQ(c->castingLabel()->text(), "Casting to Living Room");
  source->receiver = "Kitchen";
  // The indicator is already hidden, yet the call must still read the receiver's name again, as
  // casting may have moved to another device.
  c->hideLoadingIndicator();
  EXPECT_EQ(c->castingLabel()->text(), "Casting to Kitchen");

  c->showLoadingIndicator();
  EXPECT_TRUE(c->stopButton()->isHidden());
  EXPECT_EQ(c->castingLabel()->text(), "Loading");

  // The actions go straight to the button's targets, so the tap is reported although the loading
  // look hides the button.
  c->stopButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_EQ(delegate->stops, 1);
}

TEST_F(ChromecastLivePlayerControlsTest, TheDetailsJoinEpisodeAndRatingOrShowWhicheverThereIs) {
  struct Case {
    std::optional<std::string> episode, rating;
    const char* details;
  };
  // An empty text counts as a missing one, so no separator is left dangling: "" with "TV-Y" gives
  // "TV-Y", not " | TV-Y".
  for (const auto& k : {Case{"Snow Day", "TV-Y", "Snow Day | TV-Y"}, Case{std::nullopt, "TV-Y", "TV-Y"},
                        Case{"Snow Day", std::nullopt, "Snow Day"}, Case{"", "TV-Y", "TV-Y"},
                        Case{"Snow Day", "", "Snow Day"}, Case{std::nullopt, std::nullopt, ""}})
    EXPECT_EQ(ChromecastLivePlayerControls::detailsText(k.episode, k.rating), k.details)
        << k.episode.value_or("nil") << " / " << k.rating.value_or("nil");

  use(0, true);
  auto c = controls(768, 432);
  // Changed after the controls were laid out, so the checks below pass only if
  // updateMediaInformation reads the source again.
  source->show.reset();
  source->volume = 0.7;
  c->updateMediaInformation();
  EXPECT_EQ(c->showNameLabel()->text(), "") << "no show name is an empty line";
  EXPECT_EQ(c->showDetailsLabel()->text(), "Snow Day | TV-Y");
  EXPECT_DOUBLE_EQ(c->volumeSlider()->value(), 0.7);
  EXPECT_TRUE(delegate->volumes.empty()) << "the receiver's own volume is not sent back to it";
}

TEST_F(ChromecastLivePlayerControlsTest, TheVolumeSliderShowsAndHidesAndTellsTheDelegateAtTheEnd) {
  use(0, false);
  auto c = controls(375, 211);
  auto container = c->volumeContainerView();
  // Both are checked because they do different work: alpha carries the fade, while hidden also
  // keeps touches away from the slider.
  EXPECT_TRUE(container->isHidden());
  EXPECT_EQ(container->alpha(), 0);

  c->volumeButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  // It has to be unhidden before the fade starts, or the animation would not be seen.
  EXPECT_FALSE(container->isHidden());
  // The animation lasts 0.3: at 0.2 it is still running, and 0.15 more brings the clock to 0.35,
  // past its end.
  advance(0.2);
  EXPECT_TRUE(delegate->visibility.empty()) << "told only when the animation ends";
  advance(0.15);
  EXPECT_EQ(delegate->visibility, (std::vector<bool>{true}));
  EXPECT_EQ(container->alpha(), 1);

  // The same button works as a toggle: with the slider showing, the tap hides it.
  c->volumeButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  advance(0.35);
  EXPECT_EQ(delegate->visibility, (std::vector<bool>{true, false}));
  EXPECT_TRUE(container->isHidden());

  // Hiding a hidden slider still runs and still tells the delegate.
  c->hideVolumeSlider();
  advance(0.35);
  EXPECT_EQ(delegate->visibility, (std::vector<bool>{true, false, false}));

  // A drag sends every value; the finger leaving sends the last once more.
  auto slider = c->volumeSlider();
  // The qualified name calls the base slider's setValue directly, whatever VolumeSlider defines,
  // and the events a finger would cause are then sent by hand.
  slider->ui::Slider::setValue(0.3);
  slider->sendActionsForControlEvents(ui::ControlEventValueChanged);
  slider->ui::Slider::setValue(0.6);
  slider->sendActionsForControlEvents(ui::ControlEventValueChanged);
  slider->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_EQ(delegate->volumes, (std::vector<double>{0.3, 0.6, 0.6}));
}

TEST_F(ChromecastLivePlayerControlsTest, BackgroundPictureFallsBackWithoutDimmingAndNoneLeavesTheColour) {
  use(0, false);
  auto c = controls(375, 211);
  source->image.reset();
  c->updateMediaInformation();
  EXPECT_EQ(c->backgroundImage()->image(), nullptr) << "no address: the background colour alone";
  EXPECT_TRUE(c->backgroundImage()->backgroundColor().has_value());

  // An empty address is not the same as none: it gives the fallback picture, and at once, as the
  // checks follow without waiting.
  source->image = "";
  c->updateMediaInformation();
  ASSERT_NE(c->backgroundImage()->image(), nullptr);
  EXPECT_EQ(c->backgroundImage()->image()->sourcePath(), fallbackPath());
  EXPECT_TRUE(c->backgroundImageOpacity()->isHidden());

  // An address nothing answers on: the same fallback, once the load has failed.
  source->image = "http://127.0.0.1:9/nothing.png";
  c->updateMediaInformation();
  ASSERT_TRUE(runUntil([&] { return c->backgroundImage()->image() != nullptr; }, 10));
  EXPECT_EQ(c->backgroundImage()->image()->sourcePath(), fallbackPath());
  EXPECT_TRUE(c->backgroundImageOpacity()->isHidden());
}

}  // namespace
