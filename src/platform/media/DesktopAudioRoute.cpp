/*
 * Turns the sound server's reports into the audio session's current route. start() takes ownership
 * of a server and hands it two callbacks: a state report is stored in one shared state and passed
 * through routeForServerState() to the session, while the loss of the server clears the stored
 * report and falls back to the built-in speaker. sinks(), defaultSink() and hasServer() answer
 * from the stored report without asking the server. setExternalRoute() writes to the session
 * directly and leaves that report as it was.
 */
#include "platform/media/DesktopAudioRoute.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/ProgramModule.h"
#include "platform/foundation/Singletons.h"

namespace media {

namespace {

struct DesktopRouteState {
  std::unique_ptr<AudioServer> server;
  AudioServerState last;
  bool toldUnavailable = false;
};

DesktopRouteState& desktopRouteState() {
  static DesktopRouteState s;
  // Registered once, on first use. The hook replaces the whole state, which destroys the server
  // and lets the console message be said again.
  static bool hooked = [] {
    platform::Singletons::addResetHook([] { desktopRouteState() = DesktopRouteState(); });
    return true;
  }();
  (void)hooked;
  return s;
}

void tellNoDesktopRoute(const std::string& why) {
  if (desktopRouteState().toldUnavailable) return;
  desktopRouteState().toldUnavailable = true;
  platform::Log::line("External route: none (" + why + ")");
}

}  // namespace

AudioSessionRouteDescription routeForServerState(const AudioServerState& s) {
  AudioSessionRouteDescription route;
  for (const AudioSink& sink : s.sinks) {
    if (sink.name != s.defaultSink) continue;
    std::string type = AVAudioSessionPortBuiltInSpeaker;
    // The order decides when several flags are set: a sink that is both network and bluetooth
    // gives AirPlay. With no flag it stays the built-in speaker.
    if (sink.raop || sink.network) type = AVAudioSessionPortAirPlay;
    else if (sink.bluetooth) type = AVAudioSessionPortBluetoothA2DP;
    else if (sink.headphones) type = AVAudioSessionPortHeadphones;
    route.outputs.push_back({type, sink.description.empty() ? sink.name : sink.description});
    return route;
  }
  // Reached when no sink bears the default's name, which includes the empty state passed when the
  // server is lost.
  route.outputs.push_back({AVAudioSessionPortBuiltInSpeaker, "Speaker"});
  return route;
}

std::unique_ptr<AudioServer> makeDesktopAudioServer() {
  std::string whyNot;
  using Entry = AudioServer* (*)();
  auto entry = reinterpret_cast<Entry>(platform::ProgramModule::entryPoint("zelvor-sound.so", "zelvor_sound_server", whyNot));
  if (!entry) {
    platform::Log::linef("sound: %s", whyNot.c_str());
    return nullptr;
  }
  return std::unique_ptr<AudioServer>(entry());
}

void DesktopAudioRoute::start(std::unique_ptr<AudioServer> server) {
  if (!server) {
    startWithout("the sound server's client is not available");
    return;
  }
  auto& s = desktopRouteState();
  s.server = std::move(server);
  s.server->start(
      [](const AudioServerState& now) {
        // Stored before the route is set, so that code reacting to the new route already reads the
        // sinks it came from.
        desktopRouteState().last = now;
        AudioSession::sharedInstance()->setCurrentRoute(routeForServerState(now),
                                                         AVAudioSessionRouteChangeReasonOverride);
      },
      [](std::string why) {
        desktopRouteState().last = {};
        tellNoDesktopRoute(why);
        AudioSession::sharedInstance()->setCurrentRoute(routeForServerState({}),
                                                         AVAudioSessionRouteChangeReasonOldDeviceUnavailable);
      });
}

void DesktopAudioRoute::startWithout(const std::string& why) { tellNoDesktopRoute(why); }

std::vector<AudioSink> DesktopAudioRoute::sinks() { return desktopRouteState().last.sinks; }
std::string DesktopAudioRoute::defaultSink() { return desktopRouteState().last.defaultSink; }
// The server object outlives a lost connection, so the sinks are checked too: the unavailable
// callback empties them.
bool DesktopAudioRoute::hasServer() { return desktopRouteState().server != nullptr && !desktopRouteState().last.sinks.empty(); }

void DesktopAudioRoute::moveToSink(const std::string& name) {
  if (desktopRouteState().server) desktopRouteState().server->moveToSink(name);
}

void DesktopAudioRoute::setExternalRoute(const std::string& name) {
  AudioSessionRouteDescription route;
  if (name == "off") route.outputs.push_back({AVAudioSessionPortBuiltInSpeaker, "Speaker"});
  else route.outputs.push_back({AVAudioSessionPortAirPlay, name});
  AudioSession::sharedInstance()->setCurrentRoute(std::move(route), AVAudioSessionRouteChangeReasonOverride);
}

void DesktopAudioRoute::stop() { desktopRouteState().server.reset(); }

}  // namespace media
