/*
 * Opens a TCP connection, completes the TLS handshake and then runs a framed message link over it.
 * The socket is non-blocking throughout, and each wait goes through poll, which is how time-outs,
 * cancellation and queued sends get their turn. run() owns the traffic: on its calling thread it
 * writes the queue, keeps the heartbeat, reads and hands complete messages to the handler. Other
 * threads only append to the queue or set the stop flag and then wake it through an eventfd, so
 * the SSL object is used by one thread.
 */
#include "platform/cast/TlsLink.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <mutex>
#include <chrono>
#include <algorithm>
#include <cstring>

namespace cast {
namespace {

double monotonicNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Waits in short slices so that a cancellation is seen within a tenth of a second.
bool waitFd(int fd, short events, double timeout, const std::atomic<bool>* cancel = nullptr) {
  // A fixed deadline keeps slices and interrupted polls from extending the total wait.
  const double deadline = monotonicNow() + timeout;
  for (;;) {
    if (cancel && *cancel) return false;
    double left = deadline - monotonicNow();
    if (left <= 0) return false;
    pollfd p{fd, events, 0};
    // The added millisecond keeps a rest below 1 ms from becoming a zero time-out and a busy loop:
    // 0.0004 s gives 1 ms, a full slice 101 ms.
    int r = ::poll(&p, 1, static_cast<int>(std::min(left, 0.1) * 1000) + 1);
    // Also true when poll reports an error or a hang-up, so callers must learn the outcome from
    // the socket or from OpenSSL.
    if (r > 0) return true;
    if (r < 0 && errno != EINTR) return false;
  }
}

// OpenSSL writes with write(2): a peer that vanished would otherwise end the whole process with SIGPIPE
// instead of failing that one write (handshakes included).
void ignoreBrokenPipes() {
  static std::once_flag once;
  std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

}  // namespace

// Returns a connected, non-blocking descriptor that the caller must close, or -1 with errorText
// set.
int connectTcp(const std::string& host, int port, double timeout, std::string& errorText,
               const std::atomic<bool>* cancel) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // Receivers are addressed by IP literal (from discovery or the configured list); no name lookups here.
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo* res = nullptr;
  const std::string service = std::to_string(port);
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &res) != 0 || !res) {
    errorText = "not an IP address: " + host;
    return -1;
  }
  int fd = ::socket(res->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    freeaddrinfo(res);
    errorText = std::strerror(errno);
    return -1;
  }
  int r = ::connect(fd, res->ai_addr, res->ai_addrlen);
  freeaddrinfo(res);
  if (r < 0 && errno == EINPROGRESS) {
    if (!waitFd(fd, POLLOUT, timeout, cancel)) {
      ::close(fd);
      errorText = "connection timed out";
      return -1;
    }
    // A socket turns writable when connecting has failed too; SO_ERROR tells the two apart.
    int err = 0;
    socklen_t len = sizeof err;
    getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
    if (err != 0) {
      ::close(fd);
      errorText = std::strerror(err);
      return -1;
    }
  } else if (r < 0) {
    errorText = std::strerror(errno);
    ::close(fd);
    return -1;
  }
  int one = 1;
  // Small frames such as pings leave at once instead of waiting to be joined with later data.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

bool finishHandshake(SSL* ssl, int fd, bool accept, double timeout, const std::atomic<bool>* cancel) {
  ignoreBrokenPipes();
  // One deadline covers all rounds of the handshake, so a peer that answers slowly step by step
  // can't stretch it.
  const double deadline = monotonicNow() + timeout;
  for (;;) {
    int r = accept ? SSL_accept(ssl) : SSL_connect(ssl);
    if (r == 1) return true;
    int e = SSL_get_error(ssl, r);
    double left = deadline - monotonicNow();
    if (left <= 0) return false;
    if (e == SSL_ERROR_WANT_READ) {
      if (!waitFd(fd, POLLIN, left, cancel)) return false;
    } else if (e == SSL_ERROR_WANT_WRITE) {
      if (!waitFd(fd, POLLOUT, left, cancel)) return false;
    } else {
      // SSL_get_error looks at the thread's error queue, so entries left behind would distort the
      // result of a later call on this thread.
      ERR_clear_error();
      return false;
    }
  }
}

