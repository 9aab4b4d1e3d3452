// The quality screen: stored choices shown by group with their defaults and out-of-range values, taps stored
// at once, devices without cellular, and which of back and close shows, with the delegate told after a
// modal close has finished.

#include "config/AppSettings.h"
#include "platform/ui/EventInjector.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "playback/QualityViewController.h"
#include "playback/VideoManager.h"
#include "shell/BrandDeviceTest.h"

namespace {

// Keeps the controllers it was called with, in order, so a test can tell that no call came too
// early, that just one came, and which screen sent it.
class RecordingQualityDelegate : public QualityViewControllerDelegate {
 public:
  void qualityViewControllerOnModalClose(QualityViewController& c) override { closed.push_back(&c); }
  std::vector<QualityViewController*> closed;
};

// Each test starts on brand 0 as a phone; one that needs a tablet or another brand calls use()
// again before it makes the screen. The window is a member so that what presentOverRoot puts on
// screen outlives that call.
class QualityViewControllerTest : public BrandDeviceTest {
 protected:
  void SetUp() override {
    BrandDeviceTest::SetUp();
    use(0, false);
  }
  // The query has to be in place before the view loads, because the screen asks it just once, at
  // that moment. The view is therefore left unloaded here, and the test decides when to load it.
  std::shared_ptr<QualityViewController> make(bool cellular) {
    auto quality = std::make_shared<QualityViewController>();
    quality->setHasCellularQuery([cellular] { return cellular; });
    return quality;
  }
  // Presents with animation over a plain root, then moves the clock on and lays out, so that taps
  // and frame checks meet the settled screen. The modal tests depend on this being a presentation:
  // it is what makes isModal() true.
  void presentOverRoot(const std::shared_ptr<QualityViewController>& quality) {
    window = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
    window->setRootViewController(std::make_shared<ui::ViewController>());
    window->makeKeyAndVisible();
    window->rootViewController()->presentViewControllerAnimatedCompletion(quality, true, nullptr);
    advance(1);
    window->layoutIfNeeded();
  }
  // Turns the marked button into its position, the form in which choices are stored. A group
  // without a mark gives -1, which no expected position equals.
  long markedIndex(QualityViewController& q, const QualityViewController::Buttons& group) {
    auto marked = q.markedButtonInGroup(group);
    for (size_t i = 0; i < group.size(); ++i)
      if (group[i] == marked) return long(i);
    return -1;
  }
  std::shared_ptr<ui::Window> window;
  ui::EventInjector input;
};

// The groups differ in length: 3 is a real choice for cellular video, whose list ends with an
// extra button, but lies past the end for cellular images and so marks position 0 there. The first
// row stores nothing and shows that the defaults differ by group.
TEST_F(QualityViewControllerTest, StoredValuesMarkTheirChoiceAndOutOfRangeMarksLow) {
  struct Case {
    std::optional<std::string> imageWifi, imageCell, videoWifi, videoCell;
    long marks[4];
  } cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt, {2, 1, 2, 3}},  // first run: the defaults
      {"0", "2", "1", "3", {0, 2, 1, 3}},
      {"7", "3", "-1", "abc", {0, 0, 0, 0}},  // outside the group, negative, not a number
  };
  for (const auto& c : cases) {
    // Every row begins with fresh singletons, and its values are stored before the screen is made,
    // since the marks are set from them while the view loads. A value of nullopt leaves its key
    // unset, which is not the same as storing an empty text.
    platform::Singletons::resetForTesting();
    const std::pair<const char*, std::optional<std::string>> stored[] = {{"IMAGE_QUALITY_WIFI", c.imageWifi},
                                                                         {"IMAGE_QUALITY_CELL", c.imageCell},
                                                                         {"VIDEO_QUALITY_WIFI", c.videoWifi},
                                                                         {"VIDEO_QUALITY_CELL", c.videoCell}};
    for (const auto& [key, value] : stored)
      if (value) AppSettings::setObjectForKey(*value, key);
    auto q = make(true);
    q->view();
    EXPECT_EQ(markedIndex(*q, q->imageWifiButtonsArray()), c.marks[0]);
    EXPECT_EQ(markedIndex(*q, q->imageCelularButtonsArray()), c.marks[1]);
    EXPECT_EQ(markedIndex(*q, q->videoWifiButtonsArray()), c.marks[2]);
    EXPECT_EQ(markedIndex(*q, q->videoCelularButtonsArray()), c.marks[3]);
    // Showing the low mark stores nothing.
    if (c.imageWifi == std::optional<std::string>("7")) {
      // The facade still hands out the raw 7, so falling back to position 0 is the screen's doing
      // and affects only what is shown.
      EXPECT_EQ(VideoManager::instance()->getImageQualityWifi(), 7);
    }
  }
}

