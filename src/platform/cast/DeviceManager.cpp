/*
 * Holds a conversation with one receiver from the TCP connect through launching or joining an
 * application to the end of the link. connect() starts a thread that makes the TLS link, compares
 * the certificate pin and reads messages into an Inbox; the main loop drains it through
 * received(), which routes them to receiverStatus() or the channels. The manager's state changes
 * on the main loop, where posted reports check the connection's cancel flag first. A launch or
 * join sets pending_, and receiverStatus() settles it once a status lists the application with its
 * transport. closeLink() is the common teardown, used before a new connect, after a failure and on
 * destruction.
 */
#include "platform/cast/DeviceManager.h"

#include "platform/cast/CastErrors.h"
#include "platform/cast/CertificatePins.h"
#include "platform/cast/Channel.h"
#include "platform/cast/MessageFields.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadName.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <unistd.h>

#include <deque>
#include <mutex>
#include <utility>

namespace cast {
namespace {

// Receivers show self-signed certificates: no chain is verified, the pin of CertificatePins decides.
SSL_CTX* clientContext() {
  // Built once, on first use, by whichever link thread gets here first; C++ makes other threads
  // wait until the initializer has returned, so they see the context with its settings applied.
  static SSL_CTX* ctx = [] {
    SSL_CTX* c = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_min_proto_version(c, TLS1_2_VERSION);
    SSL_CTX_set_verify(c, SSL_VERIFY_NONE, nullptr);
    return c;
  }();
  return ctx;
}

platform::Value typed(const char* type) { return platform::Value{{"type", type}}; }

// The first member read from a connection, receiver or media message that has another type than expected; empty
// when the message can be read. Media messages are read by the media channel, which checks its own members.
std::string mistypedMember(const std::string& nameSpace, const platform::Value& payload) {
  std::string wrong = mistypedField(payload, {{"type", FieldKind::String}, {"requestId", FieldKind::Number}});
  // The deeper checks below apply to the receiver namespace alone; for the other namespaces the
  // type and requestId are what is vetted here.
  if (!wrong.empty() || nameSpace != kNamespaceReceiver) return wrong;
  wrong = mistypedField(payload, {{"status", FieldKind::Object}, {"reason", FieldKind::String}});
  const platform::Value* status = platform::find(payload, "status");
  // A receiver message without a status, such as a refusal that carries just a reason, has nothing
  // further to check.
  if (!wrong.empty() || !status) return wrong;
  wrong = mistypedField(*status, {{"volume", FieldKind::Object}, {"applications", FieldKind::Array}}, "status.");
  if (!wrong.empty()) return wrong;
  if (const platform::Value* volume = platform::find(*status, "volume"); volume && volume->is_object()) {
    wrong = mistypedField(*volume, {{"level", FieldKind::Number}, {"muted", FieldKind::Boolean}}, "status.volume.");
    if (!wrong.empty()) return wrong;
  }
  if (const platform::Value* apps = platform::find(*status, "applications"); apps && apps->is_array()) {
    for (const auto& app : *apps) {
      // One entry that is not an object condemns the whole message, so received() drops it and no
      // half-read application list reaches receiverStatus().
      if (!app.is_object()) return "status.applications";
      wrong = mistypedField(app, {{"appId", FieldKind::String}, {"sessionId", FieldKind::String},
                                  {"transportId", FieldKind::String}},
                            "status.applications.");
      if (!wrong.empty()) return wrong;
    }
  }
  return {};
}

}  // namespace

// What the link's thread read, parsed there (JSON of the protocol namespaces), waiting for the main loop.
struct DeviceManager::Inbox {
  // One message with the work already done for it off the main loop. An empty kind means the
  // message must be kept, since no later one stands in for it.
  struct Item {
    Message message;
    std::optional<platform::Value> payload;  // parsed JSON object of a protocol namespace; empty when not JSON
    std::string kind;                        // "namespace type" of a status that only its successor replaces
  };
  // Guards items, drainPosted and overflow, which the link's thread and the main loop both touch.
  std::mutex mutex;
  std::deque<Item> items;
  bool drainPosted = false;
  bool overflow = false;

