#pragma once
// The desktop's side of the now-playing information and the remote commands: when a session bus exists, the
// program appears on it as a media player (the MPRIS interfaces), so that the desktop's media keys and
// panels show what NowPlayingInfoCenter publishes and send play, pause, play/pause and stop to the
// RemoteCommandCenter's targets. Without a session bus nothing connects and the in-process form stays alone.
//
// Main thread only: the bus's calls are dispatched by the run loop's pumping of GLib's default context.

#include "platform/foundation/Value.h"

#include <string>

namespace media {

class DesktopMediaControls {
 public:
  // Connects to the session bus named by DBUS_SESSION_BUS_ADDRESS (never starts one) and takes the name
  // "org.mpris.MediaPlayer2.<nameSuffix>". identity: the player name panels show. False without a bus.
  static bool start(const std::string& identity, const std::string& nameSuffix);
  // Leaves the bus (also at exit of the tests that started it).
  static void stop();
  static bool isConnected();
  // The bus name taken, empty when not connected.
  static std::string busName();

  // The MPRIS playback status for a now-playing dictionary: "Stopped" when nothing is published, "Paused"
  // when it says its rate ("playbackRate") is 0, else "Playing".
  static std::string playbackStatusForInfo(const platform::Value& info);
};

}  // namespace media
