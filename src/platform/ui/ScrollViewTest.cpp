#include "platform/ui/ScrollView.h"

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/EventInjector.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "testing/ZelvorTest.h"

#include <string>
#include <vector>

using namespace ui;

namespace {

struct Recorder : ScrollViewDelegate {
  std::vector<std::string> events;
  int scrolls = 0;
  std::vector<Point> offsets;
  void scrollViewDidScroll(ScrollView& v) override {
    ++scrolls;
    offsets.push_back(v.contentOffset());
  }
  void scrollViewWillBeginDragging(ScrollView&) override { events.push_back("willBeginDragging"); }
  void scrollViewWillBeginDecelerating(ScrollView&) override { events.push_back("willBeginDecelerating"); }
  void scrollViewDidEndDecelerating(ScrollView&) override { events.push_back("didEndDecelerating"); }
  void scrollViewDidEndScrollingAnimation(ScrollView&) override { events.push_back("didEndScrollingAnimation"); }
};

class ScrollViewTest : public ZelvorTest {
 protected:
  void SetUp() override {
    ZelvorTest::SetUp();
    scroll = ScrollView::initWithFrame(Rect(0, 0, 100, 200));
    scroll->setContentSize({100, 1000});
    recorder = std::make_shared<Recorder>();
    scroll->setDelegate(recorder);
  }
  // A whole drag: press, move by the translation in steps, release with the velocity.
  void drag(Point translation, Point velocity = {}) {
    scroll->beginDragging();
    for (int i = 1; i <= 4; ++i) scroll->dragWithTranslation(translation * (i / 4.0));
    scroll->endDraggingWithVelocity(velocity);
  }
  std::shared_ptr<ScrollView> scroll;
  std::shared_ptr<Recorder> recorder;
};

TEST_F(ScrollViewTest, OffsetIsTheBoundsOriginAndEveryChangeIsReported) {
  scroll->setContentOffset({0, 120});
  EXPECT_EQ(scroll->bounds(), Rect(0, 120, 100, 200));
  EXPECT_EQ(scroll->frame(), Rect(0, 0, 100, 200));
  scroll->setContentOffset({0, 120});  // no change, no message
  scroll->setBounds(Rect(0, 40, 100, 200));
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 40}));
  EXPECT_EQ(recorder->scrolls, 2);
}

TEST_F(ScrollViewTest, OffsetLimitsFollowContentSizeAndInsets) {
  EXPECT_EQ(scroll->minimumContentOffset(), (Point{0, 0}));
  EXPECT_EQ(scroll->maximumContentOffset(), (Point{0, 800}));
  scroll->setContentInset({20, 5, 30, 0});
  EXPECT_EQ(scroll->minimumContentOffset(), (Point{-5, -20}));
  EXPECT_EQ(scroll->maximumContentOffset(), (Point{0, 830}));
  // Content smaller than the view: nothing to scroll, both limits at the top.
  scroll->setContentInset({});
  scroll->setContentSize({50, 50});
  EXPECT_EQ(scroll->maximumContentOffset(), (Point{0, 0}));
}

TEST_F(ScrollViewTest, AnimatedOffsetMovesWithTheClockAndEndsOnTarget) {
  scroll->setContentOffsetAnimated({0, 300}, true);
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));  // nothing moves before the clock does
  advance(ScrollView::kScrollAnimationDuration / 2);
  double mid = scroll->contentOffset().y;
  EXPECT_GT(mid, 0);
  EXPECT_LT(mid, 300);
  EXPECT_TRUE(recorder->events.empty());
  advance(ScrollView::kScrollAnimationDuration);
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 300}));
  EXPECT_EQ(recorder->events, std::vector<std::string>{"didEndScrollingAnimation"});
  EXPECT_GT(recorder->scrolls, 3);

  // Without animation: at once, and no end message.
  scroll->setContentOffsetAnimated({0, 10}, false);
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 10}));
  advance(1);
  EXPECT_EQ(recorder->events.size(), 1u);
}

