/*
 * Drives web views against pages served over HTTP and judges them by what a caller can observe:
 * delegate calls, address and title, script values and drawn pixels. Loading is asynchronous, so a
 * test notes a count in its recorder, starts the action and pumps the run loop until the count
 * grows or time runs out; load() and eval() wrap this pattern. Where a refusal gives no callback
 * to wait for, settle() lets time pass before the unchanged state is checked. Navigation is
 * steered by replacing the recorder's rule, which can happen in the middle of a test.
 */
#include "platform/web/WebView.h"

#include "platform/ui/EventInjector.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "platform/web/WebDisplay.h"
#include "testing/BackendFixture.h"

#include <memory>
#include <map>
#include <string>
#include <vector>

namespace {

// What a web view told its delegate, and the navigation rule under test.
struct Recorder : web::WebViewDelegate {
  // In the order of asking, so back() is the newest request. Refused requests are kept too,
  // because the hook records before it decides.
  std::vector<web::NavigationAction> asked;
  // Allows everything until a test assigns its own rule; the new rule applies from the next
  // request on.
  std::function<bool(const web::NavigationAction&)> decide = [](const web::NavigationAction&) { return true; };
  int started = 0;
  int finished = 0;
  std::vector<platform::Error> failures;
  std::vector<std::pair<std::string, platform::Value>> messages;

  bool webViewShouldStartNavigation(web::WebView&, const web::NavigationAction& a) override {
    asked.push_back(a);
    return decide(a);
  }
  void webViewDidStartLoad(web::WebView&) override { ++started; }
  void webViewDidFinishLoad(web::WebView&) override { ++finished; }
  void webViewDidFailLoadWithError(web::WebView&, const platform::Error& e) override { failures.push_back(e); }
  void webViewDidReceiveScriptMessage(web::WebView&, const std::string& name, const platform::Value& body) override {
    messages.emplace_back(name, body);
  }
  // Gives the first request whose address contains the text, or null. With several matches the
  // oldest wins, so a later request for the same page is not seen. The pointer goes into the
  // vector and holds only until another navigation is recorded.
  const web::NavigationAction* askedFor(const std::string& urlPart) const {
    for (auto& a : asked)
      if (a.url.find(urlPart) != std::string::npos) return &a;
    return nullptr;
  }
};

// Pages come from the in-process back end; every test process shares one display (an Xvfb of its own when the
// machine has none), started once for the suite.
class WebViewTest : public BackendTest {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(web::Display::ensure()) << web::Display::reason(); }

  void SetUp() override {
    BackendTest::SetUp();
    view = std::make_shared<web::WebView>();
    view->setFrame({0, 0, 320, 480});
    recorder = std::make_shared<Recorder>();
    // The view keeps only a weak reference, so the fixture's own pointer is what keeps the
    // recorder alive. Were it to expire, the view would act as one without a delegate: navigations
    // allowed and nothing recorded.
    view->setDelegate(recorder);
  }
  void TearDown() override {
    // The view goes first, while its recorder still exists, and both go before the base fixture is
    // torn down.
    view.reset();
    recorder.reset();
    BackendTest::TearDown();
  }

  std::string page(const std::string& name) const { return baseUrl() + "/web/" + name; }

  // Loads and waits for the load to finish (true) or fail.
  bool load(web::WebView& v, Recorder& r, const std::string& url) {
    // Both counts are taken before the load starts, so a callback that comes during loadUrl itself
    // is counted too. Comparing with earlier values lets one recorder serve several loads in a
    // test.
    int f = r.finished;
    size_t e = r.failures.size();
    v.loadUrl(url);
    runUntil([&] { return r.finished > f || r.failures.size() > e; }, 60);
    // False also when neither callback came within the 60 seconds, so tests that care about the
    // kind of failure look into the recorder's failures as well.
    return r.finished > f;
  }
  bool load(const std::string& url) { return load(*view, *recorder, url); }

