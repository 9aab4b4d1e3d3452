#pragma once
// zelvor-receiver: a cast receiver of our own. It speaks the cast protocol over TLS (connection, heartbeat,
// receiver and media namespaces, and the application's custom namespace), runs one receiver application,
// plays the loaded media on GStreamer (fake sinks when headless) and reports media status as receivers do.
// Fault modes reproduce what real receivers do wrong. Startable in-process (tests, the bench) or as the
// program of program.cpp; it listens on loopback on the given port, or on a free one.

#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

namespace backend {

struct ReceiverFaults {
  bool refuseLaunch = false;      // answers LAUNCH with LAUNCH_ERROR
  bool dropMidPlay = false;       // closes every connection once playback has started
  bool ignoreHeartbeats = false;  // stays connected but sends nothing, pings unanswered
  bool idleWithError = false;     // answers a load with an idle status whose reason is ERROR
  bool malformedJson = false;     // answers a load with a media message that is not JSON
  bool oversizedFrame = false;    // answers a load with a frame far over the protocol's limit
  bool deepJson = false;          // answers a load with a media status nested far deeper than any real one
};

struct ReceiverOptions {
  std::string applicationId = "ZLVR0001";
  std::string customNamespace = "urn:x-cast:tv.zelvor.cast";
  std::string friendlyName = "Zelvor receiver";
  std::string bindAddress = "127.0.0.1";
  int port = 0;  // 0: a free port
  // PEM files of the TLS certificate and key; empty: the certificate made at build time, or one made now
  // when there is none.
  std::string certificateFile;
  std::string keyFile;
  bool headless = true;  // fake sinks; else the desktop's video and audio sinks
  bool advertise = false; // DNS-SD through Avahi, when its daemon answers
  // The geolocation record the application reports on its custom namespace.
  bool geolocationAllowed = true;
};

class CastReceiver {
 public:
  explicit CastReceiver(ReceiverOptions options = {});
  ~CastReceiver();
  CastReceiver(const CastReceiver&) = delete;
  CastReceiver& operator=(const CastReceiver&) = delete;

  // Listens and starts serving; false (and a console line) when it cannot.
  bool start();
  void stop();
  int port() const;
  std::string address() const;  // "127.0.0.1:port"

  void setFaults(const ReceiverFaults& faults);

  // What tests look at.
  struct Snapshot {
    bool applicationRunning = false;
    std::string sessionId;
    std::string playerState;  // IDLE, BUFFERING, PLAYING, PAUSED
    std::string contentId;
    double position = 0;      // seconds
    double duration = 0;      // seconds, as loaded
    platform::Value customData;
    double volume = 1;
    int launches = 0;
    int loads = 0;
    int connections = 0;
    double loadToFirstFrame = -1;  // seconds from the last LOAD to its first decoded video frame
    std::vector<platform::Value> customMessages;  // received on the custom namespace
  };
  Snapshot snapshot() const;
  // Sends a message on the custom namespace to every sender of the application.
  void sendCustomMessage(const platform::Value& message);
  // Sends any text as it is on a namespace: from the platform receiver to every sender on the connection and
  // receiver namespaces, from the application to its joined senders on the others (a faulty receiver's messages).
  void sendRawMessage(const std::string& nameSpace, const std::string& payload);
  // Closes every sender's connection at once, as a receiver that drops off the network does; the application
  // session stays.
  void dropConnections();

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace backend
