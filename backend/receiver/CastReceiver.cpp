/*
 * Plays a cast device for senders on the network and drives one GStreamer pipeline for what they
 * load. The accept thread finishes the TLS handshake and gives each sender a Connection with its
 * own thread, which hands incoming messages to handle(). That method changes the application or
 * media session and answers through sendTo(), while loads and commands act on the pipeline. The
 * media thread polls the pipeline's bus in mediaTick() and turns what it finds into status
 * broadcasts. One mutex guards the session, the media state and the connection list that these
 * threads share. stop() depends on its order: the accept and media threads end first, then the
 * links, then the pipeline.
 */
#include "backend/receiver/CastReceiver.h"

#include "platform/cast/MediaControlChannel.h"
#include "platform/cast/TlsLink.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadName.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/thread-watch.h>
#include <gst/gst.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#ifndef ZELVOR_RECEIVER_CERT_DIR
#define ZELVOR_RECEIVER_CERT_DIR ""
#endif

namespace backend {
namespace {

// Seconds on the steady clock, which wall-clock changes do not move. The start is arbitrary, so
// only differences between two readings mean anything.
double monotonicNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A self-signed certificate made now, for a receiver started without one (the build makes one for the program).
bool makeCertificate(SSL_CTX* ctx) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  if (!key) return false;
  X509* cert = X509_new();
  ASN1_INTEGER_set(X509_get_serialNumber(cert), static_cast<long>(std::time(nullptr)));
  // The start of validity is set an hour back, so that a peer whose clock runs slightly behind
  // does not see a certificate from the future.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 60L * 60 * 24 * 365 * 10);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("zelvor-receiver"), -1, -1, 0);
  // Issuer and subject are the same name because the certificate signs itself. The signature
  // covers the fields, so they must be complete before X509_sign().
  X509_set_issuer_name(cert, name);
  bool ok = X509_sign(cert, key, EVP_sha256()) > 0 && SSL_CTX_use_certificate(ctx, cert) == 1 &&
            SSL_CTX_use_PrivateKey(ctx, key) == 1;
  // The context holds its own references once it has taken the certificate and key, so ours are
  // released on success and failure alike.
  X509_free(cert);
  EVP_PKEY_free(key);
  return ok;
}

// A sender's number member, 0 when absent or of another type (a sender's message may hold anything).
long integerMember(const platform::Value& v, const char* key) {
  // The clamp keeps the conversion to long in range, where an out-of-range double would be
  // undefined behaviour: 1e300 becomes 1000000000000000, and 2.9 becomes 2.
  const platform::Value* p = platform::find(v, key);
  return p && p->is_number() ? static_cast<long>(std::clamp(p->get<double>(), -1e15, 1e15)) : 0;
}

}  // namespace

// The state behind CastReceiver. Its threads hold plain pointers to it, so stop() has to join them
// before it is destroyed.
struct CastReceiver::Impl : std::enable_shared_from_this<Impl> {
  // One sender. The list holds these by unique_ptr, so the address that serve() works with stays
  // valid while the vector grows. An entry whose sender has left stays in the list, marked done,
  // until stop() joins its thread and clears the list.
  struct Connection {
    std::shared_ptr<cast::TlsLink> link;
    std::thread thread;
    // Set by a CONNECT to the running application, and cleared by CLOSE, by the application's STOP
    // or when the link ends. Application broadcasts go only to senders that have it set.
    bool joinedApplication = false;
    std::string localAddress;
    std::atomic<bool> done{false};
  };

  ReceiverOptions options;
  SSL_CTX* ctx = nullptr;
  // -1 also means not started or already stopped, which is what stop() tests.
  int listenFd = -1;
  int boundPort = 0;
  std::atomic<bool> stopping{false};
  std::thread acceptThread;
  std::thread mediaThread;

  // The sending, status and media helpers below take no lock of their own. Whoever calls them must
  // hold this one.
  mutable std::recursive_mutex mutex;
  std::vector<std::unique_ptr<Connection>> connections;
  ReceiverFaults faults;

  // The application session.
  bool running = false;
  std::string sessionId;
  // Replaced at each launch that starts a session, so a sender still using the address of an ended
  // session no longer reaches the application.
  std::string transportId = "zelvor-app-1";
  int sessionCounter = 0;
  double volume = 1;
  bool muted = false;
  int launches = 0;
  int loads = 0;
  int connectionCount = 0;
  std::vector<platform::Value> customMessages;

