// The settings menu: rows from the service's menu module, what each row opens, the look per brand and device,
// the footer, the navigation bar of the phone and the parse-error report.

#include "settings/SettingsViewController.h"

#include "analytics/TrackingManager.h"
#include "config/AppSettings.h"
#include "config/Notifications.h"
#include "config/ServiceCallManager.h"
#include "platform/clients/RMQConfiguration.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Singletons.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ViewLookup.h"
#include "platform/ui/Window.h"
#include "playback/QualityViewController.h"
#include "settings/HelpViewController.h"
#include "settings/SettingsCell.h"
#include "settings/SettingsModel.h"
#include "settings/SettingsWebViewController.h"
#include "testing/BackendFixture.h"

namespace {

using platform::Value;

// Builds a module reply in the service's shape, with the type nested under "link" where the menu
// reads it. The pair {"Help", "help"} becomes {"title": "Help", "link": {"type": "help"}}. Order
// is kept, so the first pair is row 0 for tap() and cell().
Value menuOf(std::initializer_list<std::pair<const char*, const char*>> rows) {
  Value items = Value::array();
  for (const auto& [title, type] : rows) items.push_back({{"title", title}, {"link", {{"type", type}}}});
  return {{"menu", {{"item", items}}}};
}

// Each test calls make(), then show(), then mostly reply() to put its own rows in place of the
// served ones; tap() and cell() need the screen from make(). A test may call make() again for
// another brand or device, but links, pages and parseErrors keep adding up over the whole test.
class SettingsViewControllerTest : public BackendTest {
 protected:
  void SetUp() override { BackendTest::SetUp(); }
  // After every reset of the singletons (the notification centre is one of them).
  void observe() {
    for (auto t : tokens) platform::NotificationCenter::defaultCenter()->removeObserver(t);
    // Only the tokens of the newest registration are kept, so TearDown removes those and no older
    // ones.
    tokens.clear();
    auto center = platform::NotificationCenter::defaultCenter();
    // The callbacks capture the fixture itself, so they must be removed before it is destroyed;
    // TearDown does that first.
    tokens.push_back(center->addObserverForName(kLinkTrackerEvents, nullptr, [this](const platform::Notification& n) {
      links.push_back(n.userInfo["linkName"].get<std::string>());
    }));
    // The whole "trackable" value is kept, so that a test can look into its "contextData".
    tokens.push_back(center->addObserverForName(kAppTrackerEvents, nullptr, [this](const platform::Notification& n) {
      pages.push_back(n.userInfo["trackable"]);
    }));
    // Counts the application-wide parse error. The tests expect zero, because a bad menu or
    // support document is shown by the screen concerned.
    tokens.push_back(center->addObserverForName(kServiceParsingError, nullptr,
                                                [this](const platform::Notification&) { ++parseErrors; }));
  }
  void TearDown() override {
    for (auto t : tokens) platform::NotificationCenter::defaultCenter()->removeObserver(t);
    // The check for nav covers a test that ended before make(). A page still presented is closed
    // without animation before its controllers are let go.
    if (nav && nav->presentedViewController()) nav->dismissViewControllerAnimatedCompletion(false, nullptr);
    // Gives work still pending time to end while the screen and its window exist.
    advance(2);
    nav.reset();
    screen.reset();
    window.reset();
    // The device profile is set for the whole process, so a tablet test would otherwise hand its
    // tablet to the next test.
    ui::Device::useProfile(ui::DeviceProfile::phone(), ui::InterfaceOrientation::Portrait);
    BackendTest::TearDown();
  }