TEST_F(ScrollViewTest, UnanimatedSetStopsMotionWhilePlainSetCarriesItAlong) {
  scroll->setContentOffsetAnimated({0, 300}, true);
  advance(0.1);
  scroll->setContentOffsetAnimated({0, 50}, false);
  advance(1);
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 50}));
  EXPECT_TRUE(recorder->events.empty());

  // A plain set shifts the animation: it still travels the rest of its distance.
  scroll->setContentOffsetAnimated({0, 450}, true);
  advance(0.1);
  double y = scroll->contentOffset().y;
  scroll->setContentOffset({0, y - 40});
  advance(1);
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 410}));
  EXPECT_EQ(recorder->events, std::vector<std::string>{"didEndScrollingAnimation"});
}

// A carousel of pages A B C with copies at both ends (C A B C A): the delegate jumps over the copies as they are
// reached, the way an endless slideshow does.
struct Carousel : ScrollViewDelegate {
  double last = -1;
  void scrollViewDidScroll(ScrollView& v) override {
    double x = v.contentOffset().x, w = v.bounds().width(), span = w * 3;
    if (last < 0) {
      last = x;
      return;
    }
    double to = x;
    if (x < w && last > x) to = x + span;
    else if (last < x && x > span) to = x - span;
    last = to;
    if (to != x) v.setContentOffset({to, v.contentOffset().y});
  }
};

TEST_F(ScrollViewTest, PagingCarouselThatJumpsInDidScrollStillStopsOnAPage) {
  auto pager = ScrollView::initWithFrame(Rect(0, 0, 100, 100));
  pager->setContentSize({500, 100});
  pager->setPagingEnabled(true);
  auto carousel = std::make_shared<Carousel>();
  pager->setDelegate(carousel);
  pager->setContentOffset({300, 0});  // the last real page, C
  // Swipe on to the copy of A: the carousel lands on the real A.
  pager->beginDragging();
  pager->dragWithTranslation({-30, 0});
  pager->dragWithTranslation({-70, 0});
  pager->endDraggingWithVelocity({-900, 0});
  advance(1);
  EXPECT_EQ(pager->contentOffset(), (Point{100, 0}));
  // And back: from A towards the copy of C, which lands on the real C.
  pager->beginDragging();
  pager->dragWithTranslation({60, 0});
  pager->endDraggingWithVelocity({900, 0});
  advance(1);
  EXPECT_EQ(pager->contentOffset(), (Point{300, 0}));
}

TEST_F(ScrollViewTest, DragFollowsTheFingerAndSettlesWithoutMotionWhenReleasedAtRest) {
  scroll->setContentOffset({0, 100});
  drag({0, -60});
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 160}));
  EXPECT_FALSE(scroll->isDragging());
  EXPECT_FALSE(scroll->isDecelerating());
  EXPECT_EQ(recorder->events, std::vector<std::string>{"willBeginDragging"});
  // Horizontal movement is ignored: the content is no wider than the view.
  drag({-40, 0});
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 160}));
}

TEST_F(ScrollViewTest, BounceGoesPastTheEdgeWhileDraggingAndReturnsAfter) {
  scroll->beginDragging();
  scroll->dragWithTranslation({0, 80});
  // Past the top, the content follows at half speed: negative offsets while the finger is down.
  EXPECT_EQ(scroll->contentOffset(), (Point{0, -40}));
  scroll->endDraggingWithVelocity({0, 0});
  EXPECT_TRUE(scroll->isDecelerating());
  advance(ScrollView::kBounceDuration / 2);
  EXPECT_LT(scroll->contentOffset().y, 0);
  EXPECT_GT(scroll->contentOffset().y, -40);
  advance(ScrollView::kBounceDuration);
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
  EXPECT_FALSE(scroll->isDecelerating());
  EXPECT_EQ(recorder->events,
            (std::vector<std::string>{"willBeginDragging", "willBeginDecelerating", "didEndDecelerating"}));

  // The bottom edge too.
  scroll->setContentOffset({0, 790});
  drag({0, -50});
  EXPECT_GT(scroll->contentOffset().y, 800);
  advance(1);
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 800}));
}

