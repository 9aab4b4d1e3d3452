/*
 * Checks the page's toolbar buttons, site rule, parental gate, tracking and brand colours, partly
 * with real loads from the in-process back end and partly by calling the delegate method directly.
 * The fixture puts a root controller in a window, open() presents a page over it, and runUntil
 * waits for page state because loads end in their own time. Tracking notifications gather in a
 * vector that the tests read. Tests that involve the gate install an AppDelegate and take it off
 * again at their end.
 */
#include "settings/SettingsWebViewController.h"

#include "analytics/TrackingManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Singletons.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"
#include "platform/web/WebDisplay.h"
#include "settings/ParentExitViewController.h"
#include "shell/AppDelegate.h"
#include "shell/UniversalAlert.h"
#include "shell/ZelvorColors.h"
#include "testing/BackendFixture.h"

#include <cstdlib>
#include <fstream>

namespace {

// The in-app page over a plain root screen, with pages of the in-process back end.
class SettingsWebViewControllerTest : public BackendTest {
 protected:
  // A derived fixture passes true when it needs to write pages of its own under dataFolder(), as
  // the scripted-page fixture does.
  explicit SettingsWebViewControllerTest(bool editableData = false) : BackendTest(editableData) {}
  // Googletest runs this once per fixture class, so the derived fixture makes the check again for
  // its own tests.
  static void SetUpTestSuite() { ASSERT_TRUE(web::Display::ensure()) << web::Display::reason(); }

  void SetUp() override {
    BackendTest::SetUp();
    window = ui::Window::initWithFrame({0, 0, 375, 667});
    root = std::make_shared<ui::ViewController>();
    window->setRootViewController(root);
    window->makeKeyWindow();
    // The lambda captures this, so the token is kept and TearDown removes the observer before the
    // fixture goes away.
    token = platform::NotificationCenter::defaultCenter()->addObserverForName(
        kAppTrackerEvents, nullptr, [this](const platform::Notification& n) { tracked.push_back(n.userInfo); });
  }
  void TearDown() override {
    platform::NotificationCenter::defaultCenter()->removeObserver(token);
    if (root->presentedViewController()) root->dismissViewControllerAnimatedCompletion(false, nullptr);
    // Gives the dismissal time to settle while page, window and root still exist. The base class
    // is torn down last, since its back end serves the pages.
    advance(2);
    page.reset();
    window.reset();
    root.reset();
    BackendTest::TearDown();
  }

  std::string site(const std::string& name) const { return baseUrl() + "/web/" + name; }

