// Web views on the browser engine, in one run:
// - resident memory (VmRSS) of this program and of every process it started, before any web view, with the
//   web layer's display only, and with one web view showing a page of the back end; Xvfb, when the web layer
//   started it, is counted apart;
// - the time from loadUrl to the finish of that load, for a page served by the back end on loopback, in a web
//   view that already showed a page (the engine's processes are up), and for the first load of a new web view;
// - the first web view after the main view, in the program itself (zelvor --exit-after web-view, which loads
//   the engine from its module as any run does): a web view asked for when a viewer could first ask for one,
//   as the splash leaves the main view (until then it covers the screen and takes every tap), and once the
//   engine's warm-up is over if that is later, loads a page of the embedded back end, then another in the same
//   view. Printed beside that second load (the baseline) and the goal: the first web view ready for its load
//   150 ms after the main view has shown, that is its first load done at most 150 ms + the baseline after the
//   splash's end. Also printed: when the warm-up ended and when the splash did, after the main view's first
//   frame. Runs with the display this program uses (as on a desktop) and headless (the program starts its own
//   Xvfb). --program-runs N (default 5), --program PATH (another build, for a figure before a change).
#include "backend/Services.h"
#include "platform/foundation/RunLoop.h"
#include "platform/web/WebDisplay.h"
#include "platform/web/WebView.h"
#include "platform/webkit/WebKitEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <unistd.h>

