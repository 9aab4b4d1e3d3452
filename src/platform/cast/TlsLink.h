#pragma once
// One TLS connection of the cast protocol, sender or receiver side: its own thread reads frames, writes the
// queued ones, answers heartbeat pings and, on the sender side, sends pings and notices a receiver that went
// quiet. The handler runs on the link's thread; callers hop to their own thread from there.

#include "platform/cast/CastFrame.h"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace cast {

inline constexpr const char* kNamespaceConnection = "urn:x-cast:com.google.cast.tp.connection";
inline constexpr const char* kNamespaceHeartbeat = "urn:x-cast:com.google.cast.tp.heartbeat";
inline constexpr const char* kNamespaceReceiver = "urn:x-cast:com.google.cast.receiver";
inline constexpr const char* kNamespaceMedia = "urn:x-cast:com.google.cast.media";
inline constexpr const char* kPlatformReceiverId = "receiver-0";
inline constexpr const char* kPlatformSenderId = "sender-0";

struct LinkOptions {
  double pingInterval = 5.0;   // seconds between our pings; 0 sends none
  double deadAfter = 10.0;     // seconds without any frame before the peer counts as gone; 0 never
  bool answerPings = true;
  std::size_t maxFrameBytes = kMaxFrameBytes;
  const std::atomic<bool>* cancel = nullptr;  // ends the link (as Closed) once set
};

class TlsLink {
 public:
  enum class End { Closed, PeerClosed, Silent, TooLarge, Malformed, Failed };
  using Handler = std::function<void(const Message&)>;

  // Takes ownership of the connected, handshaken SSL object and its socket.
  TlsLink(int fd, SSL* ssl, LinkOptions options);
  ~TlsLink();
  TlsLink(const TlsLink&) = delete;
  TlsLink& operator=(const TlsLink&) = delete;

  // Runs on the calling thread until the link ends; says why.
  End run(const Handler& handler);
  // Thread-safe.
  void send(const Message& message);
  void sendRaw(std::string bytes);
  void shutdown();
  // Stops answering pings (a receiver's fault mode).
  void setAnswerPings(bool answer) { answerPings_ = answer; }

  static std::string describe(End end, const LinkOptions& options);

 private:
  bool flush();
  int fd_;
  SSL* ssl_;
  LinkOptions options_;
  int wakeFd_;
  std::mutex mutex_;
  std::deque<std::string> out_;
  std::string pending_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> answerPings_{true};
};

// The SHA-256 fingerprint of the peer's certificate, as lower-case hex; empty when it showed none.
std::string peerFingerprint(SSL* ssl);
// Waits (poll) for the handshake on a non-blocking socket; false on failure, after timeout seconds or once
// *cancel is set.
bool finishHandshake(SSL* ssl, int fd, bool accept, double timeout, const std::atomic<bool>* cancel = nullptr);
// Connects a TCP socket to an IP literal with a timeout; -1 on failure (errorText says why).
int connectTcp(const std::string& host, int port, double timeout, std::string& errorText,
               const std::atomic<bool>* cancel = nullptr);

}  // namespace cast
