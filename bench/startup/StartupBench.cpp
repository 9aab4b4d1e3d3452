// Start-up of the program, from exec to its first rendered frame of the main view, measured from outside:
// each run starts build/<preset>/src/app/zelvor with --exit-after main-view, and the time is taken when the program writes its "main view" line (it prints it after drawing that
// frame). Every figure is the median of the runs, and all are measured in one run of this program,
// interleaved, so that the load of the machine weighs on each alike:
//
//   bare           the same program refusing its command line (it exits right after parsing it)
//   embedded       the main view against the embedded back end; own time = embedded - bare
//   served r=0     the same against a back end in this process (--config-url), without delays
//   served r=R     the same with every route of that back end delayed by R seconds before it replies
//
// For the delayed runs the requests' arrival times give the critical path: a request may have waited on
// another only if it arrived at least R after it, so the longest such chain of requests that ended before
// the main view is the number of round trips the main view needed. Goal: own time with R at most
// 1.1 x (round trips x R) + 50 ms, and own time without delay at most 100 ms.
//
// The program is started as on any day after its first: each case has its own data directory, filled by
// one untimed run first (--fresh 1 gives every run an empty one, as at the first start after install).
//
//   startup_bench [--fresh 1] [--runs N] [--delay SECONDS] [--delayed-runs N] [--program PATH] [--verbose 1]
//
// --verbose lists each delayed run's requests with their arrival times after exec.
// --program measures another build of the program (an earlier one, for a figure before a change).

#include "backend/Services.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

struct Run {
  double start = 0;
  std::optional<double> mainView;  // seconds after exec
  double exit = 0;                 // seconds after exec
  int status = -1;
};

