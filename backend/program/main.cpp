// zelvor-services: the stand-in back end as a program.
//
//   zelvor-services [--port N] [--data DIR] [--log FILE] [--fault ROUTE=FAULT ...]
//
// The first line written to standard output is the address it listens on ("http://127.0.0.1:43121"), so
// that a script can start it on port 0 and read where it went. It serves until SIGINT or SIGTERM.

#include "backend/Services.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

int usage(const char* why) {
  std::fprintf(stderr,
               "zelvor-services: %s\n"
               "usage: zelvor-services [--port N] [--data DIR] [--log FILE] [--fault ROUTE=FAULT ...]\n"
               "  FAULT: status:CODE | delay:SECONDS | empty | malformed | drop | none\n",
               why);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  std::string dataDir = backend::Services::defaultDataDir();
  std::string logFile;
  std::vector<std::string> faults;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
    if (a == "--port") {
      const std::string* v = value();
      if (!v) return usage("--port needs a number");
      char* end = nullptr;
      long p = std::strtol(v->c_str(), &end, 10);
      if (v->empty() || *end != '\0' || p < 0 || p > 65535) return usage("bad port");
      port = static_cast<int>(p);
    } else if (a == "--data") {
      const std::string* v = value();
      if (!v) return usage("--data needs a folder");
      dataDir = *v;
    } else if (a == "--log") {
      const std::string* v = value();
      if (!v) return usage("--log needs a file");
      logFile = *v;
    } else if (a == "--fault") {
      // One or more specs follow, up to the next option.
      size_t before = faults.size();
      while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) faults.push_back(args[++i]);
      if (faults.size() == before) return usage("--fault needs ROUTE=FAULT");
    } else if (a == "--help" || a == "-h") {
      usage("help");
      return 0;
    } else {
      return usage(("unknown argument " + a).c_str());
    }
  }

  // Block the stop signals before any thread starts, so that only sigwait() below receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  backend::Services services(dataDir);
  if (std::string bad; !services.setFaultsFromEnvironment(bad)) return usage(("bad fault in ZELVOR_BACKEND_FAULTS: " + bad).c_str());
  for (const std::string& spec : faults) {
    auto parsed = backend::Services::parseFault(spec);
    if (!parsed) return usage(("bad fault " + spec).c_str());
    services.setFault(parsed->first, parsed->second);
  }
  if (!logFile.empty()) services.setLogFile(logFile);
  if (services.start(port) < 0) {
    std::fprintf(stderr, "zelvor-services: cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  std::cout << services.baseUrl() << std::endl;

  int received = 0;
  sigwait(&stopSignals, &received);
  services.stop();
  return 0;
}