// Gives the SHA-256 of the certificate as 64 lower-case hex digits, or an empty string when the
// peer showed none. A byte 0xA7 becomes "a7": the high four bits first, then the low four.
std::string peerFingerprint(SSL* ssl) {
  X509* cert = SSL_get1_peer_certificate(ssl);
  if (!cert) return {};
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  X509_digest(cert, EVP_sha256(), md, &n);
  X509_free(cert);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < n; ++i) {
    out += hex[md[i] >> 4];
    out += hex[md[i] & 15];
  }
  return out;
}

// Takes over both the descriptor and the SSL object; the destructor releases them, so the caller
// must not.
TlsLink::TlsLink(int fd, SSL* ssl, LinkOptions options)
    : fd_(fd), ssl_(ssl), options_(options), wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  ignoreBrokenPipes();
  answerPings_ = options.answerPings;
}

TlsLink::~TlsLink() {
  if (ssl_) SSL_free(ssl_);
  if (fd_ >= 0) ::close(fd_);
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

void TlsLink::send(const Message& message) {
  std::string frame = encodeFrame(message);
  if (frame.empty()) return;
  sendRaw(std::move(frame));
}

void TlsLink::sendRaw(std::string bytes) {
  {
    std::lock_guard lock(mutex_);
    // The lock covers only the queue and is released before the wake-up. The handler runs without
    // it and may therefore send.
    out_.push_back(std::move(bytes));
  }
  std::uint64_t one = 1;
  [[maybe_unused]] auto n = ::write(wakeFd_, &one, sizeof one);
}

void TlsLink::shutdown() {
  // Set before the wake-up, so that the loop finds the flag when poll returns.
  stop_ = true;
  std::uint64_t one = 1;
  [[maybe_unused]] auto n = ::write(wakeFd_, &one, sizeof one);
}

// Writes what is queued; false when the connection failed. Leaves a partly written frame in pending_.
bool TlsLink::flush() {
  for (;;) {
    if (pending_.empty()) {
      std::lock_guard lock(mutex_);
      if (out_.empty()) return true;
      // Moved out under the lock and written without it, so senders don't wait for the network.
      // OpenSSL wants an unfinished write repeated with the same data, which is why pending_ stays
      // untouched until a write succeeds.
      pending_ = std::move(out_.front());
      out_.pop_front();
    }
    int r = SSL_write(ssl_, pending_.data(), static_cast<int>(pending_.size()));
    if (r > 0) {
      pending_.erase(0, static_cast<std::size_t>(r));
      continue;
    }
    int e = SSL_get_error(ssl_, r);
    // The socket takes no more for now. This counts as success: the rest stays in pending_, and
    // run() then polls for POLLOUT.
    if (e == SSL_ERROR_WANT_WRITE || e == SSL_ERROR_WANT_READ) return true;
    ERR_clear_error();
    return false;
  }
}

TlsLink::End TlsLink::run(const Handler& handler) {
  FrameReader reader(options_.maxFrameBytes);
  double lastHeard = monotonicNow();
  double nextPing = options_.pingInterval > 0 ? lastHeard + options_.pingInterval : 0;
  char buf[16384];
  for (;;) {
    if (stop_ || (options_.cancel && *options_.cancel)) {
      // A single attempt to send what is queued, a last message for instance; what the socket
      // doesn't accept at once is dropped.
      flush();
      SSL_shutdown(ssl_);
      return End::Closed;
    }
    if (!flush()) return End::Failed;
    const double now = monotonicNow();
    if (options_.deadAfter > 0 && now - lastHeard > options_.deadAfter) return End::Silent;
    if (nextPing > 0 && now >= nextPing) {
      send({kPlatformSenderId, kPlatformReceiverId, kNamespaceHeartbeat, R"({"type":"PING"})", false});
      nextPing = now + options_.pingInterval;
      // Goes round again so that the ping just queued is written before the loop waits.
      continue;
    }
    // Nothing wakes the poll when the external cancel flag is set, so with one the wait is at most
    // a tenth of a second.
    double wait = options_.cancel ? 0.1 : 0.5;
    if (nextPing > 0) wait = std::min(wait, nextPing - now);
    // The extra 0.01 s makes the wake-up fall just past the limit: with deadAfter 15 and 14.8 s of
    // silence the wait is 0.21 s, and 15.01 > 15 then ends the link.
    if (options_.deadAfter > 0) wait = std::min(wait, lastHeard + options_.deadAfter - now + 0.01);
    bool wantWrite;
    {
      std::lock_guard lock(mutex_);
      wantWrite = !pending_.empty() || !out_.empty();
    }
    pollfd fds[2] = {{fd_, static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0)), 0}, {wakeFd_, POLLIN, 0}};
    // Bytes that OpenSSL has already decrypted don't show on the socket, so polling could wait
    // while data is ready.
    if (SSL_pending(ssl_) == 0) {
      int r = ::poll(fds, 2, std::max(0, static_cast<int>(wait * 1000)));
      if (r < 0 && errno != EINTR) return End::Failed;
      if (fds[1].revents & POLLIN) {
        std::uint64_t v;
        // Reading resets the eventfd's counter; left set, it would make each later poll return at
        // once.
        [[maybe_unused]] auto n = ::read(wakeFd_, &v, sizeof v);
      }
      // A time-out, a wake-up or mere writability leads back to the top, where stopping, writing,
      // silence and the ping are handled.
      if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    }
    for (;;) {
      int r = SSL_read(ssl_, buf, sizeof buf);
      if (r > 0) {
        reader.append(buf, static_cast<std::size_t>(r));
        // Any bytes count as a sign of life, not just answers to pings.
        lastHeard = monotonicNow();
        continue;
      }
      int e = SSL_get_error(ssl_, r);
      if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) break;
      ERR_clear_error();
      // Frames already complete are still delivered before the end is reported.
      Message m;
      while (reader.next(m) == FrameReader::Status::Message) handler(m);
      return e == SSL_ERROR_ZERO_RETURN || e == SSL_ERROR_SYSCALL ? End::PeerClosed : End::Failed;
    }
    Message m;
    for (;;) {
      auto status = reader.next(m);
      // An incomplete frame stays in the reader until later reads complete it.
      if (status == FrameReader::Status::NeedMore) break;
      if (status == FrameReader::Status::TooLarge) return End::TooLarge;
      if (status == FrameReader::Status::Malformed) return End::Malformed;
      if (m.nameSpace == kNamespaceHeartbeat) {
        if (m.payload.find("\"PING\"") != std::string::npos && answerPings_)
          send({m.destinationId, m.sourceId, kNamespaceHeartbeat, R"({"type":"PONG"})", false});
        continue;
      }
      handler(m);
    }
  }
}

std::string TlsLink::describe(End end, const LinkOptions& options) {
  switch (end) {
    case End::Closed: return "The connection was closed.";
    case End::PeerClosed: return "The receiver closed the connection.";
    case End::Silent: {
      char text[128];
      // The limit is rounded to whole seconds, so 12.4 reads as 12; the options are used for this
      // case alone.
      std::snprintf(text, sizeof text, "The receiver stopped answering (nothing heard for %.0f seconds).",
                    options.deadAfter);
      return text;
    }
    case End::TooLarge: return "The receiver sent a message larger than the protocol allows.";
    case End::Malformed: return "The receiver sent a message that is not a cast message.";
    case End::Failed: return "The connection to the receiver failed.";
  }
  return {};
}

}  // namespace cast