  // The media session.
  GstElement* pipeline = nullptr;
  // Goes up by one with each load that names usable media. A command must carry the current
  // number, so one meant for earlier media cannot act on its successor.
  long mediaSessionId = 0;
  std::string playerState = "IDLE";
  std::string idleReason;
  std::optional<cast::MediaInformation> media;
  // Start position in seconds of the latest load, applied once the pipeline has prerolled. Zero
  // needs no seek, and -1 means that nothing is pending.
  double pendingSeek = -1;
  bool autoplay = true;
  bool prerolled = false;
  // The LOAD request still to be answered when playback settles in PLAYING or PAUSED. It is zeroed
  // with that answer, so later statuses do not repeat the id.
  long loadRequestId = 0;
  bool reportedPlaying = false;
  bool awaitingPlaying = false;
  double loadStarted = 0;
  // Written from GStreamer's streaming thread without the mutex, hence atomic. -1 means that no
  // frame has arrived since the last load.
  std::atomic<double> firstFrameAt{-1};
  // Stays -1 with the desktop sinks, because only the headless video sink is connected to
  // onHandoff().
  double loadToFirstFrame = -1;
  // The latest known position, kept so that a status can still tell where playback stood after the
  // pipeline is gone.
  double lastPosition = 0;

  // DNS-SD advertising, on Avahi's own thread, when its daemon answers.
  AvahiThreadedPoll* avahiPoll = nullptr;
  AvahiClient* avahiClient = nullptr;
  AvahiEntryGroup* avahiGroup = nullptr;

  ~Impl() {
    stopAdvertising();
    if (ctx) SSL_CTX_free(ctx);
  }

  // Avahi may call this before avahi_client_new() has returned, so it uses the client passed in
  // and not the avahiClient field. The test for an existing group keeps a later return to the
  // running state from publishing the service twice.
  static void avahiStateChanged(AvahiClient* client, AvahiClientState state, void* data) {
    auto* self = static_cast<Impl*>(data);
    if (state != AVAHI_CLIENT_S_RUNNING || self->avahiGroup) return;
    self->avahiGroup = avahi_entry_group_new(client, nullptr, nullptr);
    if (!self->avahiGroup) return;
    // Needs the bound port, not the requested one, which is why start() sets boundPort before it
    // advertises. Port 8009 gives "id=zelvor-8009".
    const std::string id = "id=zelvor-" + std::to_string(self->boundPort);
    const std::string fn = "fn=" + self->options.friendlyName;
    if (avahi_entry_group_add_service(self->avahiGroup, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET, AvahiPublishFlags(0),
                                      self->options.friendlyName.c_str(), "_googlecast._tcp", nullptr, nullptr,
                                      static_cast<uint16_t>(self->boundPort), id.c_str(), fn.c_str(), "md=zelvor-receiver",
                                      nullptr) == 0)
      avahi_entry_group_commit(self->avahiGroup);
  }

  bool startAdvertising() {
    avahiPoll = avahi_threaded_poll_new();
    if (!avahiPoll) return false;
    int error = 0;
    avahiClient = avahi_client_new(avahi_threaded_poll_get(avahiPoll), AvahiClientFlags(0), avahiStateChanged, this, &error);
    // The client is created before the poll thread starts, so the two do not use the poll object
    // at once. On failure stopAdvertising() frees whichever parts exist.
    if (!avahiClient || avahi_threaded_poll_start(avahiPoll) < 0) {
      stopAdvertising();
      return false;
    }
    return true;
  }

  void stopAdvertising() {
    // The poll thread stops first, so that no callback runs while the group and client are freed.
    // The poll object goes last because the client was built on it. The pointers are then cleared,
    // which makes a second call, such as the one from the destructor, do nothing.
    if (avahiPoll) avahi_threaded_poll_stop(avahiPoll);
    if (avahiGroup) avahi_entry_group_free(avahiGroup);
    if (avahiClient) avahi_client_free(avahiClient);
    if (avahiPoll) avahi_threaded_poll_free(avahiPoll);
    avahiGroup = nullptr;
    avahiClient = nullptr;
    avahiPoll = nullptr;
  }

  // ---- sending ---------------------------------------------------------------------------------------
  void sendTo(Connection& c, const std::string& source, const std::string& destination, const std::string& ns,
              const std::string& payload) {
    // Covers messages that pass through here. Pings are answered by the link itself and are
    // switched separately with setAnswerPings().
    if (faults.ignoreHeartbeats) return;  // a receiver that hangs sends nothing at all
    c.link->send({source, destination, ns, payload, false});
  }

  void broadcastApp(const std::string& ns, const std::string& payload) {
    for (auto& c : connections)
      if (c->joinedApplication && !c->done) sendTo(*c, transportId, "*", ns, payload);
  }

