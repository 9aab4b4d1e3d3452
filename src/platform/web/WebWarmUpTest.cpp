#include "platform/web/WebWarmUp.h"

#include "platform/web/WebDisplay.h"
#include "platform/web/WebEngine.h"
#include "platform/web/WebView.h"
#include "testing/BackendFixture.h"

#include <memory>

namespace {

using State = web::WebWarmUp::State;

struct LoadEnds : web::WebViewDelegate {
  int finished = 0;
  int failed = 0;
  void webViewDidFinishLoad(web::WebView&) override { ++finished; }
  void webViewDidFailLoadWithError(web::WebView&, const platform::Error&) override { ++failed; }
};

class WebWarmUpTest : public BackendTest {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(web::Display::ensure()) << web::Display::reason(); }
  void TearDown() override {
    web::WebWarmUp::resetForTesting();
    BackendTest::TearDown();
  }
  static bool warmUpOver() {
    auto s = web::WebWarmUp::state();
    return s != State::LoadingEngine && s != State::Preparing;
  }
};

// The first web view after the warm-up takes the page it prepared (whose web process is up), loads into it
// as into any page, and finds no history of the warm-up; the warm-up starts once, and later web views make
// their own pages.
TEST_F(WebWarmUpTest, TheFirstWebViewAfterItTakesThePreparedPage) {
  auto* engine = web::WebEngine::shared();
  web::WebWarmUp::start();
  ASSERT_TRUE(runUntil(warmUpOver, 60));
  ASSERT_EQ(web::WebWarmUp::state(), State::Ready);
  EXPECT_TRUE(engine->hasSparePage());

  auto view = std::make_shared<web::WebView>();
  view->setFrame({0, 0, 320, 480});
  auto ends = std::make_shared<LoadEnds>();
  view->setDelegate(ends);
  EXPECT_EQ(web::WebWarmUp::state(), State::Used);
  EXPECT_FALSE(engine->hasSparePage());
  view->loadUrl(baseUrl() + "/web/terms.html");
  ASSERT_TRUE(runUntil([&] { return ends->finished > 0 || ends->failed > 0; }, 60));
  EXPECT_EQ(ends->finished, 1);
  // The engine may tell the page's title a moment after its load finished (seen on a loaded two-core machine).
  EXPECT_TRUE(runUntil([&] { return !view->title().empty(); }, 10));
  EXPECT_FALSE(view->canGoBack());

  web::WebWarmUp::start();
  runUntil([] { return false; }, 0.2);
  EXPECT_EQ(web::WebWarmUp::state(), State::Used);
  auto second = std::make_shared<web::WebView>();
  EXPECT_TRUE(second->isAvailable());
  EXPECT_FALSE(engine->hasSparePage());
}

// A web view made while the warm-up is still under way has made its own page: the warm-up makes none after it.
TEST_F(WebWarmUpTest, AWebViewMadeFirstLeavesTheWarmUpWithNothingToMake) {
  auto* engine = web::WebEngine::shared();
  web::WebWarmUp::start();
  auto view = std::make_shared<web::WebView>();
  ASSERT_TRUE(runUntil(warmUpOver, 60));
  EXPECT_EQ(web::WebWarmUp::state(), State::Skipped);
  EXPECT_FALSE(engine->hasSparePage());
  EXPECT_TRUE(view->isAvailable());
}

}  // namespace