  static bool isProtocolNamespace(const std::string& ns) {
    return ns == kNamespaceConnection || ns == kNamespaceReceiver || ns == kNamespaceMedia;
  }

  // On the link's thread. True when the main loop is to be asked to drain.
  bool put(const Message& message) {
    // Parsing works on a local item before the lock is taken, so a large message does not hold up
    // the main loop in take().
    Item item{message, std::nullopt, {}};
    if (isProtocolNamespace(message.nameSpace)) {
      platform::JsonLimits limits;
      limits.maxDepth = kMaxJsonDepth;
      item.payload = platform::parseJson(message.payload, limits);
      if (item.payload && item.payload->is_object()) {
        const std::string type = platform::stringOr(*item.payload, "type");
        const platform::Value* request = platform::find(*item.payload, "requestId");
        // A status with a nonzero requestId answers a question someone asked and is kept on its
        // own. One with requestId 0, or with none, is a broadcast that a newer broadcast makes
        // obsolete.
        const bool answersRequest = request && request->is_number() && request->get<double>() != 0;
        if ((type == "MEDIA_STATUS" || type == "RECEIVER_STATUS") && !answersRequest)
          item.kind = message.nameSpace + " " + message.sourceId + " " + type;
      }
    }
    std::lock_guard lock(mutex);
    // Dropping the older status before counting lets a flood of broadcasts through a full queue:
    // with 256 items waiting, one of them the same kind, the erase leaves 255 and the new one
    // fits. The new status goes to the back, so it keeps its order relative to the other messages.
    // The source is part of the kind, so statuses of two senders do not replace each other.
    if (!item.kind.empty())
      std::erase_if(items, [&](const Item& waiting) { return waiting.kind == item.kind; });
    // The 257th message that replaces nothing is not stored; the flag tells drainInbox() to end
    // the link after handling what was kept.
    if (items.size() >= kMaxPendingMessages)
      overflow = true;
    else
      items.push_back(std::move(item));
    // One posted drain covers everything put before it runs, so a burst of a hundred messages
    // costs the main loop a single callback.
    if (drainPosted) return false;
    drainPosted = true;
    return true;
  }