  // Brand 0 is "zev", 2 "zsp"; the screen as the tab bar makes it, in a navigation controller whose bar starts
  // hidden, not yet on screen.
  void make(long brand = 0, bool tablet = false) {
    // The brand number is a plain index here, so it must be 0, 1 or 2.
    static const char* kBrands[] = {"zev", "zqv", "zsp"};
    // The reset comes first: the configuration and the observers set below live on singletons, and
    // a later reset would drop them.
    platform::Singletons::resetForTesting();
    platform::Bundle::setMainBrand(kBrands[brand]);
    ui::Device::useProfile(tablet ? ui::DeviceProfile::tablet() : ui::DeviceProfile::phone(),
                           ui::InterfaceOrientation::Portrait);
    // The configuration must be in place before the screen is made, since making it already sends
    // the requests for the menu and the support document. Brand 2 gets a served configuration of
    // its own; the others share one.
    ServiceCallManager::instance()->setConfig(
        clients::RMQConfiguration::fromDocument(servedConfiguration(brand == 2 ? "008" : "004")));
    // Observing starts before the screen exists, so that a notification posted while it is being
    // made is counted too.
    observe();
    screen = SettingsViewController::initWithNibName("SettingsViewController");
    // Given in mixed case; the phone's bar is expected to show it in capitals.
    screen->setHeaderTitle(std::string("Settings"));
    nav = ui::NavigationController::initWithRootViewController(screen);
    nav->setNavigationBarHidden(true);
  }
  void show() {
    // The window takes the bounds of the device chosen in make(), so a second make() needs a
    // second show(). Until then, window is still the one of the earlier screen.
    window = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    // Lays out at once, so that rows, footers and bar can be read without advancing the time.
    window->layoutIfNeeded();
  }
  // A module reply handed to the screen as the settings model hands its replies on.
  void reply(const Value& module) {
    // The reply enters at the model and not at the screen, so the model's own handling runs as
    // well. No HTTP response goes with it.
    screen->utilsModel()->parseDataResponseRequestId(net::ResponseObject::json(module), std::nullopt,
                                                     RequestId::kModule);
    // Rows are laid out straight away for cell() and the text lookups; before show() there is no
    // window to lay out.
    if (window) window->layoutIfNeeded();
  }
  // Writes each row as "title/type", with "-" for a missing part: an entry with the title "T" and
  // no link reads "T/-".
  std::vector<std::string> titles() const {
    std::vector<std::string> out;
    for (const auto& o : screen->settingsOptions()) out.push_back(o.title.value_or("-") + "/" + o.type.value_or("-"));
    return out;
  }
  // Calls the delegate method directly, without a touch or the table's own selection. The row must
  // exist in the current menu.
  void tap(long row) {
    screen->tableViewDidSelectRowAtIndexPath(*screen->tableView(), ui::IndexPath::indexPathForRowInSection(row, 0));
  }
  // Null when the table has no cell for the row or one of another class, so callers assert on it
  // before use.
  std::shared_ptr<SettingsCell> cell(long row) {
    return std::dynamic_pointer_cast<SettingsCell>(
        screen->tableView()->cellForRowAtIndexPath(ui::IndexPath::indexPathForRowInSection(row, 0)));
  }

  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::NavigationController> nav;
  std::shared_ptr<SettingsViewController> screen;
  std::vector<platform::ObserverToken> tokens;
  std::vector<std::string> links;
  std::vector<Value> pages;
  int parseErrors = 0;
};

TEST_F(SettingsViewControllerTest, TheMenuComesFromTheSettingsLayoutsSubmenuModule) {
  make();
  show();
  // The one test of the row list that waits for the served menu from its request on; most others
  // hand in a reply of their own.
  ASSERT_TRUE(runUntil([&] { return screen->settingsOptions().size() == 6; }, 10));
  EXPECT_EQ(titles(), (std::vector<std::string>{"TV Provider/profile", "Help/help", "Send Feedback/feedback",
                                                "Video & Image Quality/quality", "Terms of Use/terms",
                                                "Privacy Policy/privacy"}));
  // The rows came in after the layout done by show(), so the table is laid out again before its
  // cells are read.
  window->layoutIfNeeded();
  EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 6);
  ASSERT_TRUE(cell(0));
  EXPECT_EQ(cell(0)->cellLabel()->text(), "TV Provider");
  EXPECT_FALSE(ui::ViewLookup::visibleViewsShowingText(*window, "TV Provider").empty()) << "a person sees the row";
  EXPECT_EQ(screen->tableView()->rectForRowAtIndexPath(ui::IndexPath::indexPathForRowInSection(1, 0)).height(),
            SettingsViewController::kPhoneRowHeight);
  // The last row shows no separator line; the others one as wide as the table.
  EXPECT_EQ(cell(5)->seperatorView()->backgroundColor(), ui::Color::clearColor());
  EXPECT_NE(cell(0)->seperatorView()->backgroundColor(), ui::Color::clearColor());
  EXPECT_EQ(cell(0)->separatorWidth(), screen->tableView()->frame().width());
  // The support document has a request of its own and may come later than the menu, so it gets its
  // own wait.
  EXPECT_TRUE(runUntil([&] { return !screen->utilsModel()->helpTopics().empty(); }, 10))
      << "the support document is asked for with the menu";
}