// The sign is taken from the low 32 bits but the upper limit from the whole value. 0x80000000 is
// positive as a 64-bit long, yet its low half is negative, giving 0. 0x100000001 has a low half of
// 1, which would be a valid position, but the whole value is past the end, so it gives 0 too.
TEST_F(QualityViewControllerTest, NormalisedIndexReadsTheLow32BitsAsSigned) {
  // Three null buttons are enough, as only the length of the list matters to the result.
  QualityViewController::Buttons three(3);
  struct Case {
    long value, index;
  } cases[] = {{0, 0}, {2, 2}, {3, 0}, {-1, 0}, {0x80000000L, 0}, {0x100000001L, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(QualityViewController::normalizedIndexForQualityButtonsArray(c.value, three), c.index) << c.value;
}

TEST_F(QualityViewControllerTest, ATapStoresItsPositionAndMovesTheMark) {
  use(0, true);  // every choice on screen without scrolling
  auto q = make(true);
  presentOverRoot(q);
  // Each row pairs a group with the getter of its own setting, so a tap stored under the wrong
  // group's key would show. Cellular video is tapped twice, first 0 and then 3, to check that a
  // later tap replaces the earlier one.
  struct Case {
    const QualityViewController::Buttons* group;
    long index;
    long (VideoManager::*stored)() const;
  } cases[] = {{&q->imageWifiButtonsArray(), 0, &VideoManager::getImageQualityWifi},
               {&q->imageCelularButtonsArray(), 2, &VideoManager::getImageQualityCell},
               {&q->videoWifiButtonsArray(), 1, &VideoManager::getVideoQualityWifi},
               {&q->videoCelularButtonsArray(), 0, &VideoManager::getVideoQualityCell},
               {&q->videoCelularButtonsArray(), 3, &VideoManager::getVideoQualityCell}};
  for (const auto& c : cases) {
    input.tapView((*c.group)[size_t(c.index)]);
    EXPECT_EQ((VideoManager::instance().get()->*c.stored)(), c.index);
    EXPECT_EQ(markedIndex(*q, *c.group), c.index);
  }
  // Written through: a fresh screen shows the same.
  auto again = make(true);
  // Loading the view is enough to set the marks; this second screen is never presented.
  again->view();
  EXPECT_EQ(markedIndex(*again, again->videoCelularButtonsArray()), 3);
  EXPECT_EQ(markedIndex(*again, again->imageCelularButtonsArray()), 2);
}

// A choice of 2 is stored beforehand so that any write shows up, whether made while the screen
// loads or by the tap on the disabled button at position 0.
TEST_F(QualityViewControllerTest, WithoutCellularTheCellGroupsAreGreyedUnmarkedAndUntouched) {
  AppSettings::setObjectForKey(std::string("2"), "VIDEO_QUALITY_CELL");
  auto q = make(false);
  presentOverRoot(q);
  EXPECT_FALSE(q->deviceSupportsCellular());
  for (const auto* group : {&q->imageCelularButtonsArray(), &q->videoCelularButtonsArray()}) {
    EXPECT_EQ(q->markedButtonInGroup(*group), nullptr);
    for (const auto& b : *group) EXPECT_FALSE(b->isEnabled());
  }
  EXPECT_FALSE(q->cellTitle()->isEnabled());
  input.tapView(q->videoCelularButtonsArray()[0]);
  EXPECT_EQ(VideoManager::instance()->getVideoQualityCell(), 2);
  // The Wi-Fi groups work as usual without cellular: nothing is stored for them, so the default 2
  // is marked.
  EXPECT_EQ(markedIndex(*q, q->videoWifiButtonsArray()), 2);
}

TEST_F(QualityViewControllerTest, PresentedShowsCloseAndTellsTheDelegateAfterTheDismissal) {
  auto delegate = std::make_shared<RecordingQualityDelegate>();
  auto q = make(true);
  // The screen holds its delegate weakly, so the local shared pointer must live until the
  // dismissal has ended.
  q->setDelegate(delegate);
  presentOverRoot(q);
  EXPECT_TRUE(q->isModal());
  EXPECT_FALSE(q->closeButton()->isHidden());
  EXPECT_TRUE(q->backButton()->isHidden());
  input.tapView(q->closeButton());
  // Checked before the clock moves, while the dismissal is still running. The on-demand screen
  // rebuilds its player on this call, so it has to wait for the end.
  EXPECT_TRUE(delegate->closed.empty()) << "not before the dismissal has finished";
  advance(1);
  ASSERT_EQ(delegate->closed.size(), 1u);
  EXPECT_EQ(delegate->closed[0], q.get());
  EXPECT_EQ(window->rootViewController()->presentedViewController(), nullptr);
}

// Pushed, the screen shows one way back and its own title: on a phone the navigation bar's back arrow under the
// screen's title in capitals, on a tablet (whose tabs show no bar) its own back button.
TEST_F(QualityViewControllerTest, PushedShowsOneBackWhichPops) {
  for (bool tablet : {false, true}) {
    SCOPED_TRACE(tablet ? "tablet" : "phone");
    use(0, tablet);
    auto root = std::make_shared<ui::ViewController>();
    auto nav = ui::NavigationController::initWithRootViewController(root);
    // The bar starts hidden in both rounds, so on a phone it is the pushed screen that has to
    // bring it up, and on a tablet it has to leave it hidden.
    nav->setNavigationBarHidden(true);
    window = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    auto q = make(true);
    q->setHeaderTitle(std::string("Video & Image Quality"));
    nav->pushViewControllerAnimated(q, false);
    window->layoutIfNeeded();
    EXPECT_FALSE(q->isModal());
    EXPECT_TRUE(q->closeButton()->isHidden());
    auto bar = nav->navigationBar();
    EXPECT_EQ(nav->isNavigationBarHidden(), tablet);
    EXPECT_EQ(q->backButton()->isHidden(), !tablet) << "one back control";
    // Holds whichever control is the visible way back, so that the tap and the pop check below
    // serve both devices.
    std::shared_ptr<ui::View> back = q->backButton();
    if (!tablet) {
      auto title = std::dynamic_pointer_cast<ui::Label>(bar->titleView());
      ASSERT_TRUE(title);
      EXPECT_EQ(title->text(), "VIDEO & IMAGE QUALITY");
      EXPECT_FALSE(bar->backButton()->isHidden());
      back = bar->backButton();
    }
    // Nothing is left empty where the hidden back button would have been.
    EXPECT_EQ(q->scrollView()->frame().y(), tablet ? 56 : 0);
    input.tapView(back);
    advance(1);
    EXPECT_EQ(nav->topViewController(), root);
  }
}

// Every brand's section titles show: their colour differs from what lies behind them (their own band, else
// their white panel), on phones and tablets alike.
TEST_F(QualityViewControllerTest, SectionTitlesStandOutFromWhatIsBehindThem) {
  for (long brand : {0L, 1L, 2L}) {
    for (bool tablet : {false, true}) {
      SCOPED_TRACE(std::to_string(brand) + (tablet ? " tablet" : " phone"));
      use(brand, tablet);
      auto quality = make(true);
      presentOverRoot(quality);
      for (const auto& title : {quality->imageQualityTitle(), quality->videoQualityTitle()}) {
        ASSERT_TRUE(title && title->superview());
        // A title with no background of its own is seen against its panel, so the panel's colour
        // is the one to compare with.
        auto behind = title->backgroundColor() ? title->backgroundColor() : title->superview()->backgroundColor();
        ASSERT_TRUE(behind);
        EXPECT_NE(title->textColor(), *behind) << title->text();
        EXPECT_LE(title->frame().maxX(), title->superview()->bounds().width()) << "inside its panel";
      }
    }
  }
}

// Asked of controllers whose views were never loaded, so the answer has to come from the device
// alone.
TEST_F(QualityViewControllerTest, TabletsKeepLandscapeAndPhonesPortrait) {
  EXPECT_EQ(make(true)->supportedInterfaceOrientations(), ui::InterfaceOrientationMaskPortrait);
  use(0, true);
  EXPECT_EQ(make(true)->supportedInterfaceOrientations(),
            ui::InterfaceOrientationMaskLandscapeLeft | ui::InterfaceOrientationMaskLandscapeRight);
}

}  // namespace