namespace {

struct Finish : web::WebViewDelegate {
  int finished = 0;
  int failed = 0;
  void webViewDidFinishLoad(web::WebView&) override { ++finished; }
  void webViewDidFailLoadWithError(web::WebView&, const platform::Error&) override { ++failed; }
};

long rssKb(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

std::string commandOf(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

void descendants(int pid, std::set<int>& out) {
  std::string dir = "/proc/" + std::to_string(pid) + "/task";
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (auto* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream in(dir + "/" + e->d_name + "/children");
    int child;
    while (in >> child)
      if (out.insert(child).second) descendants(child, out);
  }
  closedir(d);
}

// Resident memory in MB: this process with its helpers, and Xvfb apart.
std::pair<double, double> residentMb() {
  std::set<int> pids;
  descendants(getpid(), pids);
  long program = rssKb(getpid());
  long xvfb = 0;
  for (int p : pids) (commandOf(p) == "Xvfb" ? xvfb : program) += rssKb(p);
  return {program / 1024.0, xvfb / 1024.0};
}

backend::Services* services = nullptr;
std::shared_ptr<web::WebView> view;
std::shared_ptr<Finish> finish;

double loadSeconds(web::WebView& v, Finish& f, const std::string& url) {
  int before = f.finished;
  auto start = std::chrono::steady_clock::now();
  v.loadUrl(url);
  platform::RunLoop::main().runUntil([&] { return f.finished > before || f.failed; }, 30);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_LoadToFinished(benchmark::State& state) {
  std::string url = services->baseUrl() + "/web/terms.html";
  for (auto _ : state) state.SetIterationTime(loadSeconds(*view, *finish, url));
  if (finish->failed) state.SkipWithError("a load failed");
}
BENCHMARK(BM_LoadToFinished)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_FirstLoadOfANewWebView(benchmark::State& state) {
  std::string url = services->baseUrl() + "/web/privacy.html";
  for (auto _ : state) {
    auto v = std::make_shared<web::WebView>();
    auto f = std::make_shared<Finish>();
    v->setDelegate(f);
    state.SetIterationTime(loadSeconds(*v, *f, url));
  }
}
BENCHMARK(BM_FirstLoadOfANewWebView)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

struct ProgramRun {
  double warmedAt = 0, splashEnd = 0, askedAt = 0, firstLoad = 0, doneAt = 0, nextLoad = 0;
  bool prepared = false;  // the web view took the page the warm-up had made
};

// One run of the program with --exit-after web-view; nullopt when it did not print its figures.
std::optional<ProgramRun> runProgram(const std::string& program, const std::string& dataDir, bool headless) {
  std::string command = (headless ? "env -u DISPLAY -u XAUTHORITY " : "") + program +
                        " --data-dir " + dataDir + " --exit-after web-view 2>/dev/null";
  FILE* out = popen(command.c_str(), "r");
  if (!out) return std::nullopt;
  std::optional<ProgramRun> run;
  char line[1024];
  while (std::fgets(line, sizeof line, out)) {
    ProgramRun r;
    if (std::sscanf(line,
                    "web view: the warm-up ended %lf ms and the splash %lf ms after the main view's first frame; "
                    "asked for %lf ms after the splash's end; first load %lf ms (done %lf ms after the splash's end); "
                    "next load in the same view %lf ms",
                    &r.warmedAt, &r.splashEnd, &r.askedAt, &r.firstLoad, &r.doneAt, &r.nextLoad) == 6) {
      r.prepared = std::strstr(line, "prepared ahead") != nullptr;
      run = r;
    }
  }
  return pclose(out) == 0 ? run : std::nullopt;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void firstWebViewAfterTheMainView(const std::string& program, int runs) {
  auto dir = std::filesystem::temp_directory_path() / ("web_bench." + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // One untimed run fills the data directory, as on any day after the first start.
  runProgram(program, (dir / "data").string(), false);
  constexpr double kGoalMs = 150;
  std::printf("first web view after the main view (zelvor --exit-after web-view, medians of %d runs):\n", runs);
  for (bool headless : {false, true}) {
    std::vector<double> warmed, splash, asked, first, done, next;
    int prepared = 0;
    for (int i = 0; i < runs; ++i) {
      auto r = runProgram(program, (dir / "data").string(), headless);
      if (!r) {
        std::fprintf(stderr, "web_bench: a run of %s did not load its pages\n", program.c_str());
        continue;
      }
      warmed.push_back(r->warmedAt);
      splash.push_back(r->splashEnd);
      asked.push_back(r->askedAt);
      first.push_back(r->firstLoad);
      done.push_back(r->doneAt);
      next.push_back(r->nextLoad);
      prepared += r->prepared;
    }
    if (done.empty()) continue;
    double baseline = median(next), goal = kGoalMs + baseline;
    std::printf("  %-9s warm-up over at +%.0f ms and splash over at +%.0f ms after the first frame; asked for at "
                "+%.0f ms after the splash, first load %.1f ms, done at +%.1f ms; baseline (a load in that view) "
                "%.1f ms; goal: done by +%.1f ms (ratio %.2f); prepared page taken in %d of %zu runs\n",
                headless ? "headless" : "display", median(warmed), median(splash), median(asked), median(first),
                median(done), baseline, goal, median(done) / goal, prepared, done.size());
  }
  std::filesystem::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
  web::registerWebKitEngine();
  std::string program = ZELVOR_PROGRAM;
  int programRuns = 5;
  for (int i = 1; i + 1 < argc; ++i) {
    std::string a = argv[i];
    if (a == "--program-runs") programRuns = std::max(1, std::atoi(argv[i + 1]));
    else if (a == "--program") program = argv[i + 1];
  }

  backend::Services backendServices;
  if (backendServices.start(0) < 0) return 1;
  services = &backendServices;

  auto none = residentMb();
  if (!web::Display::ensure()) {
    std::fprintf(stderr, "web_bench: %s\n", web::Display::reason().c_str());
    return 1;
  }
  auto display = residentMb();
  view = std::make_shared<web::WebView>();
  view->setFrame({0, 0, 375, 667});
  view->layoutIfNeeded();
  finish = std::make_shared<Finish>();
  view->setDelegate(finish);
  loadSeconds(*view, *finish, services->baseUrl() + "/web/terms.html");
  // Let the page settle before reading memory.
  platform::RunLoop::main().runUntil([] { return false; }, 2);
  auto one = residentMb();
  std::printf("resident memory (program and its helper processes): no web view %.1f MB, display only %.1f MB, "
              "one web view %.1f MB (+%.1f MB); Xvfb %.1f MB\n",
              none.first, display.first, one.first, one.first - none.first, one.second);

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  firstWebViewAfterTheMainView(program, programRuns);
  view.reset();
  finish.reset();
  backendServices.stop();
  return 0;
}
