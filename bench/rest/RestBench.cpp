// The process at rest, measured from outside: the program is started with a script of taps that waits for the
// main view, then for ten seconds on the home screen, and this program reads /proc/<pid>/status at those two
// moments:
//
//   peak to first frame   the peak resident memory of a run that ends when it has drawn the first frame of
//                         the main view (--exit-after main-view)
//   peak to splash end    the peak resident memory (VmHWM) when the splash has ended over the main view
//   resident at rest      the resident memory (VmRSS) ten seconds later, and its parts: the program's own
//                         memory (RssAnon) and the pages of files, mostly shared libraries (RssFile, RssShmem)
//   threads at rest       the threads then, with their names
//   web engine's process  the resident memory of the program's web engine process (zelvor-web-host, its
//                         child) at that moment: the engine's libraries live there, not in the program; the
//                         engine's own web and network processes under it are not counted (they never were)
//
// Each figure is the median of the runs and is printed beside its goal, as a ratio (at most 1.0 meets it),
// and beside the peak of a bare run of the program that refuses its command line (what the program costs
// before it does anything).
//
//   rest_bench [--runs N] [--program PATH] [--brand B] [--device phone|tablet]

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Sample {
  long hostKb = 0;
  long peakKb = 0;
  long rssKb = 0;
  long anonKb = 0;
  long fileKb = 0;
  long threads = 0;
  std::map<std::string, int> names;
};

long statusField(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  }
  return 0;
}

// The resident memory of the program's child named `name` (kilobytes), 0 when there is none.
long childRssKb(pid_t parent, const std::string& name) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    std::string pid = entry.path().filename().string();
    if (pid.empty() || !std::isdigit(static_cast<unsigned char>(pid[0]))) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    auto open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    std::string state;
    long ppid = 0;
    rest >> state >> ppid;
    if (ppid == parent && line.substr(open + 1, close - open - 1) == name.substr(0, 15))
      return statusField(pid_t(std::stol(pid)), "VmRSS");
  }
  return 0;
}

Sample sample(pid_t pid) {
  Sample s;
  s.hostKb = childRssKb(pid, "zelvor-web-host");
  s.peakKb = statusField(pid, "VmHWM");
  s.rssKb = statusField(pid, "VmRSS");
  s.anonKb = statusField(pid, "RssAnon");
  s.fileKb = statusField(pid, "RssFile") + statusField(pid, "RssShmem");
  s.threads = statusField(pid, "Threads");
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    ++s.names[name];
  }
  return s;
}

struct Run {
  Sample atMainView;
  Sample atRest;
  bool ok = false;
};

// Starts the program and samples it when the script reaches its second and third lines.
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
  int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return run;
  }
  std::string pending;
  char buffer[4096];
  bool sawMain = false, sawRest = false;
  while (true) {
    ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    pending.append(buffer, static_cast<size_t>(n));
    size_t eol;
    while ((eol = pending.find('\n')) != std::string::npos) {
      std::string line = pending.substr(0, eol);
      pending.erase(0, eol + 1);
      if (!sawMain && line.rfind("script line 2:", 0) == 0) {
        run.atMainView = sample(pid);
        sawMain = true;
      } else if (!sawRest && line.rfind("script line 3:", 0) == 0) {
        run.atRest = sample(pid);
        sawRest = true;
      }
    }
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.ok = sawMain && sawRest && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

// Peak memory of a whole run (kilobytes).
long peakOfRunKb(const std::vector<std::string>& args) {
  pid_t pid = 0;
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return 0;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  return usage.ru_maxrss;  // kilobytes
}

template <typename T>
T median(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? T{} : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::string program = ZELVOR_PROGRAM;
  std::string brand = "004", device = "phone";
  int runs = 3;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i], v = argv[i + 1];
    if (a == "--runs") runs = std::max(1, std::atoi(v.c_str()));
    else if (a == "--program") program = v;
    else if (a == "--brand") brand = v;
    else if (a == "--device") device = v;
  }
  auto dir = std::filesystem::temp_directory_path() / ("rest_bench." + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  auto script = dir / "rest.txt";
  std::ofstream(script) << "wait main-view\nwait 10\nwait 0.5\n";

  std::vector<long> firstFrame, peak, rss, anon, files, threads, bare, host;
  std::map<std::string, int> lastNames;
  // One untimed run first fills the data directory, as on any day after the first start.
  std::vector<std::string> args{program,        "--brand",  brand, "--device", device, "--data-dir",
                                (dir / "data").string(), "--script", script.string()};
  runProgram(args);
  for (int i = 0; i < runs; ++i) {
    Run r = runProgram(args);
    bare.push_back(peakOfRunKb({program, "--brand", "000"}));
    firstFrame.push_back(peakOfRunKb({program, "--brand", brand, "--device", device, "--data-dir",
                                      (dir / "data").string(), "--exit-after", "main-view"}));
    if (!r.ok) {
      std::fprintf(stderr, "rest_bench: run %d did not reach the main view and its rest\n", i + 1);
      continue;
    }
    peak.push_back(r.atMainView.peakKb);
    rss.push_back(r.atRest.rssKb);
    anon.push_back(r.atRest.anonKb);
    files.push_back(r.atRest.fileKb);
    threads.push_back(r.atRest.threads);
    host.push_back(r.atRest.hostKb);
    lastNames = r.atRest.names;
  }
  std::filesystem::remove_all(dir);
  if (peak.empty()) return 1;

  const double kPeakGoalMb = 60, kRestGoalMb = 100, kThreadGoal = 16;
  double firstMb = median(firstFrame) / 1024.0, peakMb = median(peak) / 1024.0, rssMb = median(rss) / 1024.0,
         bareMb = median(bare) / 1024.0;
  long t = median(threads);
  std::printf("%-28s %10s %10s %8s\n", "figure (median of runs)", "measured", "goal", "ratio");
  std::printf("%-28s %8.1f MB %7.0f MB %8.2f\n", "peak to main view's 1st frame", firstMb, kPeakGoalMb, firstMb / kPeakGoalMb);
  std::printf("%-28s %8.1f MB %10s %8.2f  (to the first frame)\n", "peak to splash end", peakMb, "", peakMb / firstMb);
  std::printf("%-28s %8.1f MB %7.0f MB %8.2f\n", "resident 10 s at rest", rssMb, kRestGoalMb, rssMb / kRestGoalMb);
  std::printf("%-28s %8.1f MB   (the program's own)\n", "  of it anonymous", median(anon) / 1024.0);
  std::printf("%-28s %8.1f MB   (pages of files: libraries, fonts, data)\n", "  of it files", median(files) / 1024.0);
  std::printf("%-28s %8.1f MB   (its own process, not the program's)\n", "web engine's process at rest",
              median(host) / 1024.0);
  std::printf("%-28s %10ld %10.0f %8.2f\n", "threads 10 s at rest", t, kThreadGoal, t / kThreadGoal);
  std::printf("%-28s %8.1f MB %10s %8.2f  (first frame's peak / bare)\n", "bare run (refused)", bareMb, "", firstMb / bareMb);
  std::printf("threads at rest by name (last run):");
  for (const auto& [name, count] : lastNames) std::printf(" %s x%d", name.c_str(), count);
  std::printf("\n");
  return 0;
}