  platform::Value receiverStatus(long requestId) {
    // Stays an empty array while no application runs, which is how senders learn that the
    // application has ended.
    platform::Value apps = platform::Value::array();
    if (running) {
      apps.push_back({{"appId", options.applicationId},
                      {"displayName", "Zelvor"},
                      {"sessionId", sessionId},
                      {"transportId", transportId},
                      {"statusText", "Ready to cast"},
                      {"namespaces", platform::Value::array({{{"name", cast::kNamespaceMedia}},
                                                             {{"name", options.customNamespace}}})}});
    }
    platform::Value status{{"applications", apps}, {"volume", {{"level", volume}, {"muted", muted}}}};
    return {{"type", "RECEIVER_STATUS"}, {"requestId", requestId}, {"status", status}};
  }

  void broadcastReceiverStatus(long requestId) {
    const std::string text = receiverStatus(requestId).dump();
    for (auto& c : connections)
      if (!c->done) sendTo(*c, cast::kPlatformReceiverId, "*", cast::kNamespaceReceiver, text);
  }

  // Returns seconds and refreshes lastPosition as a side effect, which some callers want more than
  // the result. Before preroll, or when the query fails, the last known value stands. GStreamer
  // counts nanoseconds, so 12500000000 gives 12.5.
  double position() {
    if (!pipeline) return lastPosition;
    gint64 pos = 0;
    if (prerolled && gst_element_query_position(pipeline, GST_FORMAT_TIME, &pos) && pos >= 0)
      lastPosition = double(pos) / GST_SECOND;
    return lastPosition;
  }

  platform::Value mediaStatus(long requestId) {
    platform::Value list = platform::Value::array();
    // The list is empty until a load has supplied media. After a media STOP or the end of the
    // stream the media stays, so the status goes on reporting IDLE with its reason until the
    // application itself is stopped.
    if (media) {
      platform::Value s{{"mediaSessionId", mediaSessionId},
                        {"playbackRate", 1},
                        {"playerState", playerState},
                        {"currentTime", position()},
                        {"supportedMediaCommands", 15},
                        {"volume", {{"level", volume}, {"muted", muted}}},
                        {"media", cast::MediaControlChannel::mediaInformationJson(*media)}};
      if (!idleReason.empty()) s["idleReason"] = idleReason;
      list.push_back(s);
    }
    return {{"type", "MEDIA_STATUS"}, {"requestId", requestId}, {"status", list}};
  }

  // A request id of 0 marks a status that no sender asked for.
  void broadcastMediaStatus(long requestId = 0) { broadcastApp(cast::kNamespaceMedia, mediaStatus(requestId).dump()); }

  // ---- media ------------------------------------------------------------------------------------------
  void dropPipeline() {
    if (!pipeline) return;
    // The pipeline must reach the NULL state before its last reference goes. This also ends its
    // streaming threads, so onHandoff() is not called for it afterwards.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    pipeline = nullptr;
    prerolled = false;
  }

  // Called for each video buffer on a streaming thread. The exchange succeeds only while the value
  // is still -1, so the first frame's time is kept. It must not take the mutex: dropPipeline()
  // waits for this thread while its caller holds that lock.
  static void onHandoff(GstElement*, GstBuffer*, GstPad*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    double expected = -1;
    self->firstFrameAt.compare_exchange_strong(expected, monotonicNow());
  }

