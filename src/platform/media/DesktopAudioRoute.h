#pragma once
// The device's output route on a desktop, from the desktop's sound server: its default sink decides the audio
// session's current route (AudioSession::setCurrentRoute), which is what the players and the external-route
// question read. A network sink that streams to a television (RAOP) or another network sink counts as an
// external television route named by the sink's description. Scripts and tests set a route by name through
// the same entry (setExternalRoute), so everything downstream sees one kind of report.

#include "platform/media/AudioSession.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace media {

struct AudioSink {
  std::string name;         // the server's identifier
  std::string description;  // what a person reads: the device's name
  bool network = false;     // the sound leaves this machine over the network
  bool raop = false;        // a network sink of a television or receiver (RAOP)
  bool bluetooth = false;
  bool headphones = false;  // its active port is a headphone jack
};

struct AudioServerState {
  std::string defaultSink;
  std::vector<AudioSink> sinks;
};

// The sound server as the route sees it. start() calls `changed` on the main thread with the whole state once
// it is known and after every change of the sinks or the default; `unavailable` once when there is no server
// or the connection ends.
class AudioServer {
 public:
  virtual ~AudioServer() = default;
  virtual void start(std::function<void(const AudioServerState&)> changed, std::function<void(std::string why)> unavailable) = 0;
  // Makes the sink the default, moving the streams playing now to it.
  virtual void moveToSink(const std::string& name) = 0;
};

// The sound server of the desktop session (PulseAudio, or PipeWire's PulseAudio service), driven on the main
// loop's GLib context: nothing waits for it. Its client is the module zelvor-sound.so, loaded by this call;
// null (said on the console) when the module does not load.
std::unique_ptr<AudioServer> makeDesktopAudioServer();

// The route a sound server state gives: the default sink as one output. No default sink: the built-in speaker.
AudioSessionRouteDescription routeForServerState(const AudioServerState& state);

class DesktopAudioRoute {
 public:
  // Follows the server; without one (null too) the route stays the device's own and that is said once on the
  // console.
  static void start(std::unique_ptr<AudioServer> server);
  // No server is followed (headless): said once on the console.
  static void startWithout(const std::string& why);
  // The sinks a person may send the sound to (the route picker), and moving to one.
  static std::vector<AudioSink> sinks();
  static std::string defaultSink();
  static bool hasServer();
  static void moveToSink(const std::string& name);
  // An external television route named `name`, or the device's own speaker for "off" (the `route` step).
  static void setExternalRoute(const std::string& name);
  static void stop();
};

}  // namespace media