  // Returns when the presentation is over, not when the page has loaded. A test that needs the
  // content has to wait with loaded() or runUntil.
  void open(const std::string& url, std::optional<std::string> name = std::nullopt) {
    page = SettingsWebViewController::presentWithUrl(root, url, name);
    advance(1);  // the presentation's animation
    window->layoutIfNeeded();
  }
  // Address and loading flag could both look right before the delegate has been told. Reload is
  // turned on only in the finish and failure calls, so waiting for it too means that one of them
  // has run.
  bool loaded(const std::string& url) {
    return runUntil([&] { return page->webView()->url() == url && !page->webView()->isLoading() &&
                                 page->reloadButton()->isEnabled(); }, 60);
  }
  // Returns before any navigation has followed, so callers wait afterwards. The tests below reach
  // the gate this way, so a click made here counts as the viewer's tap, unlike one from the page's
  // own script. The id is pasted between single quotes and must not contain one.
  void click(const std::string& id) {
    page->webView()->evaluateJavaScript("document.getElementById('" + id + "').click()", nullptr);
  }

  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::ViewController> root;
  std::shared_ptr<SettingsWebViewController> page;
  platform::ObserverToken token{};
  std::vector<platform::Value> tracked;
};

TEST_F(SettingsWebViewControllerTest, ButtonsFollowTheHistoryAndReloadWaitsForEachLoad) {
  open(site("terms.html"));
  EXPECT_EQ(root->presentedViewController(), page);
  EXPECT_FALSE(page->reloadButton()->isEnabled()) << "reload waits for the first load";
  ASSERT_TRUE(loaded(site("terms.html")));
  EXPECT_FALSE(page->backButton()->isEnabled());
  EXPECT_FALSE(page->forwardButton()->isEnabled());

  // A link of the same site loads inside the page; back follows once it has loaded.
  click("privacy");
  // Waiting for the new address shows that the link was followed in this web view and not merely
  // permitted.
  ASSERT_TRUE(loaded(site("privacy.html")));
  EXPECT_TRUE(page->backButton()->isEnabled());
  EXPECT_FALSE(page->forwardButton()->isEnabled());

  page->backButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  ASSERT_TRUE(loaded(site("terms.html")));
  EXPECT_TRUE(page->forwardButton()->isEnabled());

  // Close dismisses the page.
  page->closeButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  // Closing is animated, so time moves on before the check.
  advance(1);
  EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(SettingsWebViewControllerTest, AFailedLoadLeavesReloadOnAndReloadTriesAgain) {
  // The fault is set before open(), because presenting the page already starts the load.
  services().setFault("/web/terms.html", {backend::Fault::Drop});
  open(site("terms.html"));
  // Waits on the button alone: loaded() would also require the web view to report the address of a
  // page that never arrived.
  ASSERT_TRUE(runUntil([&] { return page->reloadButton()->isEnabled(); }, 60));
  EXPECT_FALSE(page->backButton()->isEnabled());

  // The site is back: reload loads the page that failed.
  services().clearFaults();
  page->reloadButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  // The title comes from the document itself. Reload was already on after the failure, so the
  // button alone would not prove that the second load worked.
  EXPECT_TRUE(runUntil([&] { return page->webView()->title() == "Terms of Use"; }, 60));
  EXPECT_TRUE(runUntil([&] { return page->reloadButton()->isEnabled(); }, 60));
}

TEST_F(SettingsWebViewControllerTest, ThePageStaysOnItsSiteAndOtherSitesNeedAGrownUp) {
  open(site("terms.html"));
  ASSERT_TRUE(loaded(site("terms.html")));

  // A tapped link to another site loads nothing here and asks for the parental gate, over the page.
  auto delegate = std::make_shared<AppDelegate>();
  // In place before the click, because the test reads the gate's controller from this delegate.
  ui::Application::sharedApplication()->setDelegate(delegate);
  // Looks and cleans up in one step: a gate that is found gets closed, so the next case starts
  // with nothing over the page. The returned pointer keeps the controller alive, so its address
  // can still be read.
  auto gateShown = [&] {
    advance(1);
    auto gate = std::dynamic_pointer_cast<ParentExitViewController>(page->presentedViewController());
    if (gate) {
      gate->closeButtonPressed();
      advance(1);
    }
    return gate;
  };
  click("away");
  ASSERT_TRUE(runUntil([&] { return delegate->parentExitViewController() != nullptr; }, 30));
  EXPECT_EQ(delegate->parentExitViewController()->url(), "https://www.example.org/help");
  EXPECT_EQ(page->webView()->url(), site("terms.html"));
  EXPECT_TRUE(gateShown());

  // The rule for every kind of address; only the viewer's taps on links to other sites reach the gate. The
  // site is the scheme, host and port: the same host on another port or scheme is another site.
  const std::string otherPort = "http://127.0.0.1:" + std::to_string(services().port() + 1) + "/web/privacy.html";
  const std::string otherScheme = "https://127.0.0.1:" + std::to_string(services().port()) + "/web/privacy.html";
  const auto link = web::NavigationType::LinkClicked;
  // The last two fields are the outcome: allowed is what the delegate returns, gate is whether a
  // grown-up is asked. No row has both, and rows with neither are dropped silently, such as a
  // redirect to another site. The javascript: row with a leading space and capitals shows that
  // such spelling does not get past the scheme check.
  struct Case {
    std::string url;
    web::NavigationType type;
    bool tap;
    bool redirect;
    bool allowed;
    bool gate;
  } cases[] = {
      {site("privacy.html"), link, true, false, true, false},
      {site("privacy.html"), link, false, false, true, false},
      {site("privacy.html"), web::NavigationType::Other, false, true, true, false},
      {"http://localhost:1/web/terms.html", web::NavigationType::Other, false, true, false, false},
      {"https://www.example.org/", link, true, false, false, true},
      {otherPort, link, true, false, false, true},
      {otherScheme, link, true, false, false, true},
      {otherPort, web::NavigationType::Other, false, true, false, false},
      {"mailto:someone@example.org", link, true, false, false, true},
      // The page's own script clicking a link, or moving the page, is no tap: nothing opens.
      {"https://www.example.org/", link, false, false, false, false},
      {"https://www.example.org/", web::NavigationType::Other, false, false, false, false},
      {"javascript:alert(1)", link, true, false, false, false},
      {" JavaScript:alert(1)", link, true, false, false, false},
      {"data:text/html,<b>hi</b>", web::NavigationType::Other, false, false, false, false},
      {"file:///etc/hostname", link, true, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url + (c.tap ? " tapped" : " untapped"));
    // Built by hand, so redirects, taps and unusual schemes can be tried without a server or page
    // that produces them.
    web::NavigationAction action;
    action.url = c.url;
    action.type = c.type;
    action.redirect = c.redirect;
    action.userGesture = c.tap;
    // Only the question is put to the delegate. Nothing loads even when the answer is true, so the
    // web view stays on the first page and the rows do not affect each other.
    EXPECT_EQ(page->webViewShouldStartNavigation(*page->webView(), action), c.allowed);
    auto gate = gateShown();
    EXPECT_EQ(gate != nullptr, c.gate);
    // The gate must receive the address exactly as the link gave it.
    if (gate) {
      EXPECT_EQ(gate->url(), c.url);
    }
  }
  // Each gate was closed, not passed, so no address may have left the application.
  EXPECT_TRUE(ui::Application::sharedApplication()->openedURLs().empty());
  ui::Application::sharedApplication()->setDelegate(nullptr);
}

// A page whose own script keeps clicking its link to another site, and moving itself there.
class SettingsWebViewScriptedPageTest : public SettingsWebViewControllerTest {
 protected:
  SettingsWebViewScriptedPageTest() : SettingsWebViewControllerTest(/*editableData=*/true) {}
};

TEST_F(SettingsWebViewScriptedPageTest, APagesOwnScriptNeverRaisesTheGate) {
  // The unnamed stream closes at the end of this statement, so the file is complete before the
  // page is opened. Every 50 ms the script makes one try: odd tries click the link, even ones set
  // location.href, so both ways of leaving are exercised.
  std::ofstream(dataFolder() + "/web/restless.html") << R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Restless</title></head><body>
<a id="away" href="https://www.example.org/help">Help</a>
<script>
var tries = 0;
setInterval(function() {
  tries++;
  if (tries % 2) document.getElementById('away').click(); else location.href = 'https://www.example.org/other';
  document.title = 'tries ' + tries;
}, 50);
</script></body></html>)";
  auto delegate = std::make_shared<AppDelegate>();
  ui::Application::sharedApplication()->setDelegate(delegate);
  std::vector<std::string> lines;
  // Keeps only this class's lines, so that logging from elsewhere cannot upset the count below.
  platform::Log::setSink([&](const std::string& line) {
    if (line.find("SettingsWebViewController") != std::string::npos) lines.push_back(line);
  });
  open(site("restless.html"));
  bool tried = runUntil([&] {
    // The page counts its tries in its title; the loop may look only after several more.
    const std::string title = page->webView()->title();
    // rfind with position 0 tests for a prefix, and 6 is the length of that prefix: "tries 8"
    // gives 8, while the starting title "Restless" gives 0.
    int tries = title.rfind("tries ", 0) == 0 ? std::atoi(title.c_str() + 6) : 0;
    // Eight tries make four of each kind. A gate also ends the wait, so a wrongly raised one shows
    // up in the checks below and not as a timeout.
    return tries >= 8 || delegate->parentExitViewController() != nullptr;
  }, 60);
  // The sink refers to the local vector, so it is replaced before the ASSERT, which can leave the
  // test early.
  platform::Log::setSink({});
  ASSERT_TRUE(tried) << "title \"" << page->webView()->title() << "\" at " << page->webView()->url() << ", " << lines.size() << " lines";
  // Leaves time for a gate that is slow to appear before the test concludes that there is none.
  advance(1);
  EXPECT_EQ(delegate->parentExitViewController(), nullptr);
  EXPECT_EQ(page->presentedViewController(), nullptr);
  EXPECT_EQ(page->webView()->url(), site("restless.html"));
  // At least eight refusals lead to one line, because scriptedExitLogged_ stays set for the life
  // of the page object.
  EXPECT_EQ(lines.size(), 1u) << "refused, and said once";

  // The viewer's tap on the same link still asks for a grown-up.
  click("away");
  ASSERT_TRUE(runUntil([&] { return delegate->parentExitViewController() != nullptr; }, 30));
  EXPECT_EQ(delegate->parentExitViewController()->url(), "https://www.example.org/help");
  advance(1);
  delegate->closeButtonPressed();
  ui::Application::sharedApplication()->setDelegate(nullptr);
}

TEST_F(SettingsWebViewControllerTest, OnlyANamedPageIsTrackedOnceWhenItLoads) {
  open(site("terms.html"));
  EXPECT_TRUE(tracked.empty());
  // The first page has to go before root can present the second.
  root->dismissViewControllerAnimatedCompletion(false, nullptr);
  advance(1);

  open(site("privacy.html"), "privacy policy");
  // No wait for the load is needed, since viewDidLoad sends the event itself. The unnamed page
  // added nothing, so the single entry belongs to this one.
  ASSERT_EQ(tracked.size(), 1u);
  EXPECT_EQ(tracked[0].value("PAGESTART", ""), "PAGESTART");
  // Comparing the whole serialised text means that an extra key would fail the test too.
  EXPECT_EQ(tracked[0]["trackable"]["contextData"].dump(), R"({"pagetype":"settings","subpage":"privacy policy"})");
}

TEST_F(SettingsWebViewControllerTest, TheToolbarTakesTheBrandsLook) {
  // The second brand's buttons are white: the picture behind them is what makes them readable.
  struct Case {
    const char* brand;
    bool greenReload;
    bool background;
  } cases[] = {{"zev", false, false}, {"zqv", true, true}, {"zsp", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.brand);
    // Set before the page is made, because applyBrandUI asks for the brand while the view loads.
    platform::Bundle::setMainBrand(c.brand);
    auto p = std::make_shared<SettingsWebViewController>();
    // Loading the view is enough to run viewDidLoad and the tinting. The page has no address and
    // is never presented, so no web page is fetched.
    p->loadViewIfNeeded();
    // Worked out anew for each brand, with the same fallback to black that applyBrandUI uses.
    auto tint = ZelvorColors::settingsDefaultFontColor().value_or(ui::Color::blackColor());
    EXPECT_EQ(p->closeButton()->tintColor(), tint);
    EXPECT_EQ(p->topBar()->tintColor(), tint);
    EXPECT_EQ(p->reloadButton()->tintColor(), c.greenReload ? ui::Color::greenColor() : tint);
    // The picture is expected as the toolbar's rearmost subview. The cast gives null for another
    // kind of view, and an image view without an image counts as no background as well.
    auto behind = std::dynamic_pointer_cast<ui::ImageView>(p->topBar()->subviews().front());
    EXPECT_EQ(behind && behind->image(), c.background);
    // Drops the shared objects, so that nothing they hold for one brand answers for the next.
    platform::Singletons::resetForTesting();
  }
}

}  // namespace