// Starts the program, reads its standard output as it comes and notes when the main view line arrives.
Run runProgram(const std::vector<std::string>& args) {
  Run run;
  int out[2];
  if (pipe(out) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  run.start = now();
  int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return run;
  }
  std::string pending;
  char buffer[4096];
  while (true) {
    ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    double at = now() - run.start;
    pending.append(buffer, static_cast<size_t>(n));
    size_t line = 0;
    for (size_t nl; (nl = pending.find('\n', line)) != std::string::npos; line = nl + 1) {
      if (!run.mainView && pending.compare(line, 10, "main view:") == 0) run.mainView = at;
    }
    pending.erase(0, line);
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.exit = now() - run.start;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The longest chain of requests in which each arrived at least `delay` after the one before (so could
// have waited for its reply), counting only requests answered before `end` (seconds on the steady clock).
std::vector<backend::RequestRecord> criticalPath(std::vector<backend::RequestRecord> requests, double delay,
                                                 double end) {
  std::sort(requests.begin(), requests.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
  std::vector<int> length(requests.size(), 1);
  std::vector<int> previous(requests.size(), -1);
  int best = -1;
  for (size_t i = 0; i < requests.size(); ++i) {
    if (requests[i].time + delay > end) continue;
    for (size_t j = 0; j < i; ++j) {
      // A little slack: the delay is measured by the server, the arrival times by the same clock.
      if (requests[j].time + delay * 0.98 <= requests[i].time && length[j] + 1 > length[i]) {
        length[i] = length[j] + 1;
        previous[i] = static_cast<int>(j);
      }
    }
    if (best < 0 || length[i] > length[static_cast<size_t>(best)]) best = static_cast<int>(i);
  }
  std::vector<backend::RequestRecord> chain;
  for (int i = best; i >= 0; i = previous[static_cast<size_t>(i)]) chain.push_back(requests[static_cast<size_t>(i)]);
  std::reverse(chain.begin(), chain.end());
  return chain;
}

struct Series {
  std::vector<double> times;
  int failures = 0;
  void add(const Run& r) {
    if (r.mainView && r.status == 0) times.push_back(*r.mainView);
    else ++failures;
  }
};

}  // namespace

int main(int argc, char** argv) {
  int runs = 15, delayedRuns = 5;
  double delay = 0.1;
  bool verbose = false, fresh = false;
  std::string program = ZELVOR_PROGRAM;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--program") program = argv[i + 1];
    else if (a == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
    else if (a == "--delay") delay = std::max(0.001, std::atof(argv[i + 1]));
    else if (a == "--fresh") fresh = std::atoi(argv[i + 1]) != 0;
    else if (a == "--verbose") verbose = std::atoi(argv[i + 1]) != 0;
    else if (a == "--delayed-runs") delayedRuns = std::max(1, std::atoi(argv[i + 1]));
  }
  auto scratch = std::filesystem::temp_directory_path() / ("zelvor-startup-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(scratch);
  int counter = 0;
  auto dirFor = [&](const std::string& name) {
    return (scratch / (fresh ? name + std::to_string(counter++) : name)).string();
  };

  backend::Services served;
  if (served.start(0) < 0) {
    std::fprintf(stderr, "startup_bench: cannot start the back end\n");
    return 1;
  }
  std::string configUrl = served.baseUrl() + "/config?cv=%VERSION%";

  if (!fresh) {
    runProgram({program, "--exit-after", "main-view", "--data-dir", dirFor("embedded")});
    runProgram({program, "--exit-after", "main-view", "--data-dir", dirFor("served"), "--config-url", configUrl});
    runProgram({program, "--exit-after", "main-view", "--data-dir", dirFor("delayed"), "--config-url", configUrl});
  }
  Series bare, embedded, servedPlain, servedDelayed;
  std::vector<size_t> paths;
  std::vector<std::string> chainText;
  for (int i = 0; i < runs; ++i) {
    Run b = runProgram({program, "--refused-option", "x"});
    if (b.status == 2) bare.times.push_back(b.exit);
    else ++bare.failures;
    embedded.add(runProgram({program, "--exit-after", "main-view", "--data-dir", dirFor("embedded")}));
    served.clearFaults();
    servedPlain.add(
        runProgram({program, "--exit-after", "main-view", "--data-dir", dirFor("served"), "--config-url", configUrl}));
    if (i < delayedRuns) {
      served.setFault("/", {backend::Fault::Delay, 0, delay});
      served.clearRequests();
      Run d = runProgram({program, "--exit-after", "main-view", "--data-dir", dirFor("delayed"), "--config-url", configUrl});
      servedDelayed.add(d);
      if (verbose) {
        for (const auto& r : served.requests())
          std::printf("  %7.1f ms  %s %s\n", (r.time - d.start) * 1000, r.method.c_str(), r.path.c_str());
        if (d.mainView) std::printf("  %7.1f ms  main view\n", *d.mainView * 1000);
      }
      if (d.mainView) {
        auto chain = criticalPath(served.requests(), delay, d.start + *d.mainView);
        paths.push_back(chain.size());
        std::string text;
        for (const auto& r : chain) text += (text.empty() ? "" : " > ") + r.method + " " + r.path;
        chainText.push_back(text);
      }
    }
  }
  served.clearFaults();
  served.stop();
  std::filesystem::remove_all(scratch);

  double bareTime = median(bare.times);
  double embeddedTime = median(embedded.times);
  double plainTime = median(servedPlain.times);
  double delayedTime = median(servedDelayed.times);
  std::vector<double> pathCounts(paths.begin(), paths.end());
  double roundTrips = median(pathCounts);
  auto ms = [](double s) { return s * 1000; };
  std::printf("runs: %d (%d with delay %.0f ms), %s\n", runs, delayedRuns, ms(delay),
              fresh ? "each in an empty data directory" : "each case in its own data directory");
  std::printf("%-26s %10s %10s %9s %10s\n", "case", "median ms", "own ms", "failures", "goal ms");
  // Goals on an idle machine: a refused command line at most 10 ms, the main view's first frame at most 150 ms.
  std::printf("%-26s %10.1f %10s %9d %10s\n", "bare (refused arguments)", ms(bareTime), "-", bare.failures, "<= 10");
  std::printf("%-26s %10.1f %10.1f %9d %10s\n", "main view, embedded", ms(embeddedTime), ms(embeddedTime - bareTime),
              embedded.failures, "<= 150");
  std::printf("%-26s %10.1f %10.1f %9d\n", "main view, served r=0", ms(plainTime), ms(plainTime - bareTime),
              servedPlain.failures);
  char label[64];
  std::snprintf(label, sizeof label, "main view, served r=%.0fms", ms(delay));
  std::printf("%-26s %10.1f %10.1f %9d\n", label, ms(delayedTime), ms(delayedTime - bareTime), servedDelayed.failures);
  std::printf("critical path: %.0f round trips (%s)\n", roundTrips, chainText.empty() ? "-" : chainText.front().c_str());
  double budget = 1.1 * roundTrips * delay + 0.05;
  std::printf("own time without delay: %.1f ms (goal <= 100 ms)\n", ms(embeddedTime - bareTime));
  std::printf("own time with delay:    %.1f ms = %.2f x (round trips x r); goal <= %.1f ms (1.1 x %.0f ms + 50 ms)\n",
              ms(delayedTime - bareTime), roundTrips > 0 ? (delayedTime - bareTime) / (roundTrips * delay) : 0,
              ms(budget), ms(roundTrips * delay));
  bool failed = bare.failures + embedded.failures + servedPlain.failures + servedDelayed.failures > 0;
  return failed ? 1 : 0;
}