  void load(const platform::Value& request) {
    ++loads;
    const long requestId = integerMember(request, "requestId");
    auto* m = platform::find(request, "media");
    auto info = m ? cast::MediaControlChannel::mediaInformationFromJson(*m) : std::nullopt;
    // A load without usable media is refused before anything is touched, so what was playing goes
    // on. It still counts in loads.
    if (!info || info->contentId.empty()) {
      broadcastApp(cast::kNamespaceMedia, platform::Value{{"type", "LOAD_FAILED"}, {"requestId", requestId}}.dump());
      return;
    }
    // The old pipeline goes before firstFrameAt is reset below. Otherwise one of its late frames
    // could be taken for the new media's first.
    dropPipeline();
    media = info;
    ++mediaSessionId;
    idleReason.clear();
    reportedPlaying = false;
    awaitingPlaying = false;
    lastPosition = 0;
    loadRequestId = requestId;
    loadStarted = monotonicNow();
    firstFrameAt = -1;
    loadToFirstFrame = -1;
    auto* ct = platform::find(request, "currentTime");
    pendingSeek = ct && ct->is_number() ? ct->get<double>() : 0;
    auto* ap = platform::find(request, "autoplay");
    // Only an explicit false turns autoplay off; a missing member or one of another type leaves it
    // on.
    autoplay = !ap || !ap->is_boolean() || ap->get<bool>();

    // The load faults branch off after the new media session is recorded but before a pipeline is
    // made, so a snapshot shows the new content although nothing plays.
    if (faults.idleWithError) {
      playerState = "IDLE";
      idleReason = "ERROR";
      broadcastMediaStatus(requestId);
      return;
    }
    if (faults.malformedJson) {
      broadcastApp(cast::kNamespaceMedia, R"({"type":"MEDIA_STATUS","status":[{"playerState":)");
      return;
    }
    if (faults.deepJson) {
      broadcastApp(cast::kNamespaceMedia, std::string(200, '[') + std::string(200, ']'));
      return;
    }
    if (faults.oversizedFrame) {
      std::string frame = {'\x00', '\x10', '\x00', '\x00'};  // one mebibyte announced
      // Only 4096 of the 1048576 announced bytes follow, so a sender that believes the length is
      // left waiting for the rest.
      frame += std::string(4096, 'x');
      for (auto& c : connections)
        if (c->joinedApplication) c->link->sendRaw(frame);
      return;
    }

    pipeline = gst_element_factory_make("playbin", nullptr);
    if (!pipeline) {
      playerState = "IDLE";
      idleReason = "ERROR";
      broadcastMediaStatus(requestId);
      return;
    }
    GstElement* video = nullptr;
    GstElement* audio = nullptr;
    if (options.headless) {
      video = gst_element_factory_make("fakesink", nullptr);
      audio = gst_element_factory_make("fakesink", nullptr);
      // With sync on, the fake sinks keep to the clock, so position and end of stream come at real
      // playing speed and not as fast as decoding allows. The handoff signal is emitted only when
      // signal-handoffs is set.
      g_object_set(video, "sync", TRUE, "signal-handoffs", TRUE, nullptr);
      g_object_set(audio, "sync", TRUE, nullptr);
      g_signal_connect(video, "handoff", G_CALLBACK(onHandoff), this);
    } else {
      video = gst_element_factory_make("autovideosink", nullptr);
      audio = gst_element_factory_make("autoaudiosink", nullptr);
    }
    // playbin takes over the sinks, so they are not unreferenced here. Where one could not be
    // made, playbin picks its own.
    if (video) g_object_set(pipeline, "video-sink", video, nullptr);
    if (audio) g_object_set(pipeline, "audio-sink", audio, nullptr);
    g_object_set(pipeline, "uri", info->contentId.c_str(), nullptr);
    playerState = "BUFFERING";
    // PAUSED makes the pipeline preroll in the background. The load is finished in mediaTick(), so
    // the sender gets two statuses with its request id: BUFFERING now, then PLAYING or PAUSED.
    gst_element_set_state(pipeline, GST_STATE_PAUSED);
    broadcastMediaStatus(requestId);
  }

  // GET_STATUS needs no session number, but the other commands do: after a second load the number
  // is 2, and a PAUSE carrying 1 gets INVALID_REQUEST. A command that does not apply, such as PLAY
  // without a pipeline, changes nothing and is still answered with the current status.
  void command(const std::string& type, const platform::Value& request) {
    const long requestId = integerMember(request, "requestId");
    if (type == "GET_STATUS") return broadcastMediaStatus(requestId);
    if (!media || integerMember(request, "mediaSessionId") != mediaSessionId) {
      broadcastApp(cast::kNamespaceMedia, platform::Value{{"type", "INVALID_REQUEST"}, {"requestId", requestId},
                                                          {"reason", "INVALID_MEDIA_SESSION_ID"}}.dump());
      return;
    }
    if (type == "PLAY" && pipeline) {
      gst_element_set_state(pipeline, GST_STATE_PLAYING);
      playerState = "PLAYING";
    } else if (type == "PAUSE" && pipeline) {
      position();
      gst_element_set_state(pipeline, GST_STATE_PAUSED);
      playerState = "PAUSED";
    } else if (type == "STOP") {
      // Called for its side effect: it stores the position while the pipeline can still be asked,
      // so that the IDLE status reports where playback stopped.
      position();
      dropPipeline();
      playerState = "IDLE";
      idleReason = "CANCELLED";
    } else if (type == "SEEK" && pipeline) {
      auto* t = platform::find(request, "currentTime");
      // Negative targets become 0, as does a missing or non-numeric one. A target of 30.5 is
      // passed on as 30500000000 nanoseconds.
      const double to = t && t->is_number() ? std::max(0.0, t->get<double>()) : 0;
      gst_element_seek_simple(pipeline, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                              gint64(to * GST_SECOND));
      lastPosition = to;
    }
    broadcastMediaStatus(requestId);
  }