  std::deque<Item> take(bool& overflowed) {
    std::lock_guard lock(mutex);
    // Cleared under the same lock that empties the queue: a message put just afterwards sees false
    // and asks for a new drain, so none is left waiting without one. The overflow flag is not
    // cleared, because drainInbox() ends the link on it and the next connect() makes a new inbox.
    drainPosted = false;
    overflowed = overflow;
    return std::exchange(items, {});
  }
};

bool parseReceiverAddress(const std::string& text, std::string& host, int& port) {
  std::string h = text;
  std::string p;
  if (!h.empty() && h.front() == '[') {
    auto close = h.find(']');
    if (close == std::string::npos) return false;
    if (close + 1 < h.size()) {
      if (h[close + 1] != ':') return false;
      p = h.substr(close + 2);
    }
    h = h.substr(1, close - 1);
  } else if (std::count(h.begin(), h.end(), ':') == 1) {
    auto colon = h.find(':');
    p = h.substr(colon + 1);
    h = h.substr(0, colon);
  }
  if (h.empty()) return false;
  int value = 8009;
  if (!p.empty()) {
    // Five digits at most keeps stoi within int, as 99999 is the largest it can see; the range
    // check after it then rejects 0 and anything above 65535.
    if (p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos) return false;
    value = std::stoi(p);
    if (value < 1 || value > 65535) return false;
  }
  // The outputs are written here, after the last check, so a false return leaves the caller's host
  // and port as they were.
  host = h;
  port = value;
  return true;
}

DeviceManager::DeviceManager(Device device, std::string clientPackageName, DeviceManagerOptions options)
    : device_(std::move(device)), package_(std::move(clientPackageName)), options_(std::move(options)) {
  if (!options_.pins) options_.pins = CertificatePins::shared();
  // Shared by the managers of the process and atomic, so two managers have different sender ids
  // and an application can tell their messages apart: the first gets the suffix 1, the next 2.
  static std::atomic<long> counter{0};
  senderId_ = "sender-zelvor-" + std::to_string(++counter);
}

DeviceManager::~DeviceManager() { closeLink(); }

// Brings the manager back to the unconnected state and may be called when nothing is open. The
// cancel flag is set before the shutdown and the join: it ends the waits of a thread still
// connecting and turns reports already posted into no-ops. It must not run on the link's thread,
// which cannot join itself. appId_, sessionId_ and the volume keep their last values.
void DeviceManager::closeLink() {
  if (pendingTimer_) platform::RunLoop::main().cancelRealTimeout(pendingTimer_);
  pendingTimer_ = 0;
  pending_ = Pending::None;
  if (cancel_) *cancel_ = true;
  if (link_) link_->shutdown();
  // The thread ends within a tenth of a second once cancelled (connect and handshake wait in slices).
  if (thread_.joinable()) thread_.join();
  link_.reset();
  cancel_.reset();
  inbox_.reset();
  connected_ = false;
  transportId_.clear();
}

// Needs the manager to be owned by a shared_ptr, because shared_from_this() throws otherwise. An
// earlier connection is closed first, without a report to the delegate.
void DeviceManager::connect() {
  closeLink();
  // Each connection gets its own flag, so starting a new one cannot revive the reports of the one
  // before.
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  cancel_ = cancel;
  std::weak_ptr<DeviceManager> weak = shared_from_this();
  auto inbox = std::make_shared<Inbox>();
  inbox_ = inbox;
  auto read = std::make_shared<std::atomic<std::size_t>>(0);
  messagesRead_ = read;
  // The thread works on copies and shared objects and reaches the manager through post alone, so
  // it does not read members while the main loop changes them.
  const Device device = device_;
  const auto options = options_;
  // The flag is tested when the report runs, not when it is posted: a report queued just before
  // closeLink() is dropped too. The weak pointer keeps a queued report from prolonging the
  // manager's life.
  auto post = [cancel, weak](std::function<void(DeviceManager&)> f) {
    platform::RunLoop::main().postFromAnyThread([cancel, weak, f = std::move(f)] {
      if (*cancel) return;
      if (auto self = weak.lock()) f(*self);
    });
  };
  // The link is made on the thread and handed over with the "connected" report; the manager keeps it from
  // then on so that sends from the main thread reach it.
  thread_ = std::thread([cancel, post, device, options, inbox, read] {
    platform::nameThisThread("cast-link");
    std::string errorText;
    int fd = connectTcp(device.host, device.port, options.connectTimeout, errorText, cancel.get());
    if (fd < 0) {
      post([errorText](DeviceManager& m) {
        m.linkEnded(TlsLink::End::Failed, "Cannot connect to the receiver: " + errorText, true, kErrorConnectionLost);
      });
      return;
    }
    SSL* ssl = SSL_new(clientContext());
    SSL_set_fd(ssl, fd);
    // Until the TlsLink exists, the thread owns both the SSL object and the socket, so each early
    // exit below frees the first and closes the second.
    if (!finishHandshake(ssl, fd, false, options.connectTimeout, cancel.get())) {
      SSL_free(ssl);
      ::close(fd);
      post([](DeviceManager& m) {
        m.linkEnded(TlsLink::End::Failed, "The secure connection to the receiver failed.", true, kErrorConnectionLost);
      });
      return;
    }
    const std::string fingerprint = peerFingerprint(ssl);
    // The pin is compared before a link exists, so nothing is sent to a receiver whose certificate
    // has changed. A receiver seen for the first time gets pinned here and passes. An empty
    // fingerprint is refused without being stored.
    if (fingerprint.empty() || options.pins->check(device.deviceId, fingerprint) == CertificatePins::Verdict::Changed) {
      SSL_free(ssl);
      ::close(fd);
      post([](DeviceManager& m) {
        m.linkEnded(TlsLink::End::Failed,
                    "The receiver's certificate is not the one it showed before; the connection is refused.", true,
                    kErrorReceiverFault);
      });
      return;
    }
    // From here the link holds the socket and the SSL object, and this thread releases neither.
    auto link = std::make_shared<TlsLink>(fd, ssl, options.link);
    // Posted before run() starts reading, so the connected report is queued ahead of the first
    // drain and link_ is set by the time messages are handled.
    post([link](DeviceManager& m) {
      m.link_ = link;
      m.connected_ = true;
      // The CONNECT goes ahead of the status request, which relies on the connection it opens. The
      // status that comes back brings the first volume.
      m.send(kPlatformReceiverId, kNamespaceConnection,
             platform::Value{{"type", "CONNECT"}, {"origin", platform::Value::object()},
                             {"senderInfo", {{"packageName", m.package_}}}});
      m.send(kPlatformReceiverId, kNamespaceReceiver, {{"type", "GET_STATUS"}, {"requestId", m.nextRequestId()}});
      if (auto d = m.delegate_.lock()) d->deviceManagerDidConnect(m);
    });
    auto end = link->run([post, inbox, read](const Message& message) {
      const bool drain = inbox->put(message);
      ++*read;  // once the message waits in the inbox
      if (drain) post([](DeviceManager& m) { m.drainInbox(); });
    });
    // An end of this kind is not reported: no delegate call or channel notice follows from it.
    if (end == TlsLink::End::Closed) return;
    // What the receiver sent wrongly counts as its fault; the other ends are reported as a lost
    // connection.
    const long code = end == TlsLink::End::TooLarge || end == TlsLink::End::Malformed ? kErrorReceiverFault
                                                                                     : kErrorConnectionLost;
    post([end, code, options](DeviceManager& m) { m.linkEnded(end, TlsLink::describe(end, options.link), false, code); });
  });
}

// Tears the link down and then makes exactly one delegate call. The first match decides: a failed
// connect, then an unanswered launch or join, then a lost application session, then a plain
// disconnect. A link lost during a launch is thus reported as a failure to connect to the
// application, even if an application was connected before.
void DeviceManager::linkEnded(TlsLink::End, const std::string& text, bool duringConnect, long code) {
  // Both facts are read before closeLink(), which clears transportId_ and pending_.
  const bool hadApplication = !transportId_.empty();
  const bool wasPending = pending_ != Pending::None;
  closeLink();
  auto error = castError(code, text);
  platform::Log::line("Cast: " + text);
  for (auto& w : channels_)
    if (auto c = w.lock()) c->didDisconnect();
  auto d = delegate_.lock();
  if (!d) return;
  if (duringConnect) {
    d->deviceManagerDidFailToConnect(*this, error);
  } else if (wasPending) {
    d->deviceManagerDidFailToConnectToApplication(*this, error);
  } else if (hadApplication) {
    d->deviceManagerDidDisconnectFromApplication(*this, error);
  } else {
    d->deviceManagerDidDisconnect(*this, error);
  }
}

void DeviceManager::send(const std::string& destination, const std::string& nameSpace, const platform::Value& payload) {
  if (!link_) return;
  // Messages to the platform receiver carry the fixed platform sender id; those to an
  // application's transport carry this manager's own id, the same one sendToApplication() uses.
  const std::string source = destination == kPlatformReceiverId ? std::string(kPlatformSenderId) : senderId_;
  link_->send({source, destination, nameSpace, payload.dump(), false});
}

bool DeviceManager::sendToApplication(const std::string& nameSpace, const std::string& text) {
  if (!link_ || transportId_.empty()) return false;
  link_->send({senderId_, transportId_, nameSpace, text, false});
  return true;
}

// One timer serves the launch or join in progress, so starting another replaces it. The request id
// is compared when it fires, so a timer of an earlier request cannot end a later one.
void DeviceManager::startRequestTimer(long requestId, const std::string& what) {
  if (pendingTimer_) platform::RunLoop::main().cancelRealTimeout(pendingTimer_);
  std::weak_ptr<DeviceManager> weak = shared_from_this();
  pendingTimer_ = platform::RunLoop::main().addRealTimeout(options_.requestTimeout, [weak, requestId, what] {
    auto self = weak.lock();
    if (!self || self->pendingRequest_ != requestId || self->pending_ == Pending::None) return;
    // This timer has already fired; clearing its id keeps closeLink() from cancelling it again.
    self->pendingTimer_ = 0;
    // A receiver that keeps the connection but never answers: close it rather than wait for ever.
    self->linkEnded(TlsLink::End::Silent, "The receiver did not answer the " + what + " request.", false,
                    kErrorReceiverFault);
  });
}

// Sends the request and returns; the outcome comes later through receiverStatus(), failPending()
// or the timer. The pending state is set before sending, so the status that answers finds it.
void DeviceManager::launchApplication(const std::string& applicationId) {
  if (!link_) return;
  appId_ = applicationId;
  pending_ = Pending::Launch;
  pendingRequest_ = nextRequestId();
  send(kPlatformReceiverId, kNamespaceReceiver,
       {{"type", "LAUNCH"}, {"appId", applicationId}, {"requestId", pendingRequest_}});
  startRequestTimer(pendingRequest_, "launch");
}

// A join starts nothing on the receiver: it asks for the status and looks in it for this very
// session. If the session is not listed, receiverStatus() fails the join at once instead of
// waiting for the timer.
void DeviceManager::joinApplication(const std::string& applicationId, const std::string& sessionId) {
  if (!link_) return;
  appId_ = applicationId;
  sessionId_ = sessionId;
  pending_ = Pending::Join;
  pendingRequest_ = nextRequestId();
  send(kPlatformReceiverId, kNamespaceReceiver, {{"type", "GET_STATUS"}, {"requestId", pendingRequest_}});
  startRequestTimer(pendingRequest_, "join");
}

void DeviceManager::stopApplication() {
  if (!link_ || sessionId_.empty()) return;
  send(kPlatformReceiverId, kNamespaceReceiver,
       {{"type", "STOP"}, {"sessionId", sessionId_}, {"requestId", nextRequestId()}});
  // Cleared without waiting for the answer, so the status that no longer lists the application is
  // not reported as an application that went away by itself.
  transportId_.clear();
}

// Closes this sender's connection to the application and sends no STOP, unlike stopApplication().
// The transport is cleared before the channels hear of it, so isConnected() is already false in
// their callbacks.
void DeviceManager::leaveApplication() {
  if (!transportId_.empty()) send(transportId_, kNamespaceConnection, typed("CLOSE"));
  transportId_.clear();
  for (auto& w : channels_)
    if (auto c = w.lock()) c->didDisconnect();
}

void DeviceManager::disconnect() { disconnectLeavingApplication(false); }

// The CLOSE messages have to be sent before closeLink(), since send() does nothing once link_ is
// gone. The delegate gets no report, as the caller asked for the disconnect.
void DeviceManager::disconnectLeavingApplication(bool leave) {
  if (leave) leaveApplication();
  if (link_) send(kPlatformReceiverId, kNamespaceConnection, typed("CLOSE"));
  closeLink();
}

// The manager keeps a weak pointer, so the caller must hold the channel. One added in the middle
// of a session hears didConnect() at once, because the notice in receiverStatus() has already gone
// out.
void DeviceManager::addChannel(const std::shared_ptr<Channel>& channel) {
  channel->manager_ = shared_from_this();
  channels_.push_back(channel);
  if (!transportId_.empty()) channel->didConnect();
}

void DeviceManager::setDeviceVolume(double volume) {
  if (!link_) return;
  // A request of 1.4 is sent as 1.0. volume_ is left alone here and changes when a receiver status
  // reports the new level.
  volume = std::clamp(volume, 0.0, 1.0);
  send(kPlatformReceiverId, kNamespaceReceiver,
       {{"type", "SET_VOLUME"}, {"volume", {{"level", volume}}}, {"requestId", nextRequestId()}});
}

void DeviceManager::drainInbox() {
  if (!inbox_) return;
  auto keep = shared_from_this();
  const auto inbox = inbox_;
  bool overflowed = false;
  auto items = inbox->take(overflowed);
  for (auto& item : items) {
    // A message may end the link (and so this inbox): what is left belongs to a connection that is gone.
    if (inbox_ != inbox) return;
    received(item.message, item.payload);
  }
  // The messages that did fit are handled first; the link is then ended, unless one of them has
  // already ended it or opened another.
  if (overflowed && inbox_ == inbox)
    linkEnded(TlsLink::End::Malformed, "The receiver sent messages faster than they can be read.", false,
              kErrorReceiverFault);
}

// Sorts a message by namespace and sender. One that is not a JSON object on a protocol namespace
// ends the link, while a readable one with a mistyped member is just dropped. On other namespaces
// the text goes to the channels unparsed.
void DeviceManager::received(const Message& message, const std::optional<platform::Value>& payload) {
  const bool protocolNamespace = Inbox::isProtocolNamespace(message.nameSpace);
  if (protocolNamespace) {
    if (!payload || !payload->is_object()) {
      linkEnded(TlsLink::End::Malformed,
                "The receiver sent a message that is not JSON, or nested deeper than allowed, on " + message.nameSpace +
                    ".",
                false, kErrorReceiverFault);
      return;
    }
  }
  if (protocolNamespace) {
    const std::string wrong = mistypedMember(message.nameSpace, *payload);
    if (!wrong.empty()) {
      // A faulty receiver's message: dropped whole, the connection goes on.
      platform::Log::line("Cast: dropped a message on " + message.nameSpace + " whose \"" + wrong +
                          "\" is of an unexpected type.");
      return;
    }
  }
  if (message.nameSpace == kNamespaceConnection) {
    // The sender decides what a CLOSE ends: the platform receiver's takes down the whole link, the
    // application's just the session. A CLOSE from any other source is ignored.
    if (textField(*payload, "type") == "CLOSE") {
      if (message.sourceId == kPlatformReceiverId) {
        linkEnded(TlsLink::End::PeerClosed, "The receiver closed the connection.", false, kErrorClosedByReceiver);
      } else if (message.sourceId == transportId_) {
        applicationGone(castError(kErrorClosedByReceiver, "The receiver application closed the session."));
      }
    }
    return;
  }
  if (message.nameSpace == kNamespaceReceiver && message.sourceId == kPlatformReceiverId) {
    const std::string type = textField(*payload, "type");
    if (type == "RECEIVER_STATUS") {
      if (auto* status = platform::find(*payload, "status"); status && status->is_object()) receiverStatus(*status);
    } else if (type == "LAUNCH_ERROR" || type == "INVALID_REQUEST") {
      if (pending_ != Pending::None) {
        failPending(castError(kErrorApplicationNotRunning,
                              "The receiver refused to start the application (" + textField(*payload, "reason", type) + ")."));
      }
    }
    return;
  }
  // The emptiness test matters: without it, a message with an empty source would match an empty
  // transportId_ while no application is connected.
  if (message.sourceId != transportId_ || transportId_.empty()) return;
  // Loops over a copy, so a channel that adds another one while handling its message does not
  // invalidate the loop.
  for (auto& w : std::vector<std::weak_ptr<Channel>>(channels_)) {
    auto c = w.lock();
    if (c && c->protocolNamespace() == message.nameSpace)
      c->didReceiveMessage(message.payload, protocolNamespace ? &*payload : nullptr);
  }
}

// Gives up the launch or join but keeps the link, so another can be tried on the same connection.
// The timer is cancelled first, or it would later close that link.
void DeviceManager::failPending(const platform::Error& error) {
  if (pendingTimer_) platform::RunLoop::main().cancelRealTimeout(pendingTimer_);
  pendingTimer_ = 0;
  pending_ = Pending::None;
  if (auto d = delegate_.lock()) d->deviceManagerDidFailToConnectToApplication(*this, error);
}

// The session has ended while the connection to the receiver goes on; sessionId_ keeps its last
// value.
void DeviceManager::applicationGone(const platform::Error& error) {
  transportId_.clear();
  for (auto& w : channels_)
    if (auto c = w.lock()) c->didDisconnect();
  if (auto d = delegate_.lock()) d->deviceManagerDidDisconnectFromApplication(*this, error);
}

// Reads the volume first and then looks for our application. What its presence or absence means
// depends on whether a launch or join is pending or a session is already connected.
void DeviceManager::receiverStatus(const platform::Value& status) {
  if (auto* v = platform::find(status, "volume"); v && v->is_object()) {
    // The current values are the defaults, so a status that carries just "muted" leaves the level
    // alone and the delegate is called for a real change only.
    const double level = numberField(*v, "level", volume_);
    const bool muted = booleanField(*v, "muted", muted_);
    if (level != volume_ || muted != muted_) {
      volume_ = level;
      muted_ = muted;
      if (auto d = delegate_.lock()) d->deviceManagerVolumeDidChange(*this, volume_, muted_);
    }
  }
  const platform::Value* ours = nullptr;
  if (auto* apps = platform::find(status, "applications"); apps && apps->is_array()) {
    for (auto& app : *apps) {
      if (!app.is_object() || textField(app, "appId") != appId_) continue;
      // A join accepts the requested session and no other, and a connected manager goes on
      // following its own. A launch takes the first entry with the application id, as it does not
      // know its session id yet.
      if (pending_ == Pending::Join && textField(app, "sessionId") != sessionId_) continue;
      if (pending_ == Pending::None && !transportId_.empty() && textField(app, "sessionId") != sessionId_) continue;
      ours = &app;
      break;
    }
  }
  if (pending_ != Pending::None) {
    if (!ours) {
      // A status without our application answers a join (the session is gone); a launch waits for the status
      // that lists it, or for its error or time-out.
      if (pending_ == Pending::Join)
        failPending(castError(kErrorApplicationNotRunning, "The receiver application session to join is not running."));
      return;
    }
    const std::string transport = textField(*ours, "transportId");
    const std::string session = textField(*ours, "sessionId");
    // An entry without a transport or session id cannot be connected to yet; the request stays
    // pending and its timer keeps running.
    if (transport.empty() || session.empty()) return;
    if (pendingTimer_) platform::RunLoop::main().cancelRealTimeout(pendingTimer_);
    pendingTimer_ = 0;
    pending_ = Pending::None;
    transportId_ = transport;
    sessionId_ = session;
    // The application's transport gets its CONNECT before the channels are told, so whatever they
    // send from didConnect() follows it.
    send(transportId_, kNamespaceConnection, typed("CONNECT"));
    for (auto& w : channels_)
      if (auto c = w.lock()) c->didConnect();
    if (auto d = delegate_.lock()) d->deviceManagerDidConnectToApplication(*this, sessionId_);
    return;
  }
  if (!transportId_.empty() && !ours)
    applicationGone(castError(kErrorApplicationStopped, "The receiver application stopped."));
}

bool Channel::sendTextMessage(const std::string& text, platform::Error* error) {
  auto m = manager_.lock();
  if (m && m->sendToApplication(namespace_, text)) return true;
  if (error) *error = castError(kErrorConnectionLost, "No receiver application session is connected.");
  return false;
}

bool Channel::isConnected() const {
  auto m = manager_.lock();
  return m && m->isConnectedToApplication();
}

}  // namespace cast