TEST_F(SettingsViewControllerTest, ModuleRepliesGiveRowsOrTheMenusOwnError) {
  // In these cases the error goes with an empty row list and with nothing else. A missing link or
  // an unknown type still gives a row, while a wrong kind of entry or title leaves no rows at all.
  struct Case {
    const char* name;
    Value module;
    std::vector<std::string> rows;
    bool menuError;
  } cases[] = {
      {"two rows in order", menuOf({{"Help", "help"}, {"Odd", "unknown"}}), {"Help/help", "Odd/unknown"}, false},
      {"an empty item list", {{"menu", {{"item", Value::array()}}}}, {}, true},
      {"no menu", Value::object(), {}, true},
      {"an entry without a link", {{"menu", {{"item", {{{"title", "T"}}}}}}}, {"T/-"}, false},
      {"item not a list", {{"menu", {{"item", "help"}}}}, {}, true},
      {"an entry that is not an object", {{"menu", {{"item", {1}}}}}, {}, true},
      {"a title that is not a text", {{"menu", {{"item", {{{"title", 3}}}}}}}, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh screen for each case, so that neither rows nor a failed state carry over from the
    // one before.
    make();
    show();
    reply(c.module);
    // Read right after the reply, before any time is advanced, so the rows can only be those of
    // this case.
    EXPECT_EQ(titles(), c.rows);
    EXPECT_EQ(screen->menuFailed(), c.menuError);
    // Its error is the menu's own, with a way to ask again; never the whole application's error page.
    EXPECT_EQ(parseErrors, 0);
    // The lookup is empty when the button is not visible, so this holds both ways: "Try Again"
    // shows with an error and is gone without one.
    EXPECT_EQ(ui::ViewLookup::visibleViewsShowingText(*window, SettingsViewController::kTryAgainTitle).empty(),
              !c.menuError);
    EXPECT_FALSE(screen->loadingIndicator()->isAnimating());
  }
}

TEST_F(SettingsViewControllerTest, WhileTheMenuIsOnItsWayTheLoadingLookShowsAndTryAgainAsksOnceMore) {
  // Set before make(), because the request for the layout goes out while the screen is being made.
  services().setFault("/layout", {backend::Fault::Status, 500});
  make();
  show();
  EXPECT_TRUE(screen->loadingIndicator()->isAnimating()) << "the menu is on its way";
  EXPECT_FALSE(screen->loadingIndicator()->isHidden());
  ASSERT_TRUE(runUntil([&] { return screen->menuFailed(); }, 10)) << "a failed request ends in the menu's error";
  // An alert might come up a little after the failure, so some time passes before its absence is
  // checked.
  advance(0.5);
  EXPECT_FALSE(nav->presentedViewController()) << "the screen's own error, no alert over it";
  EXPECT_FALSE(screen->loadingIndicator()->isAnimating());
  EXPECT_FALSE(ui::ViewLookup::visibleViewsShowingText(*window, SettingsViewController::kMenuUnavailableMessage).empty());
  EXPECT_EQ(parseErrors, 0);

  // An empty fault makes the layout answer normally again. It has to be lifted before the button
  // is pressed, or the second request would fail like the first.
  services().setFault("/layout", backend::Fault{});
  if (nav->presentedViewController()) nav->dismissViewControllerAnimatedCompletion(false, nullptr);
  // Sent as a real button event, so the link from the button to the new request is tested along
  // with the request.
  screen->tryAgainButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  // The error is cleared and the loading look is back at once, before the new reply can come.
  EXPECT_FALSE(screen->menuFailed());
  EXPECT_TRUE(screen->loadingIndicator()->isAnimating());
  ASSERT_TRUE(runUntil([&] { return screen->settingsOptions().size() == 6; }, 10));
  window->layoutIfNeeded();
  EXPECT_FALSE(screen->loadingIndicator()->isAnimating());
  EXPECT_TRUE(ui::ViewLookup::visibleViewsShowingText(*window, SettingsViewController::kTryAgainTitle).empty());
  EXPECT_FALSE(ui::ViewLookup::visibleViewsShowingText(*window, "Help").empty());
}

TEST_F(SettingsViewControllerTest, HelpWaitsForItsDocumentAndSaysSoWhenItCannotBeHad) {
  // With neither fault nor document, the delayed support document simply arrives. Otherwise one of
  // the two replaces it, and the help screen must end as Failed.
  struct Case {
    const char* name;
    std::optional<backend::Fault> fault;  // of the support document
    const char* document;                 // served in its place; nullptr: the stand-in's own
    HelpViewController::TopicsState state;
  } cases[] = {
      {"the document arrives", std::nullopt, nullptr, HelpViewController::TopicsState::Ready},
      {"the request fails", backend::Fault{backend::Fault::Status, 500}, nullptr, HelpViewController::TopicsState::Failed},
      {"a document that cannot be read", std::nullopt, "<support><help/></support>",
       HelpViewController::TopicsState::Failed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The delay has to outlast the advance(1) below, so that the help screen opens while its
    // document is still on the way.
    services().setFault("/support", backend::Fault{backend::Fault::Delay, 0, 2});
    make();
    show();
    reply(menuOf({{"Help", "help"}}));
    tap(0);
    advance(1);
    auto help = std::dynamic_pointer_cast<HelpViewController>(nav->topViewController());
    ASSERT_TRUE(help);
    EXPECT_EQ(help->topicsState(), HelpViewController::TopicsState::Loading) << "opened before its document came";
    EXPECT_TRUE(help->loadingIndicator()->isAnimating());
    if (c.document) {
      // Handed straight to the model while the served document is held back. It is well-formed
      // XML, but its help element has no content, and that counts as a failure.
      auto text = std::string(c.document);
      screen->utilsModel()->readSupportDocument(
          net::XmlReader::initWithData(platform::Bytes(text.begin(), text.end())));
    } else if (c.fault) {
      // The delay gives way to the failure, and the model asks again, since the new fault is meant
      // for a new request.
      services().setFault("/support", *c.fault);
      screen->utilsModel()->requestUtilsSupport();
    }
    // Waits only for the end of Loading, whichever way it ends; the check after it tells which way
    // it was. The open help screen must change without being opened anew.
    ASSERT_TRUE(runUntil([&] { return help->topicsState() != HelpViewController::TopicsState::Loading; }, 10));
    window->layoutIfNeeded();
    EXPECT_EQ(help->topicsState(), c.state);
    EXPECT_FALSE(help->loadingIndicator()->isAnimating());
    EXPECT_EQ(parseErrors, 0) << "the whole application goes on";
    advance(0.5);
    EXPECT_FALSE(nav->presentedViewController()) << "no alert of the request's own over the screen's error";
    bool failed = c.state == HelpViewController::TopicsState::Failed;
    EXPECT_EQ(ui::ViewLookup::visibleViewsShowingText(*window, HelpViewController::kUnavailableMessage).empty(), !failed);
    if (!failed) {
      EXPECT_GT(help->tableView()->numberOfRowsInSection(0), 0) << "the topics came in while it showed";
    }
    // Lifted here so that the last case leaves no fault behind.
    services().setFault("/support", backend::Fault{});
    if (nav->presentedViewController()) nav->dismissViewControllerAnimatedCompletion(false, nullptr);
    nav->popViewControllerAnimated(false);
    advance(1);
  }
}

TEST_F(SettingsViewControllerTest, TapsOpenTheirScreensAndAreTrackedByTheirLinkNames) {
  make();
  show();
  reply(menuOf({{"Quality!", "quality"}, {"Terms", "terms"}, {"Privacy", "privacy"}, {"Odd", "Quality"},
                {"Help", "help"}, {"Feedback", "feedback"}}));
  // Drops the page starts of the first showing, so that the last check sees only what the taps and
  // returns caused.
  pages.clear();

  tap(0);
  advance(1);
  auto quality = std::dynamic_pointer_cast<QualityViewController>(nav->topViewController());
  ASSERT_TRUE(quality);
  EXPECT_EQ(quality, screen->qualityViewController());
  // The title comes from the menu row: "Quality!" differs from the type "quality", so a fixed
  // title would be noticed.
  EXPECT_EQ(quality->headerTitle(), std::optional<std::string>("Quality!"));
  nav->popViewControllerAnimated(false);

  // Row 1 is the terms and row 2 the privacy policy. Both open in the same class of web page, told
  // apart by page name and address.
  for (long row : {1, 2}) {
    tap(row);
    advance(1);
    // Presented over the whole tab, by the chain's front-most controller.
    auto page = std::dynamic_pointer_cast<SettingsWebViewController>(nav->presentedViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->pageName(), std::optional<std::string>(row == 1 ? "terms of use" : "privacy policy"));
    EXPECT_EQ(page->url(), row == 1 ? ServiceCallManager::instance()->getTermsURL()
                                    : ServiceCallManager::instance()->getPrivacyPolicyURL());
    // Closed before the next tap, so that the page found next time is the new one.
    nav->dismissViewControllerAnimatedCompletion(false, nullptr);
    advance(1);
  }

  // A type compared case by case: "Quality" is none of ours, does nothing and is not tracked.
  tap(3);
  advance(1);
  EXPECT_EQ(nav->topViewController(), screen);
  EXPECT_EQ(nav->presentedViewController(), nullptr);
  EXPECT_EQ(screen->tableView()->indexPathForSelectedRow(), std::nullopt);

  tap(4);
  tap(5);
  // Six taps give five names, as row 3 adds none. The names are fixed by type and not taken from
  // the titles: "Quality!" is tracked as "video and image quality".
  EXPECT_EQ(links, (std::vector<std::string>{"video and image quality", "terms of use", "privacy policy", "help",
                                             "feedback"}));
  // Each return to the menu is a page start of the settings page.
  ASSERT_FALSE(pages.empty());
  EXPECT_EQ(pages.back()["contextData"]["pagetype"], "settings");
}

TEST_F(SettingsViewControllerTest, ThePhonesBarShowsTheTitleAndABackImageOverPushedScreens) {
  make();
  show();
  reply(menuOf({{"Quality", "quality"}}));
  EXPECT_FALSE(nav->isNavigationBarHidden()) << "the menu shows the bar it was given hidden";
  auto bar = nav->navigationBar();
  // The label is fetched once and read again after the push and after the return, so all three
  // titles must appear in this same label.
  auto title = std::dynamic_pointer_cast<ui::Label>(bar->titleView());
  ASSERT_TRUE(title);
  EXPECT_EQ(title->text(), "SETTINGS");
  EXPECT_TRUE(bar->backButton()->isHidden());
  tap(0);
  advance(1);
  EXPECT_FALSE(bar->backButton()->isHidden());
  EXPECT_TRUE(bar->backIndicatorImage()) << "the back button shows the settings back image";
  // The pushed screen's own title, and the bar's arrow as its one way back.
  EXPECT_EQ(title->text(), "QUALITY");
  auto quality = std::dynamic_pointer_cast<QualityViewController>(nav->topViewController());
  ASSERT_TRUE(quality);
  EXPECT_TRUE(quality->backButton()->isHidden());
  // Pressing the bar's arrow must pop the pushed screen and bring back the menu's title.
  bar->backButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  advance(1);
  EXPECT_EQ(nav->topViewController(), screen);
  EXPECT_EQ(title->text(), "SETTINGS");
}

TEST_F(SettingsViewControllerTest, FootersAndTheTabletsHiddenBar) {
  // The version reads as the help screen's footer writes it: "<version>.<build>".
  std::string expected = std::string("Zelvor Channel Version ") + AppSettings::getAppVersion() + "." +
                         AppSettings::getAppBuild();
  make(0, false);
  show();
  // The screen holds its footers weakly, so this is null unless the view is alive in the view tree
  // or held elsewhere.
  ASSERT_TRUE(screen->iPhoneBrandTextView());
  EXPECT_EQ(screen->iPhoneBrandTextView()->text(), expected);
  EXPECT_FALSE(screen->iPhoneBrandTextView()->delegate()->textViewShouldBeginEditing(*screen->iPhoneBrandTextView()));

  make(0, true);
  show();
  EXPECT_TRUE(nav->isNavigationBarHidden()) << "a tablet's settings tab shows no navigation bar";
  ASSERT_TRUE(screen->iPadLeftSideBrandLabel());
  EXPECT_EQ(screen->iPadLeftSideBrandLabel()->text(), expected);
  EXPECT_EQ(screen->iPadRightSideBrandLabel()->text(), SettingsViewController::kTabletRightFooterText);
  // Every occurrence is replaced, not just the first, and placeholders may touch:
  // "$BUILD$$VERSION$" gives the build directly followed by the version.
  EXPECT_EQ(SettingsViewController::fillFooterText("$BRAND$ $BRAND$ $BUILD$$VERSION$"),
            "Zelvor Channel Zelvor Channel " + AppSettings::getAppBuild() + AppSettings::getAppVersion());
}

TEST_F(SettingsViewControllerTest, TheThirdBrandRoundsTheMenusOuterCorners) {
  // Which corners of each row are cut, read from the rendered row: top-left and bottom-left pixels.
  struct Case {
    long brand;
    int rows;
    // With brand 2 the first row loses its top corner and the last its bottom one. A single row is
    // both, and there only the bottom corner is cut. Rows between stay square, as do all rows of
    // brand 0.
    std::vector<std::pair<bool, bool>> cut;  // per row: top corner cut, bottom corner cut
  } cases[] = {
      {2, 1, {{false, true}}},
      {2, 2, {{true, false}, {false, true}}},
      {2, 3, {{true, false}, {false, false}, {false, true}}},
      {0, 2, {{false, false}, {false, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.brand) + " with " + std::to_string(c.rows));
    make(c.brand, false);
    show();
    Value items = Value::array();
    // The rows are alike on purpose, so that only the position can decide the corners. The count
    // varies at run time, which the fixed list of menuOf() cannot express.
    for (int i = 0; i < c.rows; ++i) items.push_back({{"title", "Row"}, {"link", {{"type", "help"}}}});
    reply({{"menu", {{"item", items}}}});
    for (int r = 0; r < c.rows; ++r) {
      auto row = cell(r);
      ASSERT_TRUE(row);
      // An opaque background, so that a fully transparent corner pixel can only come from the cut.
      row->setBackgroundColor(ui::Color::blackColor());
      auto bitmap = ui::Renderer::renderView(*row, 1);
      // The top byte of the 32-bit pixel is its alpha: 0 where the corner is cut away.
      auto alpha = [&](int x, int y) { return (bitmap->pixel(x, y) >> 24) & 255; };
      // At scale 1 a pixel is a point. With a radius of 13, the middle of pixel (1, 1) lies about
      // 16.3 from the arc's centre (13, 13), so it falls outside the rounded corner.
      EXPECT_EQ(alpha(1, 1) == 0, c.cut[size_t(r)].first) << "row " << r;
      // Mirrors the pixel above from the lower edge: in a row 54 high it is y = 52.
      EXPECT_EQ(alpha(1, bitmap->height - 2) == 0, c.cut[size_t(r)].second) << "row " << r;
    }
  }
}

TEST_F(SettingsViewControllerTest, AHighlightedRowTurnsToTheBrandColourAndHidesItsSeparator) {
  make();
  show();
  // Two rows, since the last row's separator is clear in any case; row 0 has one that can be seen
  // to go and come back.
  reply(menuOf({{"A", "help"}, {"B", "help"}}));
  auto row = cell(0);
  ASSERT_TRUE(row);
  // Read before highlighting, while the label still has the brand colour; afterwards the label is
  // white.
  auto brand = row->cellLabel()->textColor();
  row->setHighlightedAnimated(true, false);
  EXPECT_EQ(row->backgroundColor(), brand);
  EXPECT_EQ(row->cellLabel()->textColor(), ui::Color::whiteColor());
  EXPECT_TRUE(row->seperatorView()->isHidden());
  // Ending the highlight must undo both changes, or the row would stay white on return to the
  // menu.
  row->setHighlightedAnimated(false, false);
  EXPECT_EQ(row->cellLabel()->textColor(), brand);
  EXPECT_FALSE(row->seperatorView()->isHidden());
}

}  // namespace