  // Runs on the media thread: the pipeline's bus, and the first-frame time.
  void mediaTick() {
    // The lock is held for the whole tick, so a LOAD or STOP from a sender cannot replace the
    // pipeline while its messages are being read.
    std::lock_guard lock(mutex);
    if (!pipeline) return;
    // Computed once per load: a load at 100.0 with its first frame at 100.4 gives 0.4. The frame's
    // time was taken when it arrived, so the polling interval does not distort it.
    if (firstFrameAt >= 0 && loadToFirstFrame < 0) loadToFirstFrame = firstFrameAt - loadStarted;
    GstBus* bus = gst_element_get_bus(pipeline);
    while (GstMessage* msg = gst_bus_pop(bus)) {
      switch (GST_MESSAGE_TYPE(msg)) {
        case GST_MESSAGE_ASYNC_DONE:
          prerolled = true;
          // A flushing seek prerolls again and brings another ASYNC_DONE. For a start position of
          // 30, the first message seeks and leaves through this break; the second finds
          // pendingSeek at -1 and goes on to start or pause.
          if (pendingSeek > 0) {
            gst_element_seek_simple(pipeline, GST_FORMAT_TIME,
                                    GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                    gint64(pendingSeek * GST_SECOND));
            lastPosition = pendingSeek;
            pendingSeek = -1;
            break;
          }
          pendingSeek = -1;
          // Later seeks by a sender also end in ASYNC_DONE. The state test keeps those from
          // starting playback again, for instance while it is paused.
          if (playerState == "BUFFERING" && !awaitingPlaying) {
            if (autoplay) {
              // Reported as playing once the pipeline is playing, not when it is merely asked to.
              awaitingPlaying = true;
              gst_element_set_state(pipeline, GST_STATE_PLAYING);
            } else {
              playerState = "PAUSED";
              const long answer = loadRequestId;
              loadRequestId = 0;
              broadcastMediaStatus(answer);
            }
          }
          break;
        case GST_MESSAGE_STATE_CHANGED:
          // The elements inside the pipeline post state changes too; only the pipeline's own tells
          // that the whole is playing.
          if (awaitingPlaying && GST_MESSAGE_SRC(msg) == GST_OBJECT(pipeline)) {
            GstState oldState, newState, pending;
            gst_message_parse_state_changed(msg, &oldState, &newState, &pending);
            if (newState == GST_STATE_PLAYING) {
              awaitingPlaying = false;
              playerState = "PLAYING";
              const long answer = loadRequestId;
              loadRequestId = 0;
              broadcastMediaStatus(answer);
            }
          }
          break;
        case GST_MESSAGE_EOS:
          // The position is read while the pipeline still exists. The message and the bus are
          // released here because the return skips the releases after the switch and after the
          // loop.
          position();
          playerState = "IDLE";
          idleReason = "FINISHED";
          broadcastMediaStatus();
          gst_message_unref(msg);
          gst_object_unref(bus);
          dropPipeline();
          return;
        case GST_MESSAGE_ERROR:
          playerState = "IDLE";
          idleReason = "ERROR";
          broadcastMediaStatus();
          gst_message_unref(msg);
          gst_object_unref(bus);
          dropPipeline();
          return;
        default:
          break;
      }
      gst_message_unref(msg);
    }
    gst_object_unref(bus);
    // load() resets reportedPlaying, so this runs once for each load that reaches PLAYING, and the
    // dropped connections are not dropped again on the next tick.
    if (playerState == "PLAYING" && !reportedPlaying) {
      reportedPlaying = true;
      if (faults.dropMidPlay) {
        for (auto& c : connections) c->link->shutdown();
      }
    }
  }