TEST_F(ScrollViewTest, WithoutBounceTheDragStopsAtTheEdge) {
  scroll->setBounces(false);
  scroll->beginDragging();
  scroll->dragWithTranslation({0, 80});
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
  scroll->endDraggingWithVelocity({0, 500});
  advance(1);
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
}

TEST_F(ScrollViewTest, AlwaysBounceVerticalLetsShortContentBeDragged) {
  scroll->setContentSize({100, 50});
  drag({0, 40});
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
  EXPECT_EQ(recorder->scrolls, 0);
  scroll->setAlwaysBounceVertical(true);
  scroll->beginDragging();
  scroll->dragWithTranslation({0, 40});
  EXPECT_EQ(scroll->contentOffset(), (Point{0, -20}));
  scroll->endDraggingWithVelocity({});
  advance(1);
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
}

TEST_F(ScrollViewTest, FlingDeceleratesWithTheClockAndStaysInsideTheContent) {
  scroll->setContentOffset({0, 100});
  drag({0, -20}, {0, -1500});  // finger up fast: content moves down
  EXPECT_TRUE(scroll->isDecelerating());
  double start = scroll->contentOffset().y;
  advance(0.1);
  double early = scroll->contentOffset().y;
  EXPECT_GT(early, start);
  advance(0.1);
  double later = scroll->contentOffset().y;
  // Slowing down: the second tenth of a second covers less than the first.
  EXPECT_LT(later - early, early - start);
  advance(10);
  EXPECT_FALSE(scroll->isDecelerating());
  double rest = scroll->contentOffset().y;
  EXPECT_GT(rest, later);
  EXPECT_LE(rest, 800);
  EXPECT_EQ(recorder->events.back(), "didEndDecelerating");

  // A fling into the edge ends on the edge.
  recorder->events.clear();
  drag({0, -10}, {0, -20000});
  advance(10);
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 800}));
  EXPECT_EQ(recorder->events.back(), "didEndDecelerating");
}