  // Turns the callback into a return value by pumping the run loop until it comes. A script that
  // throws leaves the result as a default value, the same as one without a value, so a caller that
  // must tell them apart passes error.
  platform::Value eval(web::WebView& v, const std::string& script, std::optional<platform::Error>* error = nullptr) {
    bool done = false;
    platform::Value out;
    v.evaluateJavaScript(script, [&](std::optional<platform::Value> value, std::optional<platform::Error> e) {
      done = true;
      if (value) out = *value;
      // Assigned on success too, where it becomes empty, so the caller can test it directly.
      if (error) *error = e;
    });
    runUntil([&] { return done; }, 30);
    EXPECT_TRUE(done) << script;
    return out;
  }
  platform::Value eval(const std::string& script) { return eval(*view, script); }

  // Lets the engine act on a tap or a script for a moment when nothing observable is expected.
  void settle(double seconds = 0.5) { runUntil([] { return false; }, seconds); }

  std::shared_ptr<web::WebView> view;
  std::shared_ptr<Recorder> recorder;
};

TEST_F(WebViewTest, LoadsFinishOrFailWithTheirError) {
  ASSERT_TRUE(load(page("check.html")));
  EXPECT_EQ(recorder->started, 1);
  // The title is waited for separately, since it need not be there yet when the load is reported
  // as finished.
  runUntil([&] { return !view->title().empty(); }, 5);
  EXPECT_EQ(view->title(), "Web view check");
  EXPECT_EQ(view->url(), page("check.html"));
  EXPECT_TRUE(recorder->failures.empty());

  // A closed port (not a restricted one, which the engine silently turns into a blank page).
  EXPECT_FALSE(load("http://127.0.0.1:47999/"));
  // Stops the test here if the count is wrong, since the lines below index the first failure.
  ASSERT_EQ(recorder->failures.size(), 1u);
  EXPECT_FALSE(recorder->failures[0].localizedDescription().empty());
  EXPECT_EQ(recorder->failures[0].userInfo.value("NSErrorFailingURLStringKey", ""), "http://127.0.0.1:47999/");
  EXPECT_EQ(recorder->finished, 1) << "a failed load is not also reported as finished";
}

TEST_F(WebViewTest, TheDecisionHookSeesEveryKindOfNavigationAndItsAnswerHolds) {
  // Only this server's own host is allowed: "localhost" is another site to the hook.
  recorder->decide = [](const web::NavigationAction& a) { return a.url.rfind("http://127.0.0.1:", 0) == 0; };
  ASSERT_TRUE(load(page("check.html")));
  ASSERT_NE(recorder->askedFor("/web/check.html"), nullptr);
  EXPECT_EQ(recorder->askedFor("/web/check.html")->type, web::NavigationType::Other);

  // A tapped link: asked as such, and loaded.
  int finished = recorder->finished;
  eval("document.getElementById('same').click()");
  runUntil([&] { return recorder->finished > finished; }, 30);
  auto* link = recorder->askedFor("/web/terms.html");
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->type, web::NavigationType::LinkClicked);
  // The click comes from a script run by the application, and it is expected to count as a user's
  // gesture just as a finger's tap does.
  EXPECT_TRUE(link->userGesture);
  EXPECT_EQ(view->url(), page("terms.html"));

  // A server redirect to a refused host: asked as a redirect, refused, and the load fails.
  EXPECT_FALSE(load(page("redirect-away")));
  auto* redirect = recorder->askedFor("localhost");
  ASSERT_NE(redirect, nullptr);
  EXPECT_TRUE(redirect->redirect);
  ASSERT_FALSE(recorder->failures.empty());
  EXPECT_EQ(recorder->failures.back().code, web::kWebKitErrorFrameLoadInterruptedByPolicyChange);
  EXPECT_NE(view->url().find("127.0.0.1"), std::string::npos);

  // A redirect within the site is asked too, and followed.
  ASSERT_TRUE(load(page("redirect-home")));
  // The address is that of the page the redirect led to, not the one that was asked for.
  EXPECT_EQ(view->url(), page("terms.html"));
}