  // ---- protocol ---------------------------------------------------------------------------------------
  void handle(Connection& c, const cast::Message& m) {
    // Runs on the sender's own thread. Holding the lock for the whole message makes messages from
    // several senders take effect one at a time.
    std::lock_guard lock(mutex);
    platform::JsonLimits limits;
    limits.maxDepth = cast::kMaxJsonDepth;
    auto payload = platform::parseJson(m.payload, limits);
    // Handled ahead of the object test below, so any JSON that parses is recorded for the
    // snapshot. Text that does not parse is ignored.
    if (m.nameSpace == options.customNamespace) {
      if (m.destinationId != transportId) return;
      if (payload) customMessages.push_back(*payload);
      if (payload && payload->contains("captions")) {
        // The new captions state goes to all joined senders, so that they agree:
        // {"captions":{"enabled":true}} comes back as it is. Anything but a boolean true counts as
        // off.
        auto* e = platform::findPath(*payload, "captions.enabled");
        const bool enabled = e && e->is_boolean() && e->get<bool>();
        broadcastApp(options.customNamespace, platform::Value{{"captions", {{"enabled", enabled}}}}.dump());
      }
      return;
    }
    if (!payload || !payload->is_object()) return;
    const std::string type = platform::stringOr(*payload, "type");
    const long requestId = integerMember(*payload, "requestId");
    if (m.nameSpace == cast::kNamespaceConnection) {
      // A CONNECT to another destination, or to the transport id of an ended session, changes
      // nothing.
      if (type == "CONNECT" && m.destinationId == transportId && running) {
        c.joinedApplication = true;
        // The application tells the sender where it stands: the geolocation verdict and its own address.
        platform::Value geo{{"geolocation",
                             {{"@device", options.friendlyName},
                              {"user", {{"@id", "receiver"}, {"@allowed", options.geolocationAllowed},
                                        {"ip", c.localAddress}}}}}};
        sendTo(c, transportId, m.sourceId, options.customNamespace, geo.dump());
      } else if (type == "CLOSE" && m.destinationId == transportId) {
        c.joinedApplication = false;
      }
      return;
    }
    if (m.nameSpace == cast::kNamespaceReceiver) {
      if (type == "GET_STATUS") {
        sendTo(c, cast::kPlatformReceiverId, m.sourceId, cast::kNamespaceReceiver, receiverStatus(requestId).dump());
      } else if (type == "GET_APP_AVAILABILITY") {
        // One answer for each string in the list; other entries are skipped. With the default
        // options, ["ZLVR0001","OTHER"] yields APP_AVAILABLE for the first and APP_UNAVAILABLE for
        // the second.
        platform::Value availability = platform::Value::object();
        if (auto* ids = platform::find(*payload, "appId"); ids && ids->is_array())
          for (auto& id : *ids)
            if (id.is_string())
              availability[id.get<std::string>()] = id == options.applicationId ? "APP_AVAILABLE" : "APP_UNAVAILABLE";
        sendTo(c, cast::kPlatformReceiverId, m.sourceId, cast::kNamespaceReceiver,
               platform::Value{{"responseType", "GET_APP_AVAILABILITY"}, {"requestId", requestId},
                               {"availability", availability}}.dump());
      } else if (type == "LAUNCH") {
        if (faults.refuseLaunch || platform::stringOr(*payload, "appId") != options.applicationId) {
          sendTo(c, cast::kPlatformReceiverId, m.sourceId, cast::kNamespaceReceiver,
                 platform::Value{{"type", "LAUNCH_ERROR"}, {"requestId", requestId},
                                 {"reason", faults.refuseLaunch ? "NOT_ALLOWED" : "NOT_FOUND"}}.dump());
          return;
        }
        ++launches;
        // Launching an application that already runs keeps its session and transport ids, so a
        // second sender joins the first one's session. The launch is still counted. After a STOP,
        // the next launch moves on, for example from "zelvor-app-1" to "zelvor-app-2".
        if (!running) {
          running = true;
          sessionId = "zelvor-session-" + std::to_string(++sessionCounter);
          transportId = "zelvor-app-" + std::to_string(sessionCounter);
        }
        broadcastReceiverStatus(requestId);
      } else if (type == "STOP") {
        // A STOP for another session ends nothing and is only answered with the status.
        if (platform::stringOr(*payload, "sessionId") == sessionId) {
          dropPipeline();
          media.reset();
          playerState = "IDLE";
          running = false;
          // The connections stay open, but senders must CONNECT again to the next session's
          // transport id before they get application messages.
          for (auto& other : connections) other->joinedApplication = false;
        }
        broadcastReceiverStatus(requestId);
      } else if (type == "SET_VOLUME") {
        // Level and mute are independent, so a message with only one of them leaves the other
        // alone. A level of 1.7 becomes 1.
        if (auto* level = platform::findPath(*payload, "volume.level"); level && level->is_number())
          volume = std::clamp(level->get<double>(), 0.0, 1.0);
        if (auto* mute = platform::findPath(*payload, "volume.muted"); mute && mute->is_boolean()) muted = mute->get<bool>();
        if (pipeline) g_object_set(pipeline, "volume", volume, "mute", muted, nullptr);
        broadcastReceiverStatus(requestId);
      }
      return;
    }
    if (m.nameSpace == cast::kNamespaceMedia && m.destinationId == transportId && running) {
      if (type == "LOAD")
        load(*payload);
      else
        command(type, *payload);
    }
  }

