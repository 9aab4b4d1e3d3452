// The radio's panel, its flyout over the tab item and its row in the more list.

#include "config/ServiceCallManager.h"
#include "platform/clients/RMQConfiguration.h"
#include "platform/media/RemoteCommandCenter.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/EventInjector.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "radio/RadioFlyoutView.h"
#include "radio/RadioViewCell.h"
#include "shell/TabBarFixture.h"
#include "shell/CustomTabBar.h"
#include "shell/CustomTabBarItem.h"
#include "shell/TabBarController.h"
#include "shell/TabBarMoreView.h"
#include "shell/UniversalAlert.h"

#include <gtest/gtest.h>

namespace {

// All three values are given as text, and the length is the same for every song made here, so two
// songs differ only in title and artist.
std::shared_ptr<RadioMusic> song(const std::string& title, const std::string& artist) {
  return RadioMusic::initWithMusicInfo({{"title", title}, {"artist", artist}, {"songLength", "60000"}});
}

// Counts the panel's update notices, so that a test can tell a player event that changed the panel
// from one it passed over.
class Updates : public RadioViewDelegate {
 public:
  void radioViewDidUpdated(RadioView&) override { ++count; }
  int count = 0;
};

// Starts each test as brand 0 on a phone, with a key window of the screen's size. A test that
// needs another brand or a tablet calls use again.
class RadioViewsTest : public TabBarFixture {
 protected:
  void SetUp() override {
    TabBarFixture::SetUp();
    use(0, false);
    window_ = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
    window_->makeKeyAndVisible();
  }
  std::shared_ptr<ui::Window> window_;
};

// Hands the player's notices straight to the panel, so each state is reached at once and no stream
// has to be opened.
TEST_F(RadioViewsTest, ThePanelShowsLoadingASongWithANewTitleOrTheError) {
  auto panel = std::make_shared<RadioView>();
  auto updates = std::make_shared<Updates>();
  panel->setDelegate(updates);
  window_->addSubview(panel);
  auto& radio = *RadioPlayer::sharedInstance();
  panel->hideInformation();
  for (auto v : {std::static_pointer_cast<ui::View>(panel->artistLabel()), std::static_pointer_cast<ui::View>(panel->titleLabel()),
                 std::static_pointer_cast<ui::View>(panel->errorLabel()), std::static_pointer_cast<ui::View>(panel->loadingImageView())})
    EXPECT_TRUE(v->isHidden());
  EXPECT_TRUE(panel->iconImageView()->image()) << "LogoRadio";
  EXPECT_EQ(panel->loadingImageView()->animationImages().size(), 3u) << "radioLoading_1 .. 3";

  panel->radioPlayerDidStartLoading(radio);
  EXPECT_FALSE(panel->loadingImageView()->isHidden());
  EXPECT_TRUE(panel->titleLabel()->isHidden());

  panel->radioPlayerDidStartPlayingMusic(radio, song("Puddle Jump", "Captain Crayon"));
  EXPECT_EQ(panel->titleLabel()->text(), "Puddle Jump");
  EXPECT_EQ(panel->artistLabel()->text(), "Captain Crayon");
  EXPECT_FALSE(panel->titleLabel()->isHidden());
  EXPECT_TRUE(panel->loadingImageView()->isHidden());
  // The title repeats while the artist differs, which shows that the title alone decides whether a
  // song is new: the label keeps the first artist.
  panel->radioPlayerDidStartPlayingMusic(radio, song("Puddle Jump", "Somebody Else"));
  EXPECT_EQ(panel->artistLabel()->text(), "Captain Crayon") << "the same title is the same song";
  // Hiding, loading and the two song notices together made one update. The error below brings the
  // second.
  EXPECT_EQ(updates->count, 1);

  panel->radioPlayerError(radio);
  EXPECT_FALSE(panel->errorLabel()->isHidden());
  EXPECT_EQ(panel->errorLabel()->text(), "Radio Zelvor is Currently Unavailable");
  EXPECT_TRUE(panel->titleLabel()->isHidden());
  EXPECT_EQ(updates->count, 2);

  // Play and pause of the system's controls reach the radio only while it plays.
  panel->radioPlayerDidStart(radio);
  // Registration is seen from outside by counting the targets of the shared command center: one on
  // play, none on the combined toggle, and none on play again after the stop.
  EXPECT_TRUE(panel->isRegisteredForNowPlaying());
  EXPECT_EQ(media::RemoteCommandCenter::sharedCommandCenter()->playCommand().targetCount(), 1u);
  EXPECT_EQ(media::RemoteCommandCenter::sharedCommandCenter()->togglePlayPauseCommand().targetCount(), 0u);
  panel->radioPlayerDidStop(radio);
  EXPECT_EQ(media::RemoteCommandCenter::sharedCommandCenter()->playCommand().targetCount(), 0u);
}

// The clock runs from the first presentation: 0.6, then 5.0 when the song comes, 10.0 while the
// flyout is still shown, and 11.1 when it has gone.
TEST_F(RadioViewsTest, TheFlyoutRisesForTenSecondsAndANewSongShowsItAgainOnlyOnceHidden) {
  auto holder = std::make_shared<ui::View>();
  window_->addSubview(holder);
  holder->setFrame(window_->bounds());
  auto flyout = RadioFlyoutView::init();
  EXPECT_EQ(flyout->alpha(), 0);
  // The item's middle lies 25 points above the window's bottom, so the flyout's bottom edge is
  // expected 50 points above it.
  const ui::Point item{100, window_->bounds().size.height - 25};
  flyout->presentFromPointInView(item, holder);
  // Both the point and the view differ from the first call, so the checks of superview and frame
  // would notice if this call had any effect.
  flyout->presentFromPointInView({5, 5}, window_);
  EXPECT_EQ(flyout->superview(), holder) << "a second presentation does nothing";
  EXPECT_TRUE(flyout->hasAppeared());
  advance(0.6);
  holder->layoutIfNeeded();
  EXPECT_EQ(flyout->presentationAlpha(), 1);
  EXPECT_NEAR(flyout->presentationFrame().maxY(), item.y - 25, 1e-6) << "its bottom 25 points above the item";
  EXPECT_NEAR(flyout->presentationFrame().midX(), item.x, 1e-6);
  EXPECT_EQ(flyout->frame().size.height, 97);

  // A song five seconds in does not prolong the ten seconds.
  advance(4.4);
  // Had the song started the ten seconds anew, the flyout would stay until 15 seconds and the
  // check at 11.1 would find it still opaque.
  flyout->radioView()->radioPlayerDidStartPlayingMusic(*RadioPlayer::sharedInstance(), song("Sailing to the Moon", "Lulu"));
  advance(5.0);
  EXPECT_EQ(flyout->presentationAlpha(), 1);
  advance(1.1);
  EXPECT_EQ(flyout->presentationAlpha(), 0);
  EXPECT_FALSE(flyout->hasAppeared());
  EXPECT_EQ(flyout->superview(), holder) << "it stays, transparent, until the tab bar removes it";
  // The title has to differ from the one before, since the panel passes over a repeated title. The
  // flyout is still in its holder, so it comes back without another presentation.
  flyout->radioView()->radioPlayerDidStartPlayingMusic(*RadioPlayer::sharedInstance(), song("Puddle Jump", "Captain"));
  EXPECT_TRUE(flyout->hasAppeared());
  advance(0.6);
  EXPECT_EQ(flyout->presentationAlpha(), 1);
}

// The song in the row and in the flyout is readable on every brand: the row's icon is never under it, its two
// lines never touch, and the flyout is wide enough for the longer of them.
TEST_F(RadioViewsTest, TheSongIsNeverDrawnOverTheIconAndItsLinesNeitherTouchNorAreCut) {
  // Six rounds in all: for each of the three brands the phone checks the row of the more list and
  // the tablet checks the flyout.
  for (long brand : {0L, 1L, 2L}) {
    for (bool tablet : {false, true}) {
      SCOPED_TRACE("brand " + std::to_string(brand) + (tablet ? " tablet" : " phone"));
      use(brand, tablet);
      auto radio = RadioPlayer::sharedInstance();
      // In both songs the artist has more letters than the title, so the two lines put different
      // demands on the width.
      auto music = tablet ? song("Morning on the Hill", "Lulu and the Lanterns") : song("Puddle Jump", "The Paper Kites Band");
      if (!tablet) {
        auto cell = RadioViewCell::initWithStyleReuseIdentifier(ui::TableViewCellStyle::Default,
                                                                RadioViewCell::kReuseIdentifier);
        cell->setMenuModel(MenuModel::initWithTitleWithMetaData(
            "Radio", {{"title", "Radio"}, {"status", "on"}, {"link", {{"type", "radio"}, {"value", "radio"}}}}));
        window_->addSubview(cell);
        cell->setFrame({{0, 0}, {375, 58}});
        // Laying out once before the song matters: the later pass then has to move views that
        // already have their places, as happens in a list already on screen.
        cell->layoutIfNeeded();  // the row as the list shows it before the tap
        cell->togglePlay();
        // The song goes to the panel directly, so the round does not wait for the player to load
        // anything.
        cell->radioView()->radioPlayerDidStartPlayingMusic(*radio, music);
        cell->layoutIfNeeded();
        // The labels lie inside the panel and the icon lies outside it, so their frames cannot be
        // compared as they are. All three are brought into the cell's coordinates first.
        auto in = [&](const std::shared_ptr<ui::View>& v) { return v->convertRectToView(v->bounds(), cell.get()); };
        const ui::Rect icon = in(cell->imageView()), artist = in(cell->radioView()->artistLabel()),
                       title = in(cell->radioView()->titleLabel());
        // The smaller left edge of the two labels is taken, so the icon has to end before
        // whichever line starts first.
        EXPECT_LE(icon.maxX(), std::min(artist.minX(), title.minX())) << "the song begins after the icon";
        // The tiny allowance lets the two lines share an edge and absorbs rounding in the layout,
        // but no visible overlap.
        EXPECT_LT(artist.maxY(), title.minY() + 1e-6) << "the artist's line ends above the title's";
        auto font = cell->radioView()->artistLabel()->font();
        ASSERT_TRUE(font);
        EXPECT_GE(artist.size.height + 1e-6, font->lineHeight()) << "the artist's line holds its glyphs";
        EXPECT_GE(artist.minY(), 0);
        // Measures one line of text from the label's top instead of the label's own bottom, so a
        // label taller than its text still passes while its glyphs end within the 58 points of the
        // row.
        EXPECT_LE(title.minY() + cell->radioView()->titleLabel()->font()->lineHeight(), 58 + 1e-6);
        // The second toggle ends the play that the first began, so the next round does not meet a
        // row or listeners left from this one.
        cell->togglePlay();
        cell->removeFromSuperview();
      } else {
        auto flyout = RadioFlyoutView::init();
        flyout->presentFromPointInView({400, window_->bounds().size.height - 25}, window_);
        flyout->radioView()->radioPlayerDidStartPlayingMusic(*radio, music);
        advance(0.6);
        window_->layoutIfNeeded();
        // With practically no limit on the size, sizeThatFits gives the width of the text on one
        // line. The half point allows for rounding: a text of 120.4 points passes in a label of
        // 120.
        for (const auto& label : {flyout->radioView()->artistLabel(), flyout->radioView()->titleLabel()})
          EXPECT_GE(label->frame().size.width + 0.5, label->sizeThatFits({1e6, 1e6}).width)
              << label->text() << " is cut or wrapped";
        EXPECT_LT(flyout->radioView()->artistLabel()->frame().maxY(), flyout->radioView()->titleLabel()->frame().minY() + 1e-6);
        flyout->removeFromSuperview();
      }
    }
  }
  // The player is shared by the whole process, so a listener left here would upset the exact
  // listener counts that other tests expect.
  RadioPlayer::sharedInstance()->removeAllDelegate();
}

// Stands for a listener that has nothing to do with the row, to show that the row's stop removes
// it as well.
class OtherListener : public RadioPlayerDelegate {
 public:
  void radioPlayerError(RadioPlayer&) override {}
};

// Follows the row through two plays: the first is ended by a second tap, the other by the player's
// offline notice.
TEST_F(RadioViewsTest, TheRowTurnsToStopAndBackAndItsSecondTapLetsGoOfEveryListener) {
  auto cell = RadioViewCell::initWithStyleReuseIdentifier(ui::TableViewCellStyle::Default, RadioViewCell::kReuseIdentifier);
  window_->addSubview(cell);
  cell->setFrame({{0, 0}, {320, 58}});
  auto radio = RadioPlayer::sharedInstance();
  auto other = std::make_shared<OtherListener>();
  radio->addDelegate(other);

  cell->setImageBasedOnRadioState();
  EXPECT_FALSE(cell->isRadioPlaying());
  auto stopped = cell->imageView()->image();
  ASSERT_TRUE(stopped);
  // The "@" closes the name. Without it the stop icon, whose name begins the same way, would match
  // too.
  EXPECT_NE(stopped->sourcePath().find("more-icon-radio@"), std::string::npos);
  // Compares the files the images came from and not the objects, as two loads of one file need not
  // give the same object. A missing image never counts as equal.
  auto sameImage = [](const std::shared_ptr<ui::Image>& a, const std::shared_ptr<ui::Image>& b) {
    return a && b && a->sourcePath() == b->sourcePath();
  };
  cell->togglePlay();
  EXPECT_TRUE(cell->isRadioPlaying());
  EXPECT_FALSE(cell->isUserInteractionEnabled()) << "no second tap until the radio answers";
  EXPECT_FALSE(sameImage(cell->imageView()->image(), stopped)) << "more-icon-radio-stop";
  EXPECT_FALSE(cell->radioView()->loadingImageView()->isHidden());
  // One listener was added above, so the tap brought two more.
  EXPECT_EQ(radio->delegateCount(), 3u);
  // Plays the part of the player's answer. The row was locked by the tap, and the start of the
  // music unlocks it.
  cell->radioPlayerDidStartPlayingMusic(*radio, song("Puddle Jump", "Captain"));
  EXPECT_TRUE(cell->isUserInteractionEnabled());

  cell->togglePlay();
  EXPECT_FALSE(cell->isRadioPlaying());
  EXPECT_TRUE(sameImage(cell->imageView()->image(), stopped));
  // The count falls from three to none, so the unrelated listener is gone too and would have to be
  // added again to hear anything more.
  EXPECT_EQ(radio->delegateCount(), 0u);

  // A stop, offline or error notice gives the row its stopped look back.
  cell->togglePlay();
  // Arrives without a second tap, while the row is still locked, so the row has to unlock itself,
  // drop its playing state and end the loading picture.
  cell->radioPlayerOffline(*radio);
  EXPECT_FALSE(cell->isRadioPlaying());
  EXPECT_TRUE(cell->isUserInteractionEnabled());
  EXPECT_TRUE(cell->radioView()->loadingImageView()->isHidden());
  radio->removeAllDelegate();
}

TEST_F(RadioViewsTest, TheMoreListOpenedOverTheLiveScreenRefusesToStartTheRadio) {
  // The radio comes first in the menu, which puts its row at section 0, row 0, where it is looked
  // up below.
  menu({"radio", "settings"});
  auto list = TabBarMoreView::init();
  window_->addSubview(list);
  list->setFrame(window_->bounds());
  list->setMenuModels(ServiceCallManager::instance()->menuModels());
  window_->layoutIfNeeded();
  list->openFromLiveCompletion(true, nullptr);
  advance(0.35);
  window_->layoutIfNeeded();
  auto row = std::dynamic_pointer_cast<RadioViewCell>(
      list->tableView()->cellForRowAtIndexPath(ui::IndexPath::indexPathForRowInSection(0, 0)));
  ASSERT_TRUE(row) << "the radio's row is a radio cell";
  // Taps through the window as a finger would, so the list's own handling of the tap is tested.
  // Calling togglePlay on the row would go past the refusal.
  ui::EventInjector(window_).tapView(row);
  ASSERT_TRUE(UniversalAlert::isAlertVisible());
  EXPECT_EQ(UniversalAlert::visibleAlert()->title(), "The radio cannot start right now.");
  // A refusal must leave both sides untouched: the player does not load, and the row does not show
  // a play that never began.
  EXPECT_FALSE(RadioPlayer::sharedInstance()->isLoading());
  EXPECT_FALSE(row->isRadioPlaying());
}

// Needs no window of its own, since its test works on the tab bar and controller that the base
// fixture shows.
class RadioTabItemTest : public TabBarFixture {};

TEST_F(RadioTabItemTest, TheItemOpensTheFlyoutStartsTheRadioAndTheStopTakesBothAway) {
  use(0, true);
  menu({"featured", "allshows", "live", "games", "radio", "settings"});
  show();
  auto radio = RadioPlayer::sharedInstance();
  const unsigned long index = indexOf(MenuItemTypeRadio);
  // Ends the test here if the menu has no radio item, because the index is used for the lookup and
  // the tap that follow.
  ASSERT_NE(index, TabBarDataSource::kNotFound);
  auto item = bar()->itemAtIndex(index);

  // A playlist address that answers nothing soon: the start stays loading while the test looks.
  ServiceCallManager::instance()->setConfig(clients::RMQConfiguration::fromDocument(
      {{"features", {{"radio", {{"params", {{"audio", "http://192.0.2.1/radio/playlist"}}}}}}}}));
  advance(0.5);  // past the item lock of the first selection
  tapItem(index);
  auto flyout = controller_->radioFlyoutView();
  ASSERT_TRUE(flyout);
  EXPECT_EQ(flyout->superview(), controller_->view());
  EXPECT_TRUE(radio->isLoading());
  EXPECT_FALSE(item->view()->isUserInteractionEnabled()) << "no second tap until the radio answers";
  // Compared with none after the stop, this shows that the listeners belong to one play and do not
  // pile up from tap to tap.
  EXPECT_EQ(radio->delegateCount(), 2u);

  // A stop (here while the playlist is on its way) tears the flyout down and lets go of every listener.
  radio->stopRadio();
  EXPECT_FALSE(controller_->radioFlyoutView());
  // The local pointer keeps the flyout alive after the controller has let go of it, so its removal
  // from the view can still be checked.
  EXPECT_EQ(flyout->superview(), nullptr);
  EXPECT_TRUE(item->view()->isUserInteractionEnabled());
  EXPECT_EQ(radio->delegateCount(), 0u);
}

}  // namespace