TEST_F(WebViewTest, NewWindowsOpenOnlyThroughTheHookAndInThisView) {
  ASSERT_TRUE(load(page("check.html")));

  // target=_blank, allowed: it opens here, asked once.
  int finished = recorder->finished;
  eval("document.getElementById('blank').click()");
  runUntil([&] { return recorder->finished > finished; }, 30);
  auto* blank = recorder->askedFor("privacy.html");
  ASSERT_NE(blank, nullptr);
  EXPECT_TRUE(blank->newWindow);
  EXPECT_EQ(view->url(), page("privacy.html"));

  // window.open, refused: asked, nothing loads.
  recorder->decide = [](const web::NavigationAction& a) { return !a.newWindow; };
  // The view has moved on to the privacy page, so the page with openWindow() is loaded again. The
  // new rule lets this through, as a plain load is not a new-window request.
  ASSERT_TRUE(load(page("check.html")));
  eval("openWindow()");
  settle();
  auto* opened = recorder->askedFor("links.html");
  ASSERT_NE(opened, nullptr);
  EXPECT_TRUE(opened->newWindow);
  EXPECT_EQ(view->url(), page("check.html"));
}

TEST_F(WebViewTest, ScriptLinksAskTheHookAndFileLinksNeverLoad) {
  // The hook refuses script addresses; a file address is refused before the hook is asked.
  bool allowScripts = false;
  // allowScripts is captured by reference, so setting it later changes the rule in place. While it
  // is false, an address starting with "javascript:" gives 0 from rfind and is refused, while
  // other addresses pass.
  recorder->decide = [&](const web::NavigationAction& a) { return allowScripts || a.url.rfind("javascript:", 0) != 0; };
  ASSERT_TRUE(load(page("check.html")));
  // Marks where the requests of the file attempts would begin; the loop below looks from here on
  // and expects none that starts with "file:".
  size_t asked = recorder->asked.size();
  eval("document.getElementById('file').click()");
  settle();
  EXPECT_EQ(view->url(), page("check.html"));
  view->loadUrl("file:///etc/hostname");
  settle();
  EXPECT_EQ(view->url(), page("check.html"));
  for (size_t i = asked; i < recorder->asked.size(); ++i) EXPECT_NE(recorder->asked[i].url.rfind("file:", 0), 0u);

  eval("document.getElementById('js').click()");
  settle();
  auto* script = recorder->askedFor("javascript:");
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(script->type, web::NavigationType::LinkClicked);
  // Read from the document itself, not from the view's title, which could lag behind. The link's
  // script sets the title to "ran", so the old title proves it did not run.
  EXPECT_EQ(eval("document.title"), "Web view check") << "the refused script link ran";

  allowScripts = true;
  eval("document.getElementById('js').click()");
  runUntil([&] { return view->title() == "ran"; }, 5);
  EXPECT_EQ(eval("document.title"), "ran");
}

TEST_F(WebViewTest, BackAndForwardFollowTheHistory) {
  EXPECT_FALSE(view->canGoBack());
  ASSERT_TRUE(load(page("terms.html")));
  // The first page has nothing behind it: the empty view that preceded it is not a step in the
  // history.
  EXPECT_FALSE(view->canGoBack());
  ASSERT_TRUE(load(page("privacy.html")));
  EXPECT_TRUE(view->canGoBack());
  EXPECT_FALSE(view->canGoForward());

  int finished = recorder->finished;
  view->goBack();
  // Waits for both the finished load and the expected address, so the checks below do not run
  // halfway through the step.
  runUntil([&] { return recorder->finished > finished && view->url() == page("terms.html"); }, 30);
  EXPECT_EQ(view->url(), page("terms.html"));
  EXPECT_TRUE(view->canGoForward());
  EXPECT_EQ(recorder->asked.back().type, web::NavigationType::BackForward);

  finished = recorder->finished;
  view->goForward();
  runUntil([&] { return recorder->finished > finished && view->url() == page("privacy.html"); }, 30);
  EXPECT_EQ(view->url(), page("privacy.html"));
  EXPECT_FALSE(view->canGoForward());
}