  // Body of a connection's thread; run() calls handle() on it. The entry is only marked done, not
  // removed, because it owns this very thread and stop() has yet to join it.
  void serve(Connection* c) {
    platform::nameThisThread("receiver-conn");
    c->link->run([this, c](const cast::Message& m) { handle(*c, m); });
    std::lock_guard lock(mutex);
    c->done = true;
    c->joinedApplication = false;
  }

  void acceptLoop() {
    platform::nameThisThread("receiver-accept");
    while (!stopping) {
      pollfd p{listenFd, POLLIN, 0};
      // The wait is limited to 100 ms so that the loop notices stopping without a new sender
      // having to arrive.
      if (::poll(&p, 1, 100) <= 0) continue;
      sockaddr_storage peer{};
      socklen_t len = sizeof peer;
      int fd = ::accept4(listenFd, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) continue;
      SSL* ssl = SSL_new(ctx);
      SSL_set_fd(ssl, fd);
      // No Connection exists yet, so a failed handshake is neither listed nor counted. SSL_free()
      // does not close a descriptor given by SSL_set_fd(), hence the separate close.
      if (!cast::finishHandshake(ssl, fd, true, 5.0, &stopping)) {
        SSL_free(ssl);
        ::close(fd);
        continue;
      }
      // The address this sender reached us on, which the bind address does not tell when that is a
      // wildcard. It goes into the geolocation record sent on CONNECT.
      sockaddr_in local{};
      socklen_t llen = sizeof local;
      char text[INET_ADDRSTRLEN] = "";
      if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &llen) == 0)
        inet_ntop(AF_INET, &local.sin_addr, text, sizeof text);
      cast::LinkOptions lo;
      lo.pingInterval = 0;
      lo.deadAfter = 0;
      auto conn = std::make_unique<Connection>();
      conn->link = std::make_shared<cast::TlsLink>(fd, ssl, lo);
      conn->localAddress = text;
      // The faults are read and the connection is listed under one lock, so a concurrent
      // setFaults() either finds the link in the list or has already stored the setting used here.
      // The lock also holds back handle() until the thread member is assigned.
      std::lock_guard lock(mutex);
      conn->link->setAnswerPings(!faults.ignoreHeartbeats);
      ++connectionCount;
      Connection* raw = conn.get();
      connections.push_back(std::move(conn));
      raw->thread = std::thread([this, raw] { serve(raw); });
    }
  }
};

CastReceiver::CastReceiver(ReceiverOptions options) : impl_(std::make_shared<Impl>()) {
  impl_->options = std::move(options);
}

CastReceiver::~CastReceiver() { stop(); }

