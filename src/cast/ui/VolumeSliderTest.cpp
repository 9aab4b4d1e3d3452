// The receiver's volume slider: the filled track's share of the width by brand, and the clipper following
// both a drag and a value set by the controls.
#include "cast/ui/VolumeSlider.h"

#include "shell/BrandDeviceTest.h"

namespace {

class VolumeSliderTest : public BrandDeviceTest {
 protected:
  std::shared_ptr<VolumeSlider> slider(double width) {
    auto s = VolumeSlider::create();
    s->setFrame(ui::Rect(0, 0, width, 31));
    s->setMaximumValue(1);
    s->layoutIfNeeded();
    return s;
  }
  static double filledWidth(VolumeSlider& s) {
    s.layoutIfNeeded();
    return s.progressSliderMinimumTrackClipperView()->frame().size.width;
  }
};

TEST_F(VolumeSliderTest, TheFilledTrackRunsFromAShareAtTheMinimumToItsComplementAtTheMaximum) {
  struct Case {
    long brand;
    double value, ratio;
  };
  for (auto c : {Case{0, 0, 0.01}, Case{0, 0.5, 0.5}, Case{0, 1, 0.99}, Case{2, 0, 0.01}, Case{2, 1, 0.99},
                 Case{1, 0, 0.09}, Case{1, 0.5, 0.5}, Case{1, 1, 0.91}}) {
    use(c.brand, false);
    auto s = slider(200);
    s->setValue(c.value);
    EXPECT_NEAR(s->progressSliderLoadedTrackWidthRatio(), c.ratio, 1e-9) << c.brand << " " << c.value;
    EXPECT_NEAR(filledWidth(*s), 200 * c.ratio, 0.5) << c.brand << " " << c.value;
  }
  // A range of nothing divides by one: the raw value is the share.
  use(0, false);
  auto flat = slider(200);
  flat->setMaximumValue(0);
  flat->setValue(0);
  EXPECT_NEAR(flat->progressSliderLoadedTrackWidthRatio(), 0.01, 1e-9);
}

TEST_F(VolumeSliderTest, TheClipperFollowsADragAndAValueSetWithoutSendingAnEvent) {
  use(0, false);
  auto s = slider(200);
  int events = 0;
  s->addTargetActionForControlEvents(this, [&](ui::Control&) { ++events; }, ui::ControlEventValueChanged);
  s->setValue(0.25);
  EXPECT_EQ(events, 0) << "a value set by the controls is not a user's change";
  EXPECT_NEAR(filledWidth(*s), 200 * (0.01 + 0.25 * 0.98), 0.5);

  // A drag: the base slider moves the value and sends the event the slider listens to.
  s->ui::Slider::setValue(0.75);
  s->sendActionsForControlEvents(ui::ControlEventValueChanged);
  EXPECT_EQ(events, 1);
  EXPECT_NEAR(filledWidth(*s), 200 * (0.01 + 0.75 * 0.98), 0.5);

  // The filled image keeps the whole track's length and is cut, not squeezed; the handle is above it.
  s->layoutIfNeeded();
  EXPECT_NEAR(s->progressSliderMinimumTrackView()->frame().size.width, 200, 0.5);
  EXPECT_NEAR(s->thumbView()->frame().midX(), s->thumbRectForBoundsTrackRectValue(s->bounds(), s->trackRectForBounds(s->bounds()), 0.75).midX(), 0.5);
  EXPECT_EQ(s->subviews().back(), s->thumbView());

  // A new width (the controls size the slider after making it) places the clipper again.
  s->setFrame(ui::Rect(0, 0, 100, 31));
  EXPECT_NEAR(filledWidth(*s), 100 * (0.01 + 0.75 * 0.98), 0.5);
}

}  // namespace
