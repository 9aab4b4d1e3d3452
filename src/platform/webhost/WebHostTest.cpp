// The program's side of the web engine's process: what its web views see when that process ends under them.

#include "platform/web/RemoteWebEngine.h"
#include "platform/web/WebDisplay.h"
#include "platform/web/WebView.h"
#include "testing/BackendFixture.h"

#include <signal.h>
#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct LoadRecorder : web::WebViewDelegate {
  int finished = 0;
  std::vector<platform::Error> failures;
  void webViewDidFinishLoad(web::WebView&) override { ++finished; }
  void webViewDidFailLoadWithError(web::WebView&, const platform::Error& e) override { failures.push_back(e); }
};

// The engine's processes this test program started (its children of that name).
std::vector<pid_t> engineProcesses() {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    auto open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    std::string state;
    long ppid = 0;
    rest >> state >> ppid;
    if (ppid == getpid() && state != "Z" && line.substr(open + 1, close - open - 1) == "zelvor-web-host")
      found.push_back(pid_t(std::stol(entry.path().filename().string())));
  }
  return found;
}

class WebHostTest : public BackendTest {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(web::Display::ensure()) << web::Display::reason(); }

  std::string page(const std::string& name) const { return baseUrl() + "/web/" + name; }
};

TEST_F(WebHostTest, WhenTheEnginesProcessEndsItsPagesFailAndTheNextWebViewStartsAnother) {
  auto view = std::make_shared<web::WebView>();
  auto recorder = std::make_shared<LoadRecorder>();
  view->setDelegate(recorder);
  view->loadUrl(page("check.html"));
  ASSERT_TRUE(runUntil([&] { return recorder->finished == 1; }, 60));
  auto before = engineProcesses();
  ASSERT_EQ(before.size(), 1u);

  // A load under way when the process goes fails with the engine's end; so does a script asked after it.
  view->loadUrl(page("check.html"));
  kill(before[0], SIGKILL);
  ASSERT_TRUE(runUntil([&] { return !recorder->failures.empty(); }, 30));
  EXPECT_EQ(recorder->failures[0].code, web::kWebKitErrorEngineEnded);
  EXPECT_FALSE(view->isLoading());
  std::optional<platform::Error> scriptError;
  view->evaluateJavaScript("1 + 1", [&](std::optional<platform::Value>, std::optional<platform::Error> e) {
    scriptError = e;
  });
  ASSERT_TRUE(scriptError.has_value());
  EXPECT_EQ(scriptError->code, web::kWebKitErrorEngineEnded);
  EXPECT_EQ(recorder->finished, 1);

  // The next web view has a process of its own again, and its pages load.
  auto next = std::make_shared<web::WebView>();
  auto nextRecorder = std::make_shared<LoadRecorder>();
  next->setDelegate(nextRecorder);
  next->loadUrl(page("check.html"));
  ASSERT_TRUE(runUntil([&] { return nextRecorder->finished == 1; }, 60));
  auto after = engineProcesses();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_NE(after[0], before[0]);
  EXPECT_TRUE(nextRecorder->failures.empty());
}

TEST_F(WebHostTest, AShownPageWhoseEngineEndedFailsAndItsNextLoadGoesToANewProcess) {
  auto view = std::make_shared<web::WebView>();
  auto recorder = std::make_shared<LoadRecorder>();
  view->setDelegate(recorder);
  view->setCustomUserAgent("ZelvorTest/1");
  view->loadUrl(page("check.html"));
  ASSERT_TRUE(runUntil([&] { return recorder->finished == 1; }, 60));
  auto before = engineProcesses();
  ASSERT_EQ(before.size(), 1u);

  // Nothing was loading: the page shown is gone all the same, and its screen hears so.
  kill(before[0], SIGKILL);
  ASSERT_TRUE(runUntil([&] { return !recorder->failures.empty(); }, 30));
  EXPECT_EQ(recorder->failures[0].code, web::kWebKitErrorEngineEnded);

  // Reload (a screen's "try again") loads the same page again, in a new process, with what the view was told.
  view->reload();
  ASSERT_TRUE(runUntil([&] { return recorder->finished == 2; }, 60));
  EXPECT_EQ(recorder->failures.size(), 1u);
  auto after = engineProcesses();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_NE(after[0], before[0]);
  EXPECT_EQ(view->url(), page("check.html"));
  std::optional<platform::Value> agent;
  view->evaluateJavaScript("navigator.userAgent",
                           [&](std::optional<platform::Value> v, std::optional<platform::Error>) { agent = v; });
  ASSERT_TRUE(runUntil([&] { return agent.has_value(); }, 30));
  EXPECT_EQ(agent->is_string() ? agent->get<std::string>() : "", "ZelvorTest/1");
}

}  // namespace
