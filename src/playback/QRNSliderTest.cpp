// The progress slider: the loaded track's share of the width by brand, and the ad-break ticks.
#include "playback/QRNSlider.h"

#include "platform/foundation/Bundle.h"
#include "testing/ZelvorTest.h"

namespace {

class QRNSliderTest : public ZelvorTest {
 protected:
  // A slider laid out at the width, with the maximum and a known thumb width.
  std::shared_ptr<QRNSlider> slider(double width, double maximum) {
    auto s = QRNSlider::create();
    s->setFrame(ui::Rect(0, 0, width, 31));
    s->setMaximumValue(maximum);
    s->layoutIfNeeded();
    return s;
  }
  // Left edge of a tick as placed: its constraint offset, read back through layout.
  static double tickLeft(const QRNSlider& s, size_t i) { return s.tickMarksForSlider()[i].tick->frame().origin.x; }
  static size_t tickViews(const QRNSlider& s) {
    size_t n = 0;
    for (auto& v : s.subviews())
      if (v->className() == "ImageView" && v != s.progressSliderMaximumTrackView() && v != s.thumbView()) ++n;
    return n;
  }
};

TEST_F(QRNSliderTest, LoadedTrackEndsUnderTheThumb) {
  auto s = slider(300, 600);
  struct Case {
    double value;
    double ratio;
  };
  for (auto [value, ratio] : {Case{0, 0.02}, Case{300, 0.5}, Case{600, 0.98}}) {
    s->setValue(value);
    EXPECT_NEAR(s->progressSliderLoadedTrackWidthRatio(), ratio, 1e-9) << value;
    s->layoutIfNeeded();
    EXPECT_NEAR(s->progressSliderMinimumTrackClipperView()->frame().size.width, 300 * ratio, 0.5) << value;
  }
  s->setMaximumValue(0);  // no range: the value itself is the share
  s->setValue(0);
  EXPECT_NEAR(s->progressSliderLoadedTrackWidthRatio(), 0.02, 1e-9);
}

TEST_F(QRNSliderTest, TicksAreCentredUnderTheThumbAndDroppedOutsideTheTrack) {
  auto s = slider(300, 600);
  double T = s->trackWidth();
  ASSERT_GT(T, 0);
  double w = ui::Image::imageNamed("AdBreakImage")->size().width;
  s->setTickMarkAtTime(300);
  s->setTickMarkAtTime(300);  // the same time once
  s->setTickMarkAtTime(-40);  // would start left of the slider
  s->setTickMarkAtTime(650);  // would end past the right edge
  ASSERT_EQ(s->tickMarksForSlider().size(), 1u);
  s->layoutIfNeeded();
  long a = static_cast<long>(300 * (300 - T) / 600);
  long b = static_cast<long>(a - w / 2);
  EXPECT_EQ(tickLeft(*s, 0), static_cast<long>(T / 2 + b));
  // Its centre is where the thumb's centre is at that value.
  s->setValue(300);
  s->layoutIfNeeded();
  EXPECT_NEAR(s->tickMarksForSlider()[0].tick->frame().midX(), s->thumbView()->frame().midX(), 1.0);

  s->hideTickMarkAtTime(45);  // no record: nothing changes
  EXPECT_FALSE(s->tickMarksForSlider()[0].tick->isHidden());
  s->hideTickMarkAtTime(300);
  EXPECT_TRUE(s->tickMarksForSlider()[0].tick->isHidden());
  EXPECT_EQ(s->tickMarksForSlider().size(), 1u);

  auto unlaid = QRNSlider::create();  // no width yet: ticks are dropped
  unlaid->setMaximumValue(600);
  unlaid->setTickMarkAtTime(300);
  EXPECT_TRUE(unlaid->tickMarksForSlider().empty());
}

TEST_F(QRNSliderTest, PlacingTicksAgainRemovesTheOldViews) {
  auto s = slider(300, 600);
  s->setTickMarkAtTime(150);
  s->setTickMarkAtTime(450);
  s->hideTickMarkAtTime(150);
  EXPECT_EQ(tickViews(*s), 2u);
  s->setFrame(ui::Rect(0, 0, 600, 31));
  s->updateTickMarkPositions();
  s->updateTickMarkPositions();
  s->layoutIfNeeded();
  EXPECT_EQ(tickViews(*s), 2u);
  ASSERT_EQ(s->tickMarksForSlider().size(), 2u);
  EXPECT_TRUE(s->tickMarksForSlider()[0].tick->isHidden());  // a played break stays unmarked
  EXPECT_FALSE(s->tickMarksForSlider()[1].tick->isHidden());
  EXPECT_GT(tickLeft(*s, 1), 300);  // placed for the new width
}

}  // namespace