TEST_F(WebViewTest, ScriptsGiveTheirValueOrTheirErrorAndPagesPostMessages) {
  view->addScriptMessageHandler("app");
  ASSERT_TRUE(load(page("check.html")));
  // The parentheses make the braces an object literal; without them the script would start with a
  // block.
  auto value = eval("({n: 1 + 2, s: document.title, list: [true, null]})");
  EXPECT_EQ(value.value("n", 0), 3);
  EXPECT_EQ(value.value("s", ""), "Web view check");
  EXPECT_EQ(value["list"].dump(), "[true,null]");
  EXPECT_TRUE(eval("undefined").is_null());

  std::optional<platform::Error> error;
  // The thrown error arrives through the callback's second argument, so the returned value is of
  // no use here.
  eval(*view, "throw new Error('boom')", &error);
  ASSERT_TRUE(error);
  EXPECT_NE(error->localizedDescription().find("boom"), std::string::npos);

  eval("window.webkit.messageHandlers.app.postMessage({kind: 'hello', n: 7})");
  // A posted message travels separately from the script's own result, so it may arrive after
  // eval() has returned.
  runUntil([&] { return !recorder->messages.empty(); }, 5);
  ASSERT_EQ(recorder->messages.size(), 1u);
  EXPECT_EQ(recorder->messages[0].first, "app");
  EXPECT_EQ(recorder->messages[0].second.value("kind", ""), "hello");
  EXPECT_EQ(recorder->messages[0].second.value("n", 0), 7);

  // A name that was never added does not exist for the page.
  EXPECT_EQ(eval("typeof (window.webkit.messageHandlers.other)"), "undefined");
}

TEST_F(WebViewTest, EachWebViewKeepsItsOwnCookies) {
  ASSERT_TRUE(load(baseUrl() + "/debug/cookie?name=seen&value=yes"));
  ASSERT_TRUE(load(page("check.html")));
  // The first load only makes the server set the cookie; reading it from another page of the same
  // host shows that this view kept it between loads.
  EXPECT_EQ(eval("document.cookie"), "seen=yes");

  auto other = std::make_shared<web::WebView>();
  auto otherRecorder = std::make_shared<Recorder>();
  other->setDelegate(otherRecorder);
  ASSERT_TRUE(load(*other, *otherRecorder, page("check.html")));
  EXPECT_EQ(eval(*other, "document.cookie"), "");
}

TEST_F(WebViewTest, APageCannotReadALocalFile) {
  view->addScriptMessageHandler("probe");
  ASSERT_TRUE(load(page("check.html")));
  eval("readLocalFile()");
  runUntil([&] { return !recorder->messages.empty(); }, 30);
  ASSERT_EQ(recorder->messages.size(), 1u);
  // The default is true, so a message without this field fails the test instead of passing as a
  // refused read.
  EXPECT_EQ(recorder->messages[0].second.value("read", true), false);
  EXPECT_FALSE(recorder->messages[0].second.contains("text"));
}

TEST_F(WebViewTest, AServerRedirectToALocalFileFailsAndIsNotFollowed) {
  EXPECT_FALSE(load(baseUrl() + "/debug/redirect-to-file"));
  ASSERT_FALSE(recorder->failures.empty());
  // Nothing more happens: the page is not loaded again and again.
  int started = recorder->started;
  size_t failures = recorder->failures.size();
  // Longer than the usual pause, to give a repeated attempt time to show up in the counts.
  settle(3);
  EXPECT_EQ(recorder->started, started);
  EXPECT_EQ(recorder->failures.size(), failures);
  EXPECT_EQ(view->url().rfind("file:", 0), std::string::npos) << view->url();
  // The page still loads what it is asked next.
  EXPECT_TRUE(load(page("check.html")));
}