TEST_F(ScrollViewTest, PagingStopsOnPageBoundaries) {
  struct Case {
    const char* name;
    double startPage;
    double dragX;
    double velocityX;
    double expectedPage;
  };
  const Case cases[] = {
      {"short slow drag stays", 1, -30, 0, 1},
      {"past half a page turns", 1, -60, 0, 2},
      {"short fast fling turns", 1, -20, -800, 2},
      {"fling back turns back", 2, 20, 800, 1},
      {"a long fast fling turns one page only", 1, -190, -5000, 2},
      {"no page before the first", 0, 40, 900, 0},
      {"no page after the last", 4, -60, -900, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto pager = ScrollView::initWithFrame(Rect(0, 0, 100, 100));
    pager->setContentSize({500, 100});
    pager->setPagingEnabled(true);
    auto rec = std::make_shared<Recorder>();
    pager->setDelegate(rec);
    pager->setContentOffset({c.startPage * 100, 0});
    pager->beginDragging();
    pager->dragWithTranslation({c.dragX, 0});
    pager->endDraggingWithVelocity({c.velocityX, 0});
    advance(1);
    EXPECT_EQ(pager->contentOffset(), (Point{c.expectedPage * 100, 0}));
    EXPECT_FALSE(pager->isDecelerating());
  }
}

TEST_F(ScrollViewTest, DefaultModeTimerWaitsWhileDraggingAndFiresAfter) {
  int defaultFired = 0, commonFired = 0;
  auto t1 = platform::Timer::scheduled(0.5, false, [&](platform::Timer&) { ++defaultFired; });
  auto t2 = platform::Timer::scheduled(0.5, false, [&](platform::Timer&) { ++commonFired; },
                                       platform::RunLoopMode::Common);
  scroll->beginDragging();
  EXPECT_EQ(platform::RunLoop::main().currentMode(), platform::RunLoopMode::Tracking);
  scroll->dragWithTranslation({0, -30});
  advance(1);
  EXPECT_EQ(defaultFired, 0);
  EXPECT_EQ(commonFired, 1);
  scroll->endDraggingWithVelocity({});
  EXPECT_EQ(platform::RunLoop::main().currentMode(), platform::RunLoopMode::Default);
  advance(0.01);
  EXPECT_EQ(defaultFired, 1);
}

TEST_F(ScrollViewTest, ViewDestroyedMidDragLeavesTrackingMode) {
  scroll->beginDragging();
  scroll.reset();
  EXPECT_EQ(platform::RunLoop::main().currentMode(), platform::RunLoopMode::Default);
}

TEST_F(ScrollViewTest, ScrollDisabledIgnoresDrags) {
  scroll->setScrollEnabled(false);
  drag({0, -50}, {0, -800});
  advance(1);
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
  EXPECT_TRUE(recorder->events.empty());
  EXPECT_EQ(platform::RunLoop::main().currentMode(), platform::RunLoopMode::Default);
  EXPECT_FALSE(scroll->panGestureRecognizer()->isEnabled());
}

TEST_F(ScrollViewTest, IndicatorsShowWhileMovingAndWhenFlashed) {
  EXPECT_FALSE(scroll->isVerticalScrollIndicatorVisible());
  scroll->flashScrollIndicators();
  EXPECT_TRUE(scroll->isVerticalScrollIndicatorVisible());
  EXPECT_FALSE(scroll->isHorizontalScrollIndicatorVisible());  // nothing to scroll sideways
  advance(ScrollView::kIndicatorFlashDuration + 0.1);
  EXPECT_FALSE(scroll->isVerticalScrollIndicatorVisible());

  scroll->beginDragging();
  EXPECT_TRUE(scroll->isVerticalScrollIndicatorVisible());
  scroll->endDraggingWithVelocity({});
  EXPECT_FALSE(scroll->isVerticalScrollIndicatorVisible());

  scroll->setShowsVerticalScrollIndicator(false);
  scroll->flashScrollIndicators();
  EXPECT_FALSE(scroll->isVerticalScrollIndicatorVisible());
}

TEST_F(ScrollViewTest, IndicatorStaysInFrontOfContentAndInsideTheVisibleRect) {
  scroll->flashScrollIndicators();
  auto content = std::make_shared<View>(Rect(0, 0, 100, 1000));
  scroll->addSubview(content);
  EXPECT_NE(scroll->subviews().back(), content);
  scroll->setContentOffset({0, 800});
  scroll->flashScrollIndicators();
  auto bar = scroll->subviews().back();
  EXPECT_FALSE(bar->isHidden());
  EXPECT_TRUE(scroll->bounds().containsRect(bar->frame()));
  EXPECT_GT(bar->frame().minY(), 900);  // at the bottom of the track when scrolled to the end
  scroll->setScrollIndicatorInsets({0, 0, 50, 20});
  EXPECT_LE(bar->frame().maxY(), scroll->bounds().maxY() - 50);
  EXPECT_LE(bar->frame().maxX(), 100 - 20);
}

TEST_F(ScrollViewTest, InjectedDragScrollsInTrackingModeAndFlingsOnRelease) {
  auto window = Window::initWithFrame(Rect(0, 0, 100, 200));
  window->addSubview(scroll);
  int defaultFired = 0;
  auto timer = platform::Timer::scheduled(0.05, false, [&](platform::Timer&) { ++defaultFired; });
  EventInjector inject(window);
  // A quick upward drag of 150 points in 0.1 s.
  inject.touchDown({50, 180});
  for (int i = 1; i <= 5; ++i) {
    advance(0.02);
    inject.touchMove({50, 180 - 30.0 * i});
    EXPECT_EQ(platform::RunLoop::main().currentMode(), platform::RunLoopMode::Tracking);
  }
  EXPECT_EQ(defaultFired, 0);  // due during the drag, held back by tracking mode
  EXPECT_TRUE(scroll->isDragging());
  // The content follows the finger, less the pan's start distance.
  EXPECT_NEAR(scroll->contentOffset().y, 150 - PanGestureRecognizer::kHysteresis, 10);
  inject.touchUp({50, 30});
  EXPECT_FALSE(scroll->isDragging());
  EXPECT_TRUE(scroll->isDecelerating());
  advance(0.01);
  EXPECT_EQ(defaultFired, 1);
  double released = scroll->contentOffset().y;
  advance(5);
  EXPECT_GT(scroll->contentOffset().y, released + 50);  // the fling carried it on
  EXPECT_EQ(recorder->events,
            (std::vector<std::string>{"willBeginDragging", "willBeginDecelerating", "didEndDecelerating"}));
}

TEST_F(ScrollViewTest, RendererShiftsTheContentByTheOffset) {
  auto top = std::make_shared<View>(Rect(0, 0, 100, 100));
  top->setBackgroundColor(Color::redColor());
  auto below = std::make_shared<View>(Rect(0, 100, 100, 100));
  below->setBackgroundColor(Color::blueColor());
  scroll->addSubview(top);
  scroll->addSubview(below);
  auto colourAt = [&](int x, int y) {
    auto bitmap = Renderer::renderView(*scroll, 1);
    return bitmap->pixel(x, y) & 0xffffffu;
  };
  EXPECT_EQ(colourAt(50, 10), 0xff0000u);
  EXPECT_EQ(colourAt(50, 110), 0x0000ffu);
  scroll->setContentOffset({0, 100});
  EXPECT_EQ(colourAt(50, 10), 0x0000ffu);
  EXPECT_EQ(colourAt(50, 110), 0u);  // past the content: nothing drawn
}

TEST_F(ScrollViewTest, NestedSidewaysRowLeavesVerticalDragsToTheList) {
  auto window = Window::initWithFrame(Rect(0, 0, 100, 200));
  window->addSubview(scroll);
  auto row = ScrollView::initWithFrame(Rect(0, 50, 100, 50));
  row->setContentSize({400, 50});
  scroll->addSubview(row);
  EventInjector inject(window);
  inject.drag({50, 90}, {50, 10}, 8);  // upwards, starting on the row
  EXPECT_GT(scroll->contentOffset().y, 40);
  EXPECT_EQ(row->contentOffset(), (Point{0, 0}));
  advance(5);
  scroll->setContentOffsetAnimated({0, 0}, false);
  inject.drag({90, 70}, {10, 70}, 8);  // sideways on the row
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
  EXPECT_GT(row->contentOffset().x, 40);
}

// Off until the constraint solver places the children of a scroll view relative to its content (it now pins them
// to the visible area: after a scroll the box follows the offset).
TEST_F(ScrollViewTest, ConstrainedContentStaysInContentCoordinatesWhileScrolling) {
  auto box = std::make_shared<View>();
  box->setTranslatesAutoresizingMaskIntoConstraints(false);
  scroll->addSubview(box);
  ConstraintMaker::makeConstraints(box, [](ConstraintMaker& m) {
    m.top().equalToSuperview().offset(10);
    m.left().equalToSuperview();
    m.width().equalTo(100);
    m.height().equalTo(50);
  });
  scroll->layoutIfNeeded();
  EXPECT_EQ(box->frame(), Rect(0, 10, 100, 50));
  scroll->setContentOffset({0, 300});
  scroll->layoutIfNeeded();
  // Constraints to a scroll view place content, not the visible area: the box scrolls away with its content.
  EXPECT_EQ(box->frame(), Rect(0, 10, 100, 50));
}

}  // namespace
