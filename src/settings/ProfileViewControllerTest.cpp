// The provider profile page: the provider's logo or name, the two forms (sign-out button or the single
// sign-on texts), the sign-out road back to the menu, and the picker while signed out.

#include "settings/ProfileViewController.h"

#include "analytics/TrackingManager.h"
#include "config/AppSettings.h"
#include "config/ServiceCallManager.h"
#include "platform/clients/AuthClient.h"
#include "platform/clients/RMQConfiguration.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewLookup.h"
#include "platform/ui/Window.h"
#include "playback/VideoManager.h"
#include "shell/BrandDeviceTest.h"
#include "signin/AdobePassController.h"
#include "signin/SettingsMVPDPickerViewController.h"
#include "testing/BackendFixture.h"

namespace {

using platform::Value;

// Stands in for the sign-in client and only counts logout calls, so a test can check that one tap
// on the button leads to exactly one logout.
class CountingClient : public clients::LocalAuthClient {
 public:
  void logout() override { ++logouts; }
  int logouts = 0;
};

class ProfileViewControllerTest : public BackendTest {
 protected:
  // Builds the state the page reads before a page exists: the served configuration, the pass
  // controller around the counting client, then the provider list. The window with its navigation
  // stack comes last, and each test makes the page itself through open().
  void SetUp() override {
    BackendTest::SetUp();
    ServiceCallManager::instance()->setConfig(clients::RMQConfiguration::fromDocument(servedConfiguration()));
    client = std::make_shared<CountingClient>();
    VideoManager::instance()->setAdobePassController(AdobePassController::init(client));
    // The provider list as the service gives it: tier "0" providers are shown by their logos.
    Value list = Value::array();
    // Only the first entry spells out std::pair. It fixes the element type, two const char
    // pointers, for the braced entry after it.
    for (const auto& [name, tier] : {std::pair{"North Cable", "0"}, {"Hilltop Communications", "1"}})
      list.push_back({{"@id", name}, {"name", name}, {"@tier", tier}});
    // The list is handed straight to the response handler under the distributors' request id, so
    // the tiers are in place before a test signs anyone in.
    VideoManager::instance()->onDataReadyResponseRequestId(net::ResponseObject::json(list), std::nullopt,
                                                           RequestId::kDistributors);
    // The handler captures this and writes to links, so it must not outlive the fixture. The token
    // kept here is what TearDown uses to remove it.
    token = platform::NotificationCenter::defaultCenter()->addObserverForName(
        kLinkTrackerEvents, nullptr,
        [this](const platform::Notification& n) { links.push_back(n.userInfo["linkName"].get<std::string>()); });
    root = std::make_shared<ui::ViewController>();
    nav = ui::NavigationController::initWithRootViewController(root);
    window = ui::Window::initWithFrame({0, 0, 375, 667});
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
  }
  // Undoes SetUp in an order that matters: the observer goes first, a picker still on screen is
  // dismissed while nav is alive, and advance() runs before page, nav, root and window are let go.
  void TearDown() override {
    platform::NotificationCenter::defaultCenter()->removeObserver(token);
    if (nav && nav->presentedViewController()) nav->dismissViewControllerAnimatedCompletion(false, nullptr);
    advance(2);
    page.reset();
    nav.reset();
    root.reset();
    window.reset();
    BackendTest::TearDown();
  }
  // Puts both halves of the signed-in state in place, the flag and the current provider. Call it
  // before open(), so that the page finds them when it appears.
  void signIn(const Value& provider) {
    AppSettings::setAuthenticated(true);
    VideoManager::instance()->setCurrentDistributor(provider);
  }
  // Pushes a new page onto nav and returns once it can be measured: advance(1) gives the animated
  // push time to finish, and the layout pass settles the frames that the tests compare.
  void open() {
    page = std::make_shared<ProfileViewController>();
    page->setHeaderTitle(std::string("TV Provider"));
    nav->pushViewControllerAnimated(page, true);
    advance(1);
    window->layoutIfNeeded();
  }
  // Wraps thumbnails in the nesting the service uses, thumbnails.thumbnail. The inner value may be
  // an array or a single object, and the cases below use both.
  static Value provider(const std::string& name, const Value& thumbnails) {
    return {{"name", name}, {"thumbnails", {{"thumbnail", thumbnails}}}};
  }
  std::string media(const std::string& file) const { return baseUrl() + "/media/providers/" + file; }