TEST_F(WebViewTest, APageKeptToItsHostsReachesNoOther) {
  // The same server under another name: "localhost" is another host to the rule.
  std::string own = baseUrl(), other = baseUrl();
  ASSERT_EQ(other.find("127.0.0.1"), 7u);
  other.replace(7, 9, "localhost");
  // The no-cors mode lets a fetch from another origin succeed without the server's consent, so a
  // failure means that the request was blocked and not that its answer was unreadable. The random
  // query keeps the image from being answered out of a cache.
  const std::string probe = R"(
    const tell = (what, ok) => window.webkit.messageHandlers.probe.postMessage({what: what, ok: ok});
    fetch(OWN + '/debug/echo', {mode: 'no-cors'}).then(() => tell('own', true), () => tell('own', false));
    fetch(OTHER + '/debug/echo', {mode: 'no-cors'}).then(() => tell('fetch', true), () => tell('fetch', false));
    const img = new Image();
    img.onload = () => tell('image', true);
    img.onerror = () => tell('image', false);
    img.src = OTHER + '/debug/image.png?' + Math.random();
    0;
  )";
  auto results = [&](web::WebView& v, Recorder& r) {
    r.messages.clear();
    std::string script = probe;
    // The placeholders are replaced by the addresses as JSON strings, quotes included, which are
    // valid script literals. The inner loop ends because the inserted addresses contain neither
    // placeholder.
    for (auto [name, value] : {std::pair{"OWN", own}, std::pair{"OTHER", other}})
      for (size_t at; (at = script.find(name)) != std::string::npos;)
        script.replace(at, std::string(name).size(), platform::Value(value).dump());
    eval(v, script);
    // Three reports are expected, in no fixed order; the map sorts them by name so that they can
    // be compared as a whole.
    runUntil([&] { return r.messages.size() >= 3; }, 30);
    std::map<std::string, bool> out;
    for (auto& [name, body] : r.messages) out[body.value("what", "")] = body.value("ok", false);
    return out;
  };

  // Unrestricted, the page reaches the other host...
  view->addScriptMessageHandler("probe");
  ASSERT_TRUE(load(page("check.html")));
  // Shows first that the other host can be reached at all, without which the blocked results below
  // would prove nothing.
  EXPECT_EQ(results(*view, *recorder), (std::map<std::string, bool>{{"fetch", true}, {"image", true}, {"own", true}}));

  // ...kept to its own, it reaches that one only; the page itself still loads.
  auto kept = std::make_shared<web::WebView>();
  kept->setFrame({0, 0, 320, 480});
  auto keptRecorder = std::make_shared<Recorder>();
  kept->setDelegate(keptRecorder);
  kept->addScriptMessageHandler("probe");
  // Set before the load, since it holds for later loads. "bad host/" is not a plain host name and
  // is left out, which must not undo the rule for the other entries.
  kept->restrictLoadsToHosts({"127.0.0.1", "bad host/", "example.org"});
  ASSERT_TRUE(load(*kept, *keptRecorder, page("check.html")));
  EXPECT_EQ(results(*kept, *keptRecorder),
            (std::map<std::string, bool>{{"fetch", false}, {"image", false}, {"own", true}}));
  // A page of the other host is blocked as a whole.
  EXPECT_FALSE(load(*kept, *keptRecorder, other + "/web/check.html"));
}

TEST_F(WebViewTest, AWindowScreenshotShowsThePageAsTheEngineDrewIt) {
  auto window = ui::Window::initWithFrame({0, 0, 200, 300});
  window->setBackgroundColor(ui::Color::whiteColor());
  view->setFrame({0, 0, 200, 300});
  window->addSubview(view);
  // Gives the view its place and size before the page loads, so that the page is laid out for this
  // window.
  window->layoutIfNeeded();
  ASSERT_TRUE(load(page("check.html")));  // a red page
  bool snapped = false;
  view->takeSnapshot([&](bool ok) { snapped = ok; });
  // A failed picture leaves the flag false, so the wait then runs to its limit and the assertion
  // below reports it.
  runUntil([&] { return snapped; }, 30);
  ASSERT_TRUE(snapped);
  auto snapshot = view->snapshot();
  ASSERT_TRUE(snapshot);
  auto bitmap = ui::Renderer::snapshotWindow(*window);
  ASSERT_TRUE(bitmap);
  // The page is drawn at the window's pixel size, so it fills the view without scaling.
  EXPECT_EQ(snapshot->width, bitmap->width);
  EXPECT_EQ(snapshot->height, bitmap->height);
  // Samples the middle of the width at three quarters of the height: in a bitmap of 400 by 600
  // that is pixel (200, 450).
  std::uint32_t centre = bitmap->pixel(bitmap->width / 2, bitmap->height * 3 / 4);
  // The mask drops the top byte, so only the colour is compared: 0xffff0000 becomes 0xff0000, pure
  // red.
  EXPECT_EQ(centre & 0x00ffffffu, 0xff0000u) << std::hex << centre;
}

