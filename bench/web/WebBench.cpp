// Web views on the browser engine, in one run:
// - resident memory (VmRSS) of this program and of every process it started, before any web view, with the
//   web layer's display only, and with one web view showing a page of the back end; Xvfb, when the web layer
//   started it, is counted apart;
// - the time from loadUrl to the finish of that load, for a page served by the back end on loopback, in a web
//   view that already showed a page (the engine's processes are up), and for the first load of a new web view.
#include "backend/Services.h"
#include "platform/foundation/RunLoop.h"
#include "platform/web/WebDisplay.h"
#include "platform/web/WebView.h"
#include "platform/webkit/WebKitEngine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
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

}  // namespace

int main(int argc, char** argv) {
  web::registerWebKitEngine();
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
  view.reset();
  finish.reset();
  backendServices.stop();
  return 0;
}
