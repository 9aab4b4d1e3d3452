// zelvor-receiver: runs the cast receiver until interrupted.
//   zelvor-receiver [--port N] [--bind ADDRESS] [--app-id ID] [--namespace NS] [--name TEXT]
//                   [--cert PEM --key PEM] [--window] [--no-advertise] [--fault NAME]...
// It advertises itself over DNS-SD when an Avahi daemon answers, unless --no-advertise.
// Fault names: refuse-launch, drop-mid-play, ignore-heartbeats, idle-error, malformed-json, deep-json,
// oversized-frame. Prints "zelvor-receiver: listening on ADDRESS:PORT" once it serves.

#include "backend/receiver/CastReceiver.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {
volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }
}  // namespace

int main(int argc, char** argv) {
  backend::ReceiverOptions options;
  backend::ReceiverFaults faults;
  options.advertise = true;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "zelvor-receiver: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--port") options.port = std::atoi(next().c_str());
    else if (a == "--bind") options.bindAddress = next();
    else if (a == "--app-id") options.applicationId = next();
    else if (a == "--namespace") options.customNamespace = next();
    else if (a == "--name") options.friendlyName = next();
    else if (a == "--cert") options.certificateFile = next();
    else if (a == "--key") options.keyFile = next();
    else if (a == "--window") options.headless = false;
    else if (a == "--no-advertise") options.advertise = false;
    else if (a == "--fault") {
      std::string f = next();
      if (f == "refuse-launch") faults.refuseLaunch = true;
      else if (f == "drop-mid-play") faults.dropMidPlay = true;
      else if (f == "ignore-heartbeats") faults.ignoreHeartbeats = true;
      else if (f == "idle-error") faults.idleWithError = true;
      else if (f == "malformed-json") faults.malformedJson = true;
      else if (f == "deep-json") faults.deepJson = true;
      else if (f == "oversized-frame") faults.oversizedFrame = true;
      else {
        std::fprintf(stderr, "zelvor-receiver: unknown fault %s\n", f.c_str());
        return 2;
      }
    } else {
      std::fprintf(stderr, "zelvor-receiver: unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  backend::CastReceiver receiver(options);
  receiver.setFaults(faults);
  if (!receiver.start()) return 1;
  std::printf("zelvor-receiver: listening on %s\n", receiver.address().c_str());
  std::fflush(stdout);
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  while (!stopRequested) pause();
  receiver.stop();
  return 0;
}