// Whatever the threads read is set before they start. A failure leaves listenFd at -1, so stop()
// has nothing to undo, and the TLS context is freed with Impl.
bool CastReceiver::start() {
  auto& o = impl_->options;
  if (!gst_is_initialized()) gst_init(nullptr, nullptr);
  impl_->ctx = SSL_CTX_new(TLS_server_method());
  SSL_CTX_set_min_proto_version(impl_->ctx, TLS1_2_VERSION);
  std::string cert = o.certificateFile, key = o.keyFile;
  // A certificate named in the options wins. Without one, a key file given alone is ignored, since
  // certificate and key must match.
  if (cert.empty() && std::string(ZELVOR_RECEIVER_CERT_DIR).size()) {
    const std::string dir = ZELVOR_RECEIVER_CERT_DIR;
    if (std::filesystem::exists(dir + "/receiver-cert.pem")) {
      cert = dir + "/receiver-cert.pem";
      key = dir + "/receiver-key.pem";
    }
  }
  const bool certOk = cert.empty() ? makeCertificate(impl_->ctx)
                                   : SSL_CTX_use_certificate_chain_file(impl_->ctx, cert.c_str()) == 1 &&
                                         SSL_CTX_use_PrivateKey_file(impl_->ctx, key.c_str(), SSL_FILETYPE_PEM) == 1;
  if (!certOk) {
    // OpenSSL keeps errors in a queue for each thread, and leftovers could be mistaken for the
    // failure of a later call on this thread.
    ERR_clear_error();
    platform::Log::line("zelvor-receiver: the TLS certificate cannot be loaded");
    return false;
  }
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  // Allows a restart on the same port while connections of the previous run are still in
  // TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(o.port));
  if (inet_pton(AF_INET, o.bindAddress.c_str(), &addr.sin_addr) != 1 ||
      ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0 || ::listen(fd, 16) < 0) {
    ::close(fd);
    platform::Log::line("zelvor-receiver: cannot listen on " + o.bindAddress + ":" + std::to_string(o.port));
    return false;
  }
  socklen_t len = sizeof addr;
  // With port 0 the system has picked a free one, and this is how it becomes known. It has to
  // happen before advertising, which publishes the number.
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  impl_->boundPort = ntohs(addr.sin_port);
  impl_->listenFd = fd;
  if (o.advertise && !impl_->startAdvertising())
    platform::Log::line("zelvor-receiver: no DNS-SD daemon answers; the receiver is reachable by its address only");
  impl_->acceptThread = std::thread([impl = impl_.get()] { impl->acceptLoop(); });
  impl_->mediaThread = std::thread([impl = impl_.get()] {
    platform::nameThisThread("receiver-media");
    while (!impl->stopping) {
      impl->mediaTick();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  return true;
}

// Returns at once if start() did not succeed or stop() has already run, so an explicit call
// followed by the destructor is fine.
void CastReceiver::stop() {
  auto& i = *impl_;
  if (i.listenFd < 0) return;
  i.stopping = true;
  i.stopAdvertising();
  // Once the accept thread has ended, no connection can be added, so the list can be walked below
  // without the lock.
  if (i.acceptThread.joinable()) i.acceptThread.join();
  if (i.mediaThread.joinable()) i.mediaThread.join();
  {
    std::lock_guard lock(i.mutex);
    for (auto& c : i.connections) c->link->shutdown();
  }
  // Joined without the mutex, because serve() needs it to mark its connection done; holding it
  // here would deadlock.
  for (auto& c : i.connections)
    if (c->thread.joinable()) c->thread.join();
  i.connections.clear();
  std::lock_guard lock(i.mutex);
  // Comes after the joins, when no sender's thread is left that could load a new pipeline.
  i.dropPipeline();
  ::close(i.listenFd);
  i.listenFd = -1;
}

int CastReceiver::port() const { return impl_->boundPort; }
std::string CastReceiver::address() const { return impl_->options.bindAddress + ":" + std::to_string(impl_->boundPort); }

void CastReceiver::setFaults(const ReceiverFaults& faults) {
  std::lock_guard lock(impl_->mutex);
  impl_->faults = faults;
  // Open links must be told at once, since they answer pings themselves. The other faults are
  // looked up when the event they affect comes.
  for (auto& c : impl_->connections) c->link->setAnswerPings(!faults.ignoreHeartbeats);
}

CastReceiver::Snapshot CastReceiver::snapshot() const {
  std::lock_guard lock(impl_->mutex);
  auto& i = *impl_;
  Snapshot s;
  s.applicationRunning = i.running;
  s.sessionId = i.sessionId;
  s.playerState = i.playerState;
  s.contentId = i.media ? i.media->contentId : "";
  // Asks the running pipeline, so two snapshots in a row can differ. The fields are copied under
  // one lock and therefore belong together.
  s.position = i.position();
  s.duration = i.media ? i.media->streamDuration : 0;
  s.customData = i.media ? i.media->customData : platform::Value();
  s.volume = i.volume;
  s.launches = i.launches;
  s.loads = i.loads;
  s.connections = i.connectionCount;
  s.loadToFirstFrame = i.loadToFirstFrame;
  s.customMessages = i.customMessages;
  return s;
}

void CastReceiver::sendRawMessage(const std::string& nameSpace, const std::string& payload) {
  std::lock_guard lock(impl_->mutex);
  auto& i = *impl_;
  // Decides both the source id and the audience: the platform namespaces reach senders that have
  // not joined the application. The payload is not parsed, so broken JSON goes out as given.
  const bool platformNamespace = nameSpace == cast::kNamespaceConnection || nameSpace == cast::kNamespaceReceiver;
  for (auto& c : i.connections) {
    if (c->done || (!platformNamespace && !c->joinedApplication)) continue;
    i.sendTo(*c, platformNamespace ? cast::kPlatformReceiverId : i.transportId, "*", nameSpace, payload);
  }
}

// The pipeline is not touched, so media goes on playing without senders, and one that connects
// again can rejoin the session.
void CastReceiver::dropConnections() {
  std::lock_guard lock(impl_->mutex);
  for (auto& c : impl_->connections)
    if (!c->done) c->link->shutdown();
}

// Reaches the senders joined at this moment; nothing is kept for those that join later.
void CastReceiver::sendCustomMessage(const platform::Value& message) {
  std::lock_guard lock(impl_->mutex);
  impl_->broadcastApp(impl_->options.customNamespace, message.dump());
}

}  // namespace backend
