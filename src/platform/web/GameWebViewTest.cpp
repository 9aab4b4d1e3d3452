// The game page's web view on the engine: the host's pause, resume and close reach one of our game pages
// through the bridge, a namespace that is not a plain identifier never reaches a script, and taps land on the
// page at their point (a matching pair scores).

#include "platform/web/GameWebView.h"

#include "platform/ui/EventInjector.h"
#include "platform/ui/Window.h"
#include "platform/web/WebDisplay.h"
#include "testing/BackendFixture.h"

#include <memory>
#include <string>

namespace {

using web::GameWebView;

struct Loads : web::WebViewDelegate {
  int finished = 0, failed = 0;
  void webViewDidFinishLoad(web::WebView&) override { ++finished; }
  void webViewDidFailLoadWithError(web::WebView&, const platform::Error&) override { ++failed; }
};

class GameWebViewTest : public BackendTest {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(web::Display::ensure()) << web::Display::reason(); }

  platform::Value eval(const std::string& script) {
    bool done = false;
    platform::Value out;
    view->evaluateJavaScript(script, [&](std::optional<platform::Value> v, std::optional<platform::Error>) {
      done = true;
      if (v) out = *v;
    });
    runUntil([&] { return done; }, 30);
    return out;
  }
  platform::Value state() { return eval("ZelvorGames.state()"); }
  bool send(const std::string& ns, GameWebView::HostEvent e) {
    bool done = false;
    bool sent = view->sendHostEvent(ns, e, [&](std::optional<platform::Value>, std::optional<platform::Error>) { done = true; });
    if (sent) runUntil([&] { return done; }, 30);
    return sent;
  }

  std::shared_ptr<GameWebView> view = std::make_shared<GameWebView>();
  std::shared_ptr<Loads> loads = std::make_shared<Loads>();
};

TEST(GameWebViewNamespace, OnlyPlainIdentifierPathsMakeAScript) {
  struct Case {
    const char* ns;
    bool plain;
  } cases[] = {
      {"ZelvorGames", true}, {"studio.games_2", true}, {"$a._b", true},
      {"", false}, {"a.", false}, {".a", false}, {"a..b", false}, {"2a", false}, {"a b", false},
      {"a;alert(1)", false}, {"a[\"x\"]", false}, {"a()", false}, {"a\n", false}, {"é", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GameWebView::isPlainIdentifierPath(c.ns), c.plain) << c.ns;
    EXPECT_EQ(GameWebView::hostEventScript(c.ns, GameWebView::HostEvent::Close).has_value(), c.plain) << c.ns;
  }
}

TEST_F(GameWebViewTest, TheHostPausesResumesAndClosesTheGameAndTapsScore) {
  auto window = ui::Window::initWithFrame({0, 0, 320, 480});
  window->makeKeyWindow();
  view->setFrame({0, 0, 320, 480});
  window->addSubview(view);
  window->layoutIfNeeded();
  view->setDelegate(loads);
  view->loadUrl(baseUrl() + "/web/games/match.html?configUrl=" + baseUrl() + "/web/games/config-004.json");
  ASSERT_TRUE(runUntil([&] { return loads->finished > 0 || loads->failed > 0; }, 60));
  ASSERT_EQ(loads->failed, 0);
  ASSERT_TRUE(runUntil([&] { return state().is_object(); }, 10));

  // The circle pair: the first card of the top row and the last of the second row (four columns, three rows
  // under a band of 15 %).
  ui::EventInjector finger(window);
  double row = 480 * 0.85 / 3;
  finger.tap({40, 480 * 0.15 + row / 2});
  finger.tap({280, 480 * 0.15 + row * 1.5});
  ASSERT_TRUE(runUntil([&] { return state().value("score", 0) == 1; }, 10)) << state().dump();

  EXPECT_TRUE(send("ZelvorGames", GameWebView::HostEvent::Pause));
  EXPECT_TRUE(state().value("paused", false));
  EXPECT_TRUE(send("ZelvorGames", GameWebView::HostEvent::Resume));
  EXPECT_FALSE(state().value("paused", true));
  // A namespace the page does not have runs nothing; one that is not an identifier is refused.
  EXPECT_TRUE(send("Missing.Games", GameWebView::HostEvent::Close));
  EXPECT_FALSE(state().value("closed", true));
  EXPECT_FALSE(send("ZelvorGames;ZelvorGames.GameApis.onClose()", GameWebView::HostEvent::Pause));
  EXPECT_FALSE(state().value("closed", true));
  EXPECT_TRUE(send("ZelvorGames", GameWebView::HostEvent::Close));
  EXPECT_TRUE(state().value("closed", false));
}

}  // namespace
