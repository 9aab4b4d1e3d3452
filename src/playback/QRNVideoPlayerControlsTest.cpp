// The base controls: showing and hiding with auto-hide, the loading dots, the tap cycle, the bar layout kit
// and the timers of two controls views kept apart.
#include "playback/QRNVideoPlayerControls.h"

#include "playback/VideoManager.h"
#include "testing/ZelvorTest.h"

namespace {

// Counts two of the delegate's calls and leaves the others to their empty default bodies, so a
// test can check how often a double tap or a pause was reported.
class Delegate : public QRNVideoPlayerControlsDelegate {
 public:
  int pauses = 0, doubleTaps = 0;
  void playerControlsDidPause(QRNVideoPlayerControls&) override { ++pauses; }
  void playerControlsDidDoubleTap(QRNVideoPlayerControls&) override { ++doubleTaps; }
};

class QRNVideoPlayerControlsTest : public ZelvorTest {
 protected:
  // Each call makes a new view whose loading dots are already running, so a test that wants the
  // controls to show must call hideLoadingIndicator first. The width of 320 is what the bar layout
  // test measures from.
  std::shared_ptr<QRNVideoPlayerControls> controls() {
    auto c = QRNVideoPlayerControls::create();
    c->setFrame(ui::Rect(0, 0, 320, 180));
    c->setDelegate(delegate);
    return c;
  }
  static double alpha(QRNVideoPlayerControls& c) { return c.controlsContainerView()->alpha(); }
  // The controls hold their delegate weakly, so the fixture has to keep it alive for the length of
  // the test.
  std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
};

TEST_F(QRNVideoPlayerControlsTest, ShowFadesInThenHidesAfterFiveSecondsButNotWhileLoading) {
  auto c = controls();
  c->showControlsWithAutoHide(true);  // loading dots up: nothing happens
  advance(1);
  EXPECT_EQ(alpha(*c), 0);
  EXPECT_FALSE(c->isPresentingControls());

  c->hideLoadingIndicator();
  c->showControlsWithAutoHide(true);
  advance(0.4);
  EXPECT_FALSE(c->isPresentingControls());  // only once the fade-in finished
  advance(0.2);
  EXPECT_TRUE(c->isPresentingControls());
  EXPECT_EQ(alpha(*c), 1);
  // The fade-in takes 0.5 s and the hide follows 5 s later, 5.5 s after the show. This step ends
  // at 5.4 s, still shown; the next ends at 5.7 s, hidden.
  advance(4.8);
  EXPECT_TRUE(c->isPresentingControls());
  advance(0.3);
  EXPECT_FALSE(c->isPresentingControls());
  // The presenting flag drops as the fade-out starts, while alpha needs another 0.5 s to reach 0.
  advance(0.6);
  EXPECT_EQ(alpha(*c), 0);
}

TEST_F(QRNVideoPlayerControlsTest, LoadingDotsCycleEveryPointEightSeconds) {
  auto c = controls();
  auto dots = c->loadingIndicator();
  EXPECT_FALSE(dots->isHidden());
  std::vector<long> pages{dots->currentPage()};
  for (int i = 0; i < 4; ++i) {
    advance(0.8);
    pages.push_back(dots->currentPage());
  }
  // There are three dots, so page 2 is followed by page 0.
  EXPECT_EQ(pages, (std::vector<long>{0, 1, 2, 0, 1}));
  c->hideLoadingIndicator();
  // Two more ticks of 0.8 s would fit in this time; a page still at 1 shows that hiding also
  // stopped the timer.
  advance(2);
  EXPECT_TRUE(dots->isHidden());
  EXPECT_EQ(dots->currentPage(), 1);
}

TEST_F(QRNVideoPlayerControlsTest, TimersOfTwoControlsViewsAreTheirOwn) {
  auto a = controls();
  auto b = controls();
  // b's dots start after a's: a's dots keep moving.
  advance(0.8);
  EXPECT_EQ(a->loadingIndicator()->currentPage(), 1);
  b->hideLoadingIndicator();
  advance(0.8);
  EXPECT_EQ(a->loadingIndicator()->currentPage(), 2);

  a->hideLoadingIndicator();
  a->showControlsWithAutoHide(true);
  advance(1);
  b->showControlsWithAutoHide(true);  // prevents b's hide only
  advance(0.6);
  b->preventControlsFromHiding();
  // b was shown 1 s after a, so its own hide would fall at 1 + 5.5 = 6.5 s. The clock now reaches
  // 6.6 s, past both hides, so b stays up only because its hide was prevented.
  advance(5);
  EXPECT_FALSE(a->isPresentingControls());  // a's own auto-hide still fired
  EXPECT_TRUE(b->isPresentingControls());
}

TEST_F(QRNVideoPlayerControlsTest, SingleTapCycle) {
  auto c = controls();
  c->hideLoadingIndicator();
  c->singleTapGestureRecognized();  // hidden: show with auto-hide
  advance(0.6);
  EXPECT_TRUE(c->isPresentingControls());
  EXPECT_TRUE(c->isAutoHidePending());
  c->singleTapGestureRecognized();  // shown with a pending hide: hide now
  EXPECT_FALSE(c->isPresentingControls());
  EXPECT_FALSE(c->isAutoHidePending());
  // Lets the fade-out end, so the next tap starts from fully hidden controls.
  advance(0.6);
  c->singleTapGestureRecognized();
  advance(0.6);
  c->preventControlsFromHiding();  // e.g. while paused
  c->singleTapGestureRecognized();  // shown, hide prevented: shown again with auto-hide
  advance(0.6);
  EXPECT_TRUE(c->isPresentingControls());
  EXPECT_TRUE(c->isAutoHidePending());
  c->doubleTapGestureRecognized();
  EXPECT_EQ(delegate->doubleTaps, 1);
  EXPECT_TRUE(c->isPresentingControls());
}

TEST_F(QRNVideoPlayerControlsTest, BarItemsArePlacedByWidthAndMargin) {
  auto item = [](double w, double m) { return ControlsItem::createItemWithViewWidthMargin(std::make_shared<ui::View>(), w, m); };
  QRNVideoPlayerControls::Items items{item(55, 5), item(40, 10), item(30, 15)};
  EXPECT_EQ(QRNVideoPlayerControls::getOffsetForItemsAtIndex(items, 0), 5);
  // An item's offset is its own margin plus the width and margin of each item before it, 125 in
  // this case.
  EXPECT_EQ(QRNVideoPlayerControls::getOffsetForItemsAtIndex(items, 2), 15 + 55 + 5 + 40 + 10);

  auto c = controls();
  auto bar = c->topBar();
  c->placeItemOnTopOfViewWithHeight(bar, c, 52);
  QRNVideoPlayerControls::Items right{item(55, 5), item(55, 5)};
  c->placeItemsOnBarAligned(right, bar, ControlsItemAlignment::Right);
  c->layoutIfNeeded();
  EXPECT_EQ(bar->frame().size.height, 52);
  EXPECT_EQ(320 - right[0]->frame().maxX(), 5);
  // With Right alignment, offsets run inwards from the bar's right edge and item 0 is outermost: 5
  // + 55 + 5 = 65.
  EXPECT_EQ(320 - right[1]->frame().maxX(), 65);
  EXPECT_EQ(right[0]->frame().size.width, 55);
  // Placing the same items again must override their first placement, or the left edge checked
  // below would not be 65.
  c->placeItemsOnBarAligned(right, bar, ControlsItemAlignment::Left);
  c->layoutIfNeeded();
  EXPECT_EQ(right[1]->frame().minX(), 65);

  // A reference to the view's own list, which starts empty in the base class.
  auto& list = c->controlsItemsTopRight();
  auto extra = item(20, 0);
  c->addItemToControlsItemArrayAtIndex(extra, list, 0);
  c->addItemToControlsItemArrayAtIndex(extra, list, 0);
  EXPECT_EQ(list.size(), 1u);
  // This item was never added, so removing it must leave the list as it is.
  c->removeItemFromControlsItemArray(item(1, 1), list);
  EXPECT_EQ(list.size(), 1u);
  c->removeItemFromControlsItemArray(extra, list);
  EXPECT_TRUE(list.empty());
}

TEST_F(QRNVideoPlayerControlsTest, CastButtonIsInstalledOnceAndRouteButtonPausesOnlyOnDemandVideo) {
  auto c = controls();
  c->hideLoadingIndicator();
  for (int i = 0; i < 3; ++i) {
    c->showControlsWithAutoHide(false);
    advance(0.6);
  }
  EXPECT_EQ(c->chromecastButtonInstallCount(), 1);

  // The live flag sits on the shared VideoManager, not on the controls view, so one view sees both
  // settings.
  VideoManager::instance()->setIsLiveVideo(true);
  c->airplayButtonTapped();
  EXPECT_EQ(delegate->pauses, 0);
  VideoManager::instance()->setIsLiveVideo(false);
  c->airplayButtonTapped();
  EXPECT_EQ(delegate->pauses, 1);
}

}  // namespace