  std::shared_ptr<CountingClient> client;
  std::shared_ptr<ui::ViewController> root;
  std::shared_ptr<ui::NavigationController> nav;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ProfileViewController> page;
  platform::ObserverToken token{};
  std::vector<std::string> links;
};

// Each case signs in with its provider, opens a new page and waits for the outcome. Two cases end
// with the logo; the other five end with the name, each for a different reason. Logo and label are
// never both visible.
TEST_F(ProfileViewControllerTest, TheProviderShowsByItsLogoOrElseByItsName) {
  struct Case {
    const char* name;
    Value provider;
    bool logo;  // else the name in the label
  } cases[] = {
      {"a tier 0 provider's selector logo",
       provider("North Cable", {{{"@type", "main"}, {"$", "x"}}, {{"@type", "selector"}, {"$", media("NorthCable.png")}}}),
       true},
      {"a single thumbnail object counts as a list of one",
       provider("North Cable", {{"@type", "selector"}, {"$", media("NorthCable.png")}}), true},
      {"a logo that does not load gives the name",
       provider("North Cable", {{{"@type", "selector"}, {"$", media("missing.png")}}}), false},
      {"a provider of another tier is shown by name", provider("Hilltop Communications", Value::array()), false},
      {"a tier 0 provider without a selector logo gives the name",
       provider("North Cable", {{{"@type", "main"}, {"$", media("NorthCable.png")}}}), false},
      {"a tier 0 provider without thumbnails gives the name", Value{{"name", "North Cable"}}, false},
      {"a selector logo whose address is not text gives the name",
       provider("North Cable", {{{"@type", "selector"}, {"$", 7}}}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    signIn(c.provider);
    open();
    auto view = page->profileView();
    // The logo arrives some time after the page opens, so the test waits for the sign that ends
    // each case: an image in the logo view, or the label coming out of hiding. The hidden flags
    // are compared only after that.
    ASSERT_TRUE(runUntil([&] { return c.logo ? bool(view->mvpdLogo()->image()) : !view->mvpdLabel()->isHidden(); }, 10));
    EXPECT_EQ(view->mvpdLogo()->isHidden(), !c.logo);
    EXPECT_EQ(view->mvpdLabel()->isHidden(), c.logo);
    if (!c.logo) {
      // Reading "name" is fine for every provider in the table, since even the one without
      // thumbnails has it.
      EXPECT_EQ(view->mvpdLabel()->text(), c.provider["name"].get<std::string>());
      window->layoutIfNeeded();
      EXPECT_GE(view->signOutButton()->frame().y(), view->mvpdLabel()->frame().maxY() + 25) << "under the name";
    }
    // Takes the page off again, so the next case pushes its own page directly on root instead of
    // on top of this one.
    nav->popToRootViewControllerAnimated(false);
  }
}

// Follows one tap through all its effects: the tracked link, the single logout, the cleared
// authentication and the return to root. The state before the tap is checked first, so that a
// hidden button cannot pass unnoticed.
TEST_F(ProfileViewControllerTest, SignOutIsTrackedSignsOutAndGoesBackToTheMenu) {
  signIn(provider("Hilltop Communications", Value::array()));
  open();
  auto view = page->profileView();
  // Signed in through the application's own picker: the button, below the pulled-up text panel.
  EXPECT_FALSE(view->isAppleSSOMode());
  ASSERT_FALSE(view->signOutButton()->isHidden());
  EXPECT_TRUE(view->appleSSOContentView()->isHidden());
  EXPECT_FALSE(ui::ViewLookup::visibleViewsShowingText(*window, "SIGN OUT").empty()) << "a person sees the button";
  // The text panel is hidden in this form, but its frame still positions the button, which starts
  // 25 points below the panel's bottom edge.
  EXPECT_EQ(view->signOutButton()->frame().y(),
            view->appleSSOContentView()->frame().y() + view->appleSSOContentView()->frame().height() + 25);
  // A missing title view is compared as empty text, so that it fails the check instead of
  // crashing. The expected text is in capitals although open() sets "TV Provider".
  EXPECT_EQ(nav->navigationBar()->titleView() ? std::dynamic_pointer_cast<ui::Label>(nav->navigationBar()->titleView())->text()
                                               : "",
            "TV PROVIDER");

  // Sends the event of a finger lifted inside the button, so the button's registered action runs
  // without a simulated touch.
  view->signOutButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_EQ(links, (std::vector<std::string>{"sign out"}));
  EXPECT_EQ(client->logouts, 1);
  EXPECT_FALSE(ServiceCallManager::instance()->isUserAuthenticated());
  // The tracking, logout and authentication checks above hold at once, but the stack is looked at
  // only after time has moved on.
  advance(1);
  EXPECT_EQ(nav->topViewController(), root);
}

// Starts from the same signed-in page as the sign-out test, which opens in the button form, and
// switches the mode on the view directly. The layout pass is needed before the labels' positions
// are compared.
TEST_F(ProfileViewControllerTest, TheSingleSignOnFormExplainsInsteadOfOfferingTheButton) {
  signIn(provider("Hilltop Communications", Value::array()));
  open();
  auto view = page->profileView();
  view->setAppleSSOMode(true);
  window->layoutIfNeeded();
  EXPECT_TRUE(view->signOutButton()->isHidden());
  EXPECT_FALSE(view->appleSSOContentView()->isHidden());
  EXPECT_EQ(view->signOutInstructionsLabel()->text(), ProfileView::kSignOutInstructionsText);
  EXPECT_GT(view->signOutWarningLabel()->frame().y(), view->signOutInstructionsLabel()->frame().y());
}

// With nobody signed in, opening the page presents the picker over it. The test closes the picker,
// then makes the call that reports the dismissal, and expects the page to leave the stack.
TEST_F(ProfileViewControllerTest, SignedOutThePickerOpensAndClosingItWithoutAProviderGoesBack) {
  AppSettings::setAuthenticated(false);
  open();
  auto picker = std::dynamic_pointer_cast<SettingsMVPDPickerViewController>(nav->presentedViewController());
  ASSERT_TRUE(picker);
  EXPECT_TRUE(page->shouldReturnOnMVPDDismiss());
  // Dismissing alone does not move the stack here; the step back is checked after the two
  // didDismiss calls below.
  nav->dismissViewControllerAnimatedCompletion(false, nullptr);
  EXPECT_EQ(nav->presentedViewController(), nullptr) << "the page shows again without reopening the picker";
  page->didDismissMVPDPickerViewController();
  page->didDismissMVPDPickerViewController();  // told twice: one step back only
  advance(1);
  EXPECT_EQ(nav->topViewController(), root);
  // Together with the check above, this shows that root is the only controller left and the page
  // is gone.
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

// The texts' column on every brand and device: a tablet keeps 170 points from the panel's sides in landscape,
// and in portrait the same column width rather than a column a third of the panel wide; a phone keeps 35.
class ProfileLayoutTest : public BrandDeviceTest {};

// Lays out a bare ProfileView, without window or controller, for three brands on three screens.
// Where the panel is as wide as the screen, both tablet cases give the same column: 1024 - 2 * 170
// = 684 and 768 - 2 * 42 = 684. The phone's is 375 - 2 * 35 = 305.
TEST_F(ProfileLayoutTest, TheTextsUseThePanelsWidth) {
  struct Case {
    bool tablet;
    ui::Size screen;
    double inset;  // from the panel's sides
  } cases[] = {
      {true, {1024, 768}, 170},
      {true, {768, 1024}, 42},
      {false, {375, 667}, 35},
  };
  for (long brand : {0L, 1L, 2L}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(brand) + (c.tablet ? " tablet " : " phone ") + std::to_string(int(c.screen.width)));
      // Brand and device are chosen before the view is made, and every case makes a new view, so
      // nothing carries over from the case before.
      use(brand, c.tablet);
      auto view = ProfileView::init();
      view->setFrame({{0, 0}, c.screen});
      view->layoutIfNeeded();
      double panel = view->contentView()->bounds().width();
      for (const auto& label : {view->topLabel(), view->authenticatedLabel()}) {
        EXPECT_DOUBLE_EQ(label->frame().x(), c.inset);
        EXPECT_DOUBLE_EQ(label->frame().width(), panel - 2 * c.inset);
      }
      // The opening sentence wraps onto two lines at most.
      auto font = view->topLabel()->font();
      // Stops here when there is no font, because the next line reads its line height.
      ASSERT_TRUE(font);
      // The extra point leaves room for a height that was rounded up.
      EXPECT_LE(view->topLabel()->frame().height(), 2 * font->lineHeight() + 1);
    }
  }
}

}  // namespace
