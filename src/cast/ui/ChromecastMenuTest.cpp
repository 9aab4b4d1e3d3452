// The cast menu: its rows per connection state, the heights and the header and footer texts, the title icon,
// the now-casting row's button, the stop turning the table to the idle row, and the controller following the
// cast notifications.
#include "cast/core/ChromecastDevice.h"
#include "cast/core/ChromecastMedia.h"
#include "cast/ui/ChromecastMenuDataSource.h"
#include "cast/ui/ChromecastMenuViewController.h"

#include "platform/ui/Label.h"
#include "shell/BrandDeviceTest.h"

namespace {

// The live flag also selects the texts, so a row's title shows which kind of media it was given.
std::shared_ptr<ChromecastMedia> media(bool live) {
  auto m = std::make_shared<ChromecastMedia>();
  m->title = live ? "Live TV" : "Sprig and Sprout";
  m->subTitle = live ? "You are watching live tv" : "The Big Leaf";
  m->liveStream = live;
  return m;
}

// Numbered from 0: devices(2) gives "Room 0" with "Model 0" and "Room 1" with "Model 1". With 0
// the list is empty.
std::vector<std::shared_ptr<ChromecastDevice>> devices(int n) {
  std::vector<std::shared_ptr<ChromecastDevice>> out;
  for (int i = 0; i < n; ++i)
    out.push_back(ChromecastDevice::initWithDeviceNameDeviceType("Room " + std::to_string(i), "Model " + std::to_string(i)));
  return out;
}

// Writes every delegate call as a string into one list, so a single comparison checks which calls
// came and in what order. Requested player states are kept a second time as values.
struct MenuRecorder : ChromecastMenuDelegate {
  std::vector<std::string> calls;
  std::vector<ChromecastPlayerState> states;
  void chromecastMenuDidSelectDevice(ChromecastMenu&, const std::shared_ptr<ChromecastDevice>& d) override {
    calls.push_back("select " + d->deviceName());
  }
  void chromecastMenuDidDisconnect(ChromecastMenu&) override { calls.push_back("disconnect"); }
  void chromecastMenuDidChangePlayerState(ChromecastMenu& menu, ChromecastPlayerState s) override {
    states.push_back(s);
    // Notes the menu's connection state at the moment of the call, which shows whether the table
    // changed before or after the delegate was told.
    calls.push_back("state, table in " + std::to_string(menu.currentConnectionState()));
  }
  void chromecastMenuDidOpenExpandedControlsToMedia(ChromecastMenu&, const std::shared_ptr<ChromecastMedia>&) override {
    calls.push_back("expanded");
  }
};

// Counts the rows the table asks for, to see when it reloads.
struct CountingDataSource : ChromecastMenuDataSource {
  // Grows with each cell request and is never reset, so tests compare it before and after a step.
  int cells = 0;
  std::shared_ptr<ChromecastCell> cellForItemInChromecastMenuAtRowForState(ChromecastMenu& menu, long row,
                                                                           ChromecastConnectionState state) override {
    // Only counts, then defers to the standard data source, so the cells are the real ones.
    ++cells;
    return ChromecastMenuDataSource::cellForItemInChromecastMenuAtRowForState(menu, row, state);
  }
};

// The resource name a named image came from ("" for none).
std::string imageName(const std::shared_ptr<ui::Image>& image) {
  if (!image) return "";
  auto path = image->sourcePath();
  // Drops the directories. Without a slash, find_last_of returns npos, and npos + 1 wraps to 0,
  // which keeps the whole name.
  path = path.substr(path.find_last_of('/') + 1);
  return path.substr(0, path.find_first_of("@."));
}

// Reads headers (labels) and footers (buttons) alike. A missing view gives "", while a view of
// another type gives "?", so the two cannot be confused in a comparison.
std::string text(const std::shared_ptr<ui::View>& v) {
  if (auto label = std::dynamic_pointer_cast<ui::Label>(v)) return label->text();
  if (auto button = std::dynamic_pointer_cast<ui::Button>(v)) return button->currentTitle().value_or("");
  return v ? "?" : "";
}

class ChromecastMenuTest : public BrandDeviceTest {
 protected:
  // Picks the device kind before building the menu, since the header height depends on it. The
  // fixture keeps the data source and recorder because the menu holds both weakly; calling this
  // again replaces them, and an earlier menu is then left without either.
  std::shared_ptr<ChromecastMenu> menu(bool tablet) {
    use(0, tablet);
    dataSource_ = std::make_shared<CountingDataSource>();
    auto m = ChromecastMenu::initWithMenuDataSource(dataSource_);
    m->setFrame(ui::Rect(0, 0, 320, 400));
    recorder_ = std::make_shared<MenuRecorder>();
    m->setDelegate(recorder_);
    return m;
  }
  // Calls the menu's table callback directly, so the row is built and filled from the current
  // state without waiting for a layout pass.
  std::shared_ptr<ui::TableViewCell> cell(ChromecastMenu& m, long row) {
    auto& table = *m.chromecastList();
    return m.tableViewCellForRowAtIndexPath(table, ui::IndexPath::indexPathForRowInSection(row, 0));
  }
  std::shared_ptr<CountingDataSource> dataSource_;
  std::shared_ptr<MenuRecorder> recorder_;
};

// Checks that the separate answers for one state fit together: row count, cell class, heights and
// texts.
TEST_F(ChromecastMenuTest, RowsHeightsHeaderAndFooterFollowTheState) {
  // An empty footer text also stands for a footer height of 0, and a null rowClass for a case
  // without rows. tabletHeight includes the header's 44.
  struct Case {
    ChromecastConnectionState state;
    int receivers;
    std::optional<std::string> device;
    long rows;
    const char* rowClass;
    double rowHeight;
    std::string header, footer;
    double tabletHeight;
  };
  // The first number is the connection state: 3 disconnected, 1 connecting, 0 connected, 2
  // casting. State 4 has no row kind of its own, so it gets a single receiver row, yet still the
  // footer. The totals are row + header + footer: 54 + 44 + 44 = 142 and 104 + 44 + 44 = 192.
  const Case cases[] = {
      {3, 2, std::nullopt, 2, "ChromecastDeviceCell", 54, "Connect to Device", "", 54 * 2 + 44},
      {3, 0, std::nullopt, 0, nullptr, 54, "Connect to Device", "", 44},
      {1, 1, std::nullopt, 1, "ChromecastDeviceCell", 54, "Connect to Device", "", 54 + 44},  // connecting: the list stays
      {0, 1, "Kitchen", 1, "ChromecastIdleCell", 54, "Kitchen", "Disconnect", 142},
      {0, 1, std::nullopt, 1, "ChromecastIdleCell", 54, "Connected", "Disconnect", 142},
      {2, 1, "Kitchen", 1, "ChromecastCastingCell", 104, "Casting to Kitchen", "Disconnect", 192},
      {2, 1, std::nullopt, 1, "ChromecastCastingCell", 104, "Casting to Chromecast", "Disconnect", 192},
      {4, 1, std::nullopt, 1, "ChromecastDeviceCell", 54, "Connected", "Disconnect", 54 + 44 + 44},
  };
  for (bool tablet : {false, true}) {
    for (const auto& c : cases) {
      // A new menu for each case, so no state or device carries over from the one before.
      auto m = menu(tablet);
      m->updateDeviceList(devices(c.receivers));
      m->setCurrentConnectionState(c.state);
      // Setting the device last is enough here, because the header is requested afterwards and
      // reads the name then.
      if (c.device) m->setCurrentDevice(ChromecastDevice::initWithDeviceNameDeviceType(*c.device, "TV"));
      const std::string what = std::to_string(c.state) + (tablet ? " tablet" : " phone");
      EXPECT_EQ(m->numberOfRows(), c.rows) << what;
      // With no receivers there is no row 0 to ask for.
      if (c.rowClass) {
        EXPECT_EQ(cell(*m, 0)->className(), c.rowClass) << what;
      }
      if (c.rows) {
        EXPECT_DOUBLE_EQ(m->heightForRow(0), c.rowHeight) << what;
      }
      auto& table = *m->chromecastList();
      EXPECT_EQ(text(m->tableViewViewForHeaderInSection(table, 0)), c.header) << what;
      EXPECT_EQ(text(m->tableViewViewForFooterInSection(table, 0)), c.footer) << what;
      EXPECT_DOUBLE_EQ(m->footerHeight(), c.footer.empty() ? 0 : 44) << what;
      // On a phone the header is the navigation bar's title instead of a table header.
      EXPECT_DOUBLE_EQ(m->headerHeight(), tablet ? 44 : 0) << what;
      // A phone loses exactly the header's 44: two receivers come to 152 on a tablet and 108 on a
      // phone.
      EXPECT_DOUBLE_EQ(m->contentHeight(), tablet ? c.tabletHeight : c.tabletHeight - 44) << what;
    }
  }
}

// One menu is taken through three states, with a row tapped in each, and then the footer. The
// recorder's list must hold three entries for the four taps.
TEST_F(ChromecastMenuTest, ReceiverRowsShowNameAndModelAndChoosingOneReportsIt) {
  auto m = menu(false);
  m->updateDeviceList(devices(2));
  // Row 1, not 0, so that a mix-up of row and list index would show.
  auto row = cell(*m, 1);
  EXPECT_EQ(row->textLabel()->text(), "Room 1");
  EXPECT_EQ(row->detailTextLabel()->text(), "Model 1");
  m->tableViewDidSelectRowAtIndexPath(*m->chromecastList(), ui::IndexPath::indexPathForRowInSection(1, 0));
  m->setCurrentConnectionState(ChromecastConnectionStateConnected);
  // Tapped while connected; this is the tap that must leave no entry.
  m->tableViewDidSelectRowAtIndexPath(*m->chromecastList(), ui::IndexPath::indexPathForRowInSection(0, 0));
  m->setCurrentConnectionState(ChromecastConnectionStateCasting);
  // No media has been set, so the delegate is handed null here; the recorder does not look at it.
  m->tableViewDidSelectRowAtIndexPath(*m->chromecastList(), ui::IndexPath::indexPathForRowInSection(0, 0));
  auto footer = std::dynamic_pointer_cast<ui::Button>(m->tableViewViewForFooterInSection(*m->chromecastList(), 0));
  ASSERT_TRUE(footer);
  // Fires the action the menu attached to the footer, which ends in didTapDisconnect.
  footer->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_EQ(recorder_->calls, (std::vector<std::string>{"select Room 1", "expanded", "disconnect"}))
      << "the idle row does nothing";
}

TEST_F(ChromecastMenuTest, TheIdleRowShowsTheLocalisedText) {
  auto m = menu(false);
  m->setCurrentConnectionState(ChromecastConnectionStateConnected);
  auto text = cell(*m, 0)->textLabel()->text();
  // Not sufficient alone: a lookup that hands back its own key would pass it, hence the second
  // check.
  EXPECT_FALSE(text.empty());
  EXPECT_NE(text, "Chromecast_Device_list_empty_state_en") << "the key is in the strings";
}

// Follows one press of the row's button through each combination: the icon before, the state asked
// for and the icon after.
TEST_F(ChromecastMenuTest, TheNowCastingButtonShowsAndAsksPerStateAndMedia) {
  // A null image means that the button shows no icon in that state.
  struct Case {
    bool live;
    ChromecastPlayerState state;
    const char* image;  // shown for the state
    ChromecastPlayerState asked;
    const char* after;  // shown once pressed: the asked state's, or unchanged
  };
  // State 3 appears twice because live media changes the answer: ordinary media offers pause and
  // asks for 5, live media offers stop and asks for 1. A stopped row (1) asks for 7 and keeps its
  // play icon. States 4 and 0 show no icon, and the press reports 0.
  for (auto c : {Case{false, 3, "ChromecastMenuPause", 5, "ChromecastMenuPlay"},
                 Case{false, 6, "ChromecastMenuPause", 5, "ChromecastMenuPlay"},
                 Case{true, 3, "ChromecastMenuStop", 1, "ChromecastMenuPlay"},
                 Case{false, 5, "ChromecastMenuPlay", 6, "ChromecastMenuPause"},
                 Case{false, 1, "ChromecastMenuPlay", 7, "ChromecastMenuPlay"}, Case{false, 4, nullptr, 0, nullptr},
                 Case{false, 0, nullptr, 0, nullptr}}) {
    auto m = menu(false);
    m->setCurrentConnectionState(ChromecastConnectionStateCasting);
    m->setCurrentMedia(media(c.live));
    m->setPlayerState(c.state);
    // The cell is requested only after media and player state are set, since it is filled at the
    // moment of the request.
    auto row = std::dynamic_pointer_cast<ChromecastCastingCell>(cell(*m, 0));
    ASSERT_TRUE(row);
    row->layoutIfNeeded();
    EXPECT_EQ(row->titleLabel()->text(), c.live ? "Live TV" : "Sprig and Sprout");
    auto shown = row->playButton()->imageForState(ui::ControlStateNormal);
    EXPECT_EQ(imageName(shown), c.image ? c.image : "") << c.state;
    row->playButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // Fatal on purpose: the next line reads element 0, which must exist.
    ASSERT_EQ(recorder_->states.size(), 1u) << c.state;
    EXPECT_EQ(recorder_->states[0], c.asked) << c.state;
    // Looks at the same cell object, held by row, so the check still works after a stop has moved
    // the menu on to the idle row.
    EXPECT_EQ(imageName(row->playButton()->imageForState(ui::ControlStateNormal)), c.after ? c.after : "") << c.state;
  }
}

// A press on live media's button asks for a stop, which the menu acts on itself before it reports
// it.
TEST_F(ChromecastMenuTest, StopTurnsTheTableToTheIdleRowBeforeTheManagerHearsOfIt) {
  auto m = menu(false);
  m->setCurrentConnectionState(ChromecastConnectionStateCasting);
  m->setCurrentMedia(media(true));
  m->setPlayerState(ChromecastPlayerStatePlaying);
  auto row = std::dynamic_pointer_cast<ChromecastCastingCell>(cell(*m, 0));
  row->playButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  // The trailing 0 is the connected state, read from inside the delegate call; a 2 would mean the
  // table was still casting.
  EXPECT_EQ(recorder_->calls, (std::vector<std::string>{"state, table in 0"}));
  // A newly requested cell, as the old one in row keeps its class.
  EXPECT_EQ(cell(*m, 0)->className(), "ChromecastIdleCell");
}

// Counts cell requests around a player state change, first in the disconnected state and then
// while casting.
TEST_F(ChromecastMenuTest, APlayerStateReloadsOnlyWhileCasting) {
  auto m = menu(false);
  m->updateDeviceList(devices(1));
  // Works off the pending reload, so that its requests do not fall into the count taken next.
  m->chromecastList()->layoutIfNeeded();
  const int before = dataSource_->cells;
  // Differs from the initial idle state, so the menu gets past its check for an unchanged value
  // and the connection state decides.
  m->setPlayerState(ChromecastPlayerStatePlaying);
  m->chromecastList()->layoutIfNeeded();
  EXPECT_EQ(dataSource_->cells, before) << "the receiver list does not change with the player";
  m->setCurrentConnectionState(ChromecastConnectionStateCasting);
  m->chromecastList()->layoutIfNeeded();
  const int casting = dataSource_->cells;
  // Again a new value; repeating the playing state would be dropped before any reload.
  m->setPlayerState(ChromecastPlayerStatePaused);
  m->chromecastList()->layoutIfNeeded();
  // Compares with greater-than, because how often the table asks for a cell during a reload is its
  // own affair.
  EXPECT_GT(dataSource_->cells, casting);
}

// Takes the controller through its life: set up, on screen, fed by notifications, off screen. It
// uses a tablet, so the popover and the table header both apply.
TEST_F(ChromecastMenuTest, TheControllerFollowsTheCastNotificationsWhileOnScreen) {
  use(0, true);
  auto ds = std::make_shared<ChromecastMenuDataSource>();
  // The 44 by 44 view gives the expected popover anchor: half its width, 22, and its full height,
  // 44.
  auto source = std::make_shared<ui::View>(ui::Rect(0, 0, 44, 44));
  auto vc = ChromecastMenuViewController::initWithSourceViewDataSourceState(source, ds, ChromecastConnectionStateDisconnected);
  // Handed over before the view is loaded; the size checked after loading shows that the list was
  // kept.
  vc->setDeviceList(devices(1));
  EXPECT_EQ(vc->modalPresentationStyle(), ui::ModalPresentationStyle::Popover);
  EXPECT_EQ(vc->popoverPresentationController().sourceRect, ui::Rect(22, 44, 0, 0)) << "the bottom centre";
  EXPECT_EQ(imageName(vc->currentChromecastImage()), "ChromecastButtonOff_Settings");
  vc->loadViewIfNeeded();
  // One receiver row of 54 plus the header's 44; while disconnected there is no footer.
  EXPECT_EQ(vc->preferredContentSize(), (ui::Size{320, 54 + 44}));

  std::vector<bool> visibility;
  // The handler captures a local vector by reference, so the token must be removed before the test
  // ends.
  auto token = platform::NotificationCenter::defaultCenter()->addObserverForName(
      kChromecastMenuDidChangeVisibility, nullptr, [&](const platform::Notification& n) {
        visibility.push_back(platform::find(n.userInfo, "visible")->get<bool>());
      });
  bool dismissed = false;
  vc->setDismissBlock([&] { dismissed = true; });
  // Appearance is driven by hand, as there is no presenter here; the notifications are posted only
  // after this.
  vc->beginAppearanceTransition(true, false);
  vc->endAppearanceTransition();
  postChromecastNotification(kChromecastDidChangeStateNotification, {{{kChromecastState, ChromecastConnectionStateConnected}}});
  EXPECT_EQ(vc->mainView()->currentConnectionState(), ChromecastConnectionStateConnected);
  EXPECT_EQ(imageName(vc->currentChromecastImage()), "ChromecastButtonOn_Settings");
  // Connecting to a receiver adds the footer: 54 + 44 + 44 = 142, up from 98.
  EXPECT_EQ(vc->preferredContentSize().height, 142);
  ChromecastNotificationPayload list;
  list.deviceList = devices(3);
  postChromecastNotification(kChromecastChangeDeviceListNotification, std::move(list));
  // Checks the stored list, not the rows: the menu is connected now and has one row whatever the
  // list's length.
  EXPECT_EQ(vc->mainView()->deviceList().size(), 3u);

  vc->beginAppearanceTransition(false, false);
  vc->endAppearanceTransition();
  EXPECT_TRUE(dismissed);
  // Posted after the view has gone; the menu has to stay in the connected state it had before.
  postChromecastNotification(kChromecastDidChangeStateNotification, {{{kChromecastState, ChromecastConnectionStateCasting}}});
  EXPECT_EQ(vc->mainView()->currentConnectionState(), ChromecastConnectionStateConnected) << "no longer listening";
  // Exactly one report for appearing and one for disappearing, in that order.
  EXPECT_EQ(visibility, (std::vector<bool>{true, false}));
  platform::NotificationCenter::defaultCenter()->removeObserver(token);
}

}  // namespace