TEST_F(WebViewTest, AFingerTapsLinksAndDragsScrollThePage) {
  auto window = ui::Window::initWithFrame({0, 0, 320, 480});
  window->makeKeyWindow();
  window->addSubview(view);
  window->layoutIfNeeded();
  ASSERT_TRUE(load(page("terms.html")));
  ui::EventInjector finger(window);

  // The finger moves up by 300 points, which pushes the page down its length and makes scrollY
  // positive.
  finger.drag({160, 400}, {160, 100}, 6);
  // The condition itself calls eval(), which pumps the run loop again inside this wait.
  runUntil([&] { return eval("window.scrollY").get<double>() > 0; }, 5);
  EXPECT_GT(eval("window.scrollY").get<double>(), 0);

  // Where the privacy link is now, in the view's points.
  auto box = eval("(function() { var r = document.getElementById('privacy').getBoundingClientRect();"
                  " return [r.left + r.width / 2, r.top + r.height / 2]; })()");
  // The rectangle is relative to the visible part of the page, so it already includes the
  // scrolling above. A link at left 20 with width 100 gives x = 70. Page pixels equal the view's
  // points and the view sits at the window's origin, so the values serve directly as a tap
  // position.
  ASSERT_TRUE(box.is_array());
  int finished = recorder->finished;
  finger.tap({box[0].get<double>(), box[1].get<double>()});
  runUntil([&] { return recorder->finished > finished; }, 30);
  auto* link = recorder->askedFor("privacy.html");
  ASSERT_NE(link, nullptr);
  EXPECT_TRUE(link->userGesture);
  EXPECT_EQ(view->url(), page("privacy.html"));
}

TEST_F(WebViewTest, KeysReachTheFieldATapFocusedAndReturnSubmitsItsForm) {
  auto window = ui::Window::initWithFrame({0, 0, 320, 480});
  window->makeKeyWindow();
  window->addSubview(view);
  window->layoutIfNeeded();
  // load() takes only addresses, so this test does the same counting and waiting itself for a page
  // given as a string.
  int finished = recorder->finished;
  view->loadHtmlString(
      "<body style='margin:0'><form action='" + page("terms.html") + "'>"
      "<input id='name' name='name' style='display:block;height:40px;width:300px'>"
      "<p id='text' style='height:40px'>not a field</p></form></body>",
      baseUrl());
  runUntil([&] { return recorder->finished > finished; }, 60);
  ui::EventInjector finger(window);

  // Off a field the keys have nowhere to go.
  finger.tap({100, 60});
  settle();
  EXPECT_FALSE(view->isFirstResponder());
  EXPECT_FALSE(finger.typeText("x"));

  // The field starts at the top of the page and is 40 points high, so y = 20 hits it, while y = 60
  // above lay below it.
  finger.tap({100, 20});
  ASSERT_TRUE(runUntil([&] { return view->isFirstResponder(); }, 10));
  EXPECT_TRUE(ui::Keyboard::keyboardViewInWindow(*window));
  // After "An" come x, a quote and é, which the three deletes remove, and "na" completes "Anna".
  // The quote checks that typed text reaches the page unharmed, and é, two bytes in UTF-8, must go
  // with a single delete.
  EXPECT_TRUE(finger.typeText("Anx\"é\b\b\bna"));
  EXPECT_EQ(eval("document.getElementById('name').value"), "Anna");

  // Return submits the form with what was typed.
  finished = recorder->finished;
  finger.typeText("\n");
  runUntil([&] { return recorder->finished > finished; }, 30);
  // A form without a method sends its fields in the address, so the typed value can be read from
  // there.
  EXPECT_EQ(view->url(), page("terms.html") + "?name=Anna");

  // A tap away from a field (above the keyboard) gives up the keys.
  finger.tap({10, 10});
  ASSERT_TRUE(runUntil([&] { return !view->isFirstResponder(); }, 10));
  EXPECT_FALSE(ui::Keyboard::keyboardViewInWindow(*window));
}

TEST_F(WebViewTest, WithoutScrollingThePageKeepsItsPlace) {
  // Set before there is a page, so the setting has to carry over to the one loaded next.
  view->setScrollEnabled(false);
  ASSERT_TRUE(load(page("terms.html")));
  // Both the root element and the body are checked, since the overflow of either can decide
  // whether the page scrolls.
  EXPECT_EQ(eval("getComputedStyle(document.documentElement).overflow"), "hidden");
  EXPECT_EQ(eval("getComputedStyle(document.body).overflow"), "hidden");
}

}  // namespace
