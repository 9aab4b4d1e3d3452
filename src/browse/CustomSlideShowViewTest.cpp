// The slideshow view on the manual clock: the strip rests on the real slides and passes through the wrap
// copies in both directions, the advance countdown restarts with every slide brought into view, stops when
// the view leaves its window (without keeping it alive) and starts again when it is back, and each view
// keeps its own last offset.

#include "browse/SlideShowViewContainer.h"
#include "browse/SlideShowViewDataSource.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "testing/ZelvorTest.h"

using platform::Value;

namespace {

constexpr double kWidth = 375;

Value slideshowJson(int count, long delayMs, bool autoplay = true) {
  Value list = Value::array();
  for (int i = 1; i <= count; ++i) list.push_back(Value{{"id", i}, {"type", "show"}, {"text", "Slide " + std::to_string(i)}});
  return Value::array({Value{{"type", "slideshow"},
                             {"slideshow", {{"delay", {{"unit", "millisecond"}, {"value", delayMs}}},
                                            {"autoplay", autoplay},
                                            {"slides", {{"slide", list}}}}}}});
}

struct Recorder : CustomSlideShowViewDelegate {
  std::vector<long> selected, focused;
  void slideShowViewDidSelectSlideAtIndexPath(CustomSlideShowView&, const ui::IndexPath& p) override {
    selected.push_back(p.item);
  }
  void slideShowViewDidPerformScrollToItemAtIndexPath(CustomSlideShowView&, const ui::IndexPath& p) override {
    focused.push_back(p.item);
  }
};

class CustomSlideShowViewTest : public ZelvorTest {
 protected:
  void SetUp() override {
    ZelvorTest::SetUp();
    ui::Device::useProfile(ui::DeviceProfile::phone(), ui::InterfaceOrientation::Portrait);
    window_ = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
    window_->makeKeyAndVisible();
  }
  void TearDown() override {
    window_.reset();
    ZelvorTest::TearDown();
  }
  struct Show {
    std::shared_ptr<SlideShowViewDataSource> source;
    std::shared_ptr<SlideShowViewContainer> container;
    CustomSlideShowView& view() const { return *container->customSlideShowView(); }
    long current() const { return view().currentSlideIndexPath().item; }
    double x() const { return view().collectionView()->contentOffset().x; }
  };
  Show make(int slides, long delayMs, double y = 0, std::shared_ptr<Recorder> delegate = nullptr) {
    Show s;
    s.source = SlideShowViewDataSource::initWithStyleSlideDataModelDelegate(SlideShowStyleFeatured, {});
    s.source->updateSlidesWithModuleComponents(slideshowJson(slides, delayMs));
    s.container = SlideShowViewContainer::initWithSlideShowDelegateSlideShowDataSourceStyle(delegate, s.source,
                                                                                             SlideShowStyleFeatured);
    s.container->setFrame({0, y, kWidth, kWidth});
    window_->addSubview(s.container);
    window_->layoutIfNeeded();
    s.view().reloadData();
    window_->layoutIfNeeded();
    return s;
  }
  void swipe(const Show& s, double dx) {
    auto& strip = *s.view().collectionView();
    strip.beginDragging();
    strip.dragWithTranslation({dx, 0});
    strip.endDraggingWithVelocity({dx > 0 ? 800.0 : -800.0, 0});
    advance(1);
  }
  std::shared_ptr<ui::Window> window_;
};

TEST_F(CustomSlideShowViewTest, TheTimerAdvancesThroughTheSlidesAndWrapsFromTheLastToTheFirst) {
  auto delegate = std::make_shared<Recorder>();
  auto s = make(3, 5000, 0, delegate);  // items: 3 1 2 3 1
  ASSERT_EQ(s.current(), 1);
  EXPECT_EQ(s.view().currentCellAutoScrollInterval(), 5);
  advance(4.9);
  EXPECT_EQ(s.current(), 1) << "not before the slide's delay";
  std::vector<long> seen;
  for (int i = 0; i < 5; ++i) {
    advance(i == 0 ? 0.6 : 5.5);  // the delay runs from the moment the slide was brought in
    seen.push_back(s.current());
    EXPECT_DOUBLE_EQ(s.x(), kWidth * static_cast<double>(s.current())) << "at rest on a page";
  }
  EXPECT_EQ(seen, (std::vector<long>{2, 3, 1, 2, 3})) << "never resting on a wrap copy";
  for (long item : delegate->focused) EXPECT_NE(item, 0);
  EXPECT_FALSE(delegate->focused.empty());

  // A swipe brings a slide in and so restarts the countdown from then (here half a second before the last
  // slide's own timer was due).
  advance(2);
  swipe(s, -200);
  EXPECT_EQ(s.current(), 1) << "forward from the last slide wraps to the first";
  advance(3.5);
  EXPECT_EQ(s.current(), 1) << "the timer of the slide before the swipe no longer counts";
  advance(1.5);
  EXPECT_EQ(s.current(), 2);

  // A tap names the tapped item.
  s.view().collectionViewDidSelectItemAtIndexPath(*s.view().collectionView(), {0, 2});
  EXPECT_EQ(delegate->selected, std::vector<long>{2});
}

TEST_F(CustomSlideShowViewTest, AStripResizedWhileMovingToTheNextSlideComesToRestOnAPage) {
  // The screen turns (a player closing in landscape) while the timer's move to the next slide runs.
  auto s = make(3, 5000);
  advance(5.15);
  ASSERT_GT(s.x(), kWidth);
  ASSERT_LT(s.x(), 2 * kWidth) << "half-way to the second slide";
  const double wide = 667;
  s.container->setFrame({0, 0, wide, kWidth});
  window_->layoutIfNeeded();
  advance(1);
  window_->layoutIfNeeded();
  EXPECT_DOUBLE_EQ(s.x(), wide * static_cast<double>(s.current())) << "between two slides";
  EXPECT_GE(s.current(), 1);
  EXPECT_LE(s.current(), 3);
  // And the timer goes on from there.
  long before = s.current();
  advance(5.5);
  EXPECT_NE(s.current(), before);
  EXPECT_DOUBLE_EQ(s.x(), wide * static_cast<double>(s.current()));
}

TEST_F(CustomSlideShowViewTest, SwipingBackFromTheFirstSlideLandsOnTheLast) {
  auto s = make(2, 0);  // items: 2 1 2 1
  ASSERT_EQ(s.current(), 1);
  swipe(s, 200);
  EXPECT_EQ(s.current(), 2) << "the last real slide, by way of the jump";
  swipe(s, -200);
  EXPECT_EQ(s.current(), 1);
}

TEST_F(CustomSlideShowViewTest, NoTimerWithoutSlidesWithOneSlideOrWithoutADelay) {
  struct Case {
    const char* what;
    int slides;
    long delayMs;
  };
  for (const auto& c : {Case{"no slides", 0, 5000}, Case{"one slide", 1, 5000}, Case{"no delay", 3, 0},
                        Case{"under a second", 3, 900}}) {
    SCOPED_TRACE(c.what);
    auto s = make(c.slides, c.delayMs);
    EXPECT_FALSE(s.view().currentTimer() && s.view().currentTimer()->isValid());
    double before = s.x();
    advance(30);
    EXPECT_DOUBLE_EQ(s.x(), before);
    s.container->removeFromSuperview();
  }
}

TEST_F(CustomSlideShowViewTest, TheTimerStopsWhenTheViewLeavesItsWindowAndDoesNotKeepItAlive) {
  auto s = make(3, 5000);
  ASSERT_TRUE(s.view().currentTimer() && s.view().currentTimer()->isValid());
  s.container->removeFromSuperview();
  EXPECT_FALSE(s.view().currentTimer() && s.view().currentTimer()->isValid());
  advance(12);
  EXPECT_EQ(s.current(), 1) << "nothing advances off screen";

  // Back in the window the countdown starts again.
  window_->addSubview(s.container);
  window_->layoutIfNeeded();
  advance(5.5);
  EXPECT_EQ(s.current(), 2);

  // A slideshow that went away while its countdown ran is freed at once.
  std::weak_ptr<CustomSlideShowView> view = s.container->customSlideShowView();
  std::weak_ptr<SlideShowViewContainer> container = s.container;
  s.container->removeFromSuperview();
  s.container.reset();
  EXPECT_TRUE(container.expired());
  EXPECT_TRUE(view.expired());
  advance(10);
}

TEST_F(CustomSlideShowViewTest, EachViewKeepsItsOwnLastOffset) {
  auto longer = make(5, 0);           // items: 5 1 2 3 4 5 1
  auto shorter = make(3, 0, kWidth);  // items: 3 1 2 3 1
  // The shorter one rests on its last slide, then the longer one moves to its last slide, beyond it.
  shorter.view().collectionView()->setContentOffset({3 * kWidth, 0});
  longer.view().collectionView()->setContentOffset({5 * kWidth, 0});
  EXPECT_DOUBLE_EQ(longer.view().lastContentOffsetX(), 5 * kWidth);
  EXPECT_DOUBLE_EQ(shorter.view().lastContentOffsetX(), 3 * kWidth);
  // Forward from the shorter one's last slide still wraps to its first, whatever the other one saw.
  swipe(shorter, -200);
  EXPECT_EQ(shorter.current(), 1);
  EXPECT_EQ(longer.current(), 5);
}

}  // namespace
