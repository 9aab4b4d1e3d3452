// The two-value scrubber: drags that start on the thumb move the upper value (the width's fraction scaled by
// 100, kept in range) and report once at the end; drags elsewhere do nothing; a value set to itself lays
// nothing out again; the slider and its layers do not keep each other alive.

#include "live/CustomVideoSlider.h"
#include "testing/ZelvorTest.h"

namespace {

class CustomVideoSliderTest : public ZelvorTest {
 protected:
  std::shared_ptr<CustomVideoSlider> slider = CustomVideoSlider::initWithFrame({{0, 0}, {200, 40}});
  int changes = 0;
  void SetUp() override {
    ZelvorTest::SetUp();
    slider->addTargetActionForControlEvents(this, [this](ui::Control&) { ++changes; }, ui::ControlEventValueChanged);
  }
  ui::Point thumb() const {
    auto f = slider->trackerImage()->frame();
    return {f.origin.x + f.size.width / 2, f.origin.y + f.size.height / 2};
  }
};

}  // namespace

TEST_F(CustomVideoSliderTest, DragsFromTheThumbSetTheUpperValueAndReportOnceAtTheEnd) {
  EXPECT_FLOAT_EQ(slider->trackerWidth(), 30);  // height / 2 + 10
  EXPECT_FLOAT_EQ(slider->totalTrackLength(), 170);
  struct Case {
    double x;
    float value;
  };
  for (const Case& c : {Case{50, 25}, Case{-30, 0}, Case{260, 100}, Case{100, 50}}) {
    SCOPED_TRACE(c.x);
    int before = changes;
    ASSERT_TRUE(slider->beginTrackingAtPoint(thumb()));
    EXPECT_TRUE(slider->isTracking());
    slider->continueTrackingAtPoint({c.x, 20});
    EXPECT_EQ(changes, before);
    slider->endTracking();
    EXPECT_FLOAT_EQ(slider->upperValue(), c.value);
    EXPECT_EQ(changes, before + 1);
    EXPECT_FALSE(slider->isTracking());
    // The thumb sits at the value's place.
    EXPECT_NEAR(thumb().x, slider->positionForValue(c.value), 0.01);
  }
  // The fraction is scaled by 100 whatever the range, then kept in it.
  slider->setMaximumValue(10);
  ASSERT_TRUE(slider->beginTrackingAtPoint(thumb()));
  slider->continueTrackingAtPoint({50, 20});
  EXPECT_FLOAT_EQ(slider->upperValue(), 10);
}

TEST_F(CustomVideoSliderTest, ADragOffTheThumbMovesNothing) {
  EXPECT_FALSE(slider->beginTrackingAtPoint({190, 20}));
  slider->continueTrackingAtPoint({190, 20});
  EXPECT_FLOAT_EQ(slider->upperValue(), 0);
  EXPECT_FALSE(slider->isTracking());
}

TEST_F(CustomVideoSliderTest, AValueSetToItselfLaysNothingOutAndTheLayersHoldTheSliderWeakly) {
  slider->setUpperValue(40);
  int passes = slider->layerFramePasses();
  slider->setUpperValue(40);
  slider->setLowerValue(0);
  EXPECT_EQ(slider->layerFramePasses(), passes);
  slider->setLowerValue(5);
  EXPECT_EQ(slider->layerFramePasses(), passes + 1);
  std::weak_ptr<CustomVideoSlider> weak = slider;
  auto layer = slider->trackLayer();
  slider.reset();
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(layer->slider(), nullptr);
}
