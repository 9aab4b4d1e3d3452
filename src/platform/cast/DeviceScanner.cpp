/*
 * Finds receivers that can run one application and tells listeners as they come, change and go.
 * Candidates come from the configured addresses and from DNS-SD; each is probed on its own thread
 * by a short TLS exchange, and the answer is posted to probed() on the main loop, which keeps
 * devices_. startScan() and stopScan() move generation_ on, so late answers of an earlier scan are
 * told apart and dropped. Stopping hands running probes and the browser to helper threads that
 * wait for them. Configured receivers can also be asked again on a timer.
 */
#include "platform/cast/DeviceScanner.h"

#include "platform/cast/CertificatePins.h"
#include "platform/cast/DnsSdBrowser.h"
#include "platform/cast/TlsLink.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadName.h"
#include "platform/foundation/Value.h"

#include <openssl/ssl.h>

#include <unistd.h>

#include <algorithm>

namespace cast {

// Blocks its thread for the whole exchange, so it belongs off the main loop. False covers a failed
// connect or handshake, a changed certificate, an unreadable reply and no reply as well as a plain
// no.
bool probeApplicationAvailability(const Device& device, const std::string& applicationId, double timeout,
                                  CertificatePins& pins, const std::atomic<bool>* cancel) {
  static SSL_CTX* ctx = [] {
    SSL_CTX* c = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_min_proto_version(c, TLS1_2_VERSION);
    SSL_CTX_set_verify(c, SSL_VERIFY_NONE, nullptr);  // pinned below instead
    return c;
  }();
  std::string errorText;
  int fd = connectTcp(device.host, device.port, timeout, errorText, cancel);
  if (fd < 0) return false;
  SSL* ssl = SSL_new(ctx);
  SSL_set_fd(ssl, fd);
  if (!finishHandshake(ssl, fd, false, timeout, cancel)) {
    SSL_free(ssl);
    ::close(fd);
    return false;
  }
  const std::string fingerprint = peerFingerprint(ssl);
  // Uses the same kind of pin as a DeviceManager connection, keyed by the device id: a receiver
  // first met by a probe is pinned here, and a later connection with the same store has to see
  // that certificate.
  if (fingerprint.empty() || pins.check(device.deviceId, fingerprint) == CertificatePins::Verdict::Changed) {
    platform::Log::line("Cast: a receiver's certificate changed since it was first seen; it is not listed");
    SSL_free(ssl);
    ::close(fd);
    return false;
  }
  LinkOptions options;
  options.pingInterval = 0;
  options.deadAfter = timeout;
  options.cancel = cancel;
  TlsLink link(fd, ssl, options);
  // Both messages are handed over before run() starts reading; the CONNECT comes first, as the
  // question relies on the connection it opens.
  link.send({kPlatformSenderId, kPlatformReceiverId, kNamespaceConnection, R"({"type":"CONNECT"})", false});
  platform::Value ask{{"type", "GET_APP_AVAILABILITY"}, {"appId", {applicationId}}, {"requestId", 1}};
  link.send({kPlatformSenderId, kPlatformReceiverId, kNamespaceReceiver, ask.dump(), false});
  // Stays false unless a reply says otherwise, so a link that ends early counts as not available.
  bool available = false;
  link.run([&](const Message& m) {
    if (m.nameSpace != kNamespaceReceiver) return;
    platform::JsonLimits limits;
    limits.maxDepth = kMaxJsonDepth;
    auto reply = platform::parseJson(m.payload, limits);
    if (!reply || !reply->is_object()) {
      link.shutdown();
      return;
    }
    // Another message on the receiver namespace, such as a status sent unasked, has no
    // availability object and is passed over; reading goes on until the real answer comes or the
    // link ends.
    if (auto* a = platform::find(*reply, "availability"); a && a->is_object()) {
      auto* v = platform::find(*a, applicationId);
      available = v && v->is_string() && v->get<std::string>() == "APP_AVAILABLE";
      link.shutdown();
    }
  });
  return available;
}

DeviceScanner::DeviceScanner(std::string applicationId, DeviceScannerOptions options)
    : applicationId_(std::move(applicationId)), options_(std::move(options)) {
  if (!options_.pins) options_.pins = CertificatePins::shared();
}

DeviceScanner::~DeviceScanner() { stopScan(); }

void DeviceScanner::addListener(std::weak_ptr<DeviceScannerListener> listener) { listeners_.push_back(std::move(listener)); }

// Listeners that no longer exist are swept out in the same pass.
void DeviceScanner::removeListener(const DeviceScannerListener* listener) {
  std::erase_if(listeners_, [&](const auto& w) {
    auto l = w.lock();
    return !l || l.get() == listener;
  });
}

// Returns without waiting for the probes. Clearing probing_ as well lets the next scan ask the
// same receivers straight away, even while their old probes are still winding down.
void DeviceScanner::joinProbes() {
  if (cancel_) *cancel_ = true;
  if (probes_.empty()) return;
  // A cancelled probe still finishes the step it is in (a connect or a handshake, up to its time-out): it is
  // waited for on a thread of its own, so that a rescan never holds up the main loop. What a probe reports
  // after its cancel is dropped (it checks the flag, and the generation has moved on).
  std::thread([probes = std::move(probes_)]() mutable {
    platform::nameThisThread("cast-probe-end");
    for (auto& p : probes)
      if (p.thread.joinable()) p.thread.join();
  }).detach();
  // Puts the moved-from vector into a known empty state before the next scan adds to it.
  probes_.clear();
  probing_.clear();
}

void DeviceScanner::reapProbes() {
  // A probe that said it is done has returned from its work: joining it takes no time.
  std::erase_if(probes_, [](Probe& p) {
    // A probe still at work stays in the list, so the main loop does not wait for it here.
    if (!*p.done) return false;
    if (p.thread.joinable()) p.thread.join();
    return true;
  });
}

void DeviceScanner::setReprobing(bool on) {
  if (reprobing_ == on) return;
  reprobing_ = on;
  updateReprobeTimer();
}

void DeviceScanner::updateReprobeTimer() {
  // The timer serves configured receivers alone. A timer that already runs is left as it is, so
  // calling this again does not restart its interval.
  const bool wanted = scanning_ && reprobing_ && options_.reprobeInterval > 0 && !options_.staticReceivers.empty();
  if (!wanted) {
    if (reprobeTimer_) reprobeTimer_->invalidate();
    reprobeTimer_.reset();
    return;
  }
  if (reprobeTimer_) return;
  std::weak_ptr<DeviceScanner> weak = shared_from_this();
  reprobeTimer_ = platform::Timer::scheduled(options_.reprobeInterval, true, [weak](platform::Timer&) {
    if (auto self = weak.lock()) self->reprobe();
  });
}

void DeviceScanner::reprobe() {
  if (!scanning_ || !reprobing_) return;
  reapProbes();
  probeConfiguredReceivers(true);
}

// The address entry doubles as the device id, so its pin and its place in devices_ belong to that
// exact text. Bad entries are skipped silently here, as startScan() has already logged them and
// this runs again on each timer turn.
void DeviceScanner::probeConfiguredReceivers(bool again) {
  for (const auto& entry : options_.staticReceivers) {
    Device d;
    if (!parseReceiverAddress(entry, d.host, d.port)) continue;
    d.deviceId = entry;
    d.friendlyName = entry;
    // A receiver that does not answer keeps its probe for up to the time-out: it is not asked twice at once.
    if (std::find(probing_.begin(), probing_.end(), d.deviceId) != probing_.end()) continue;
    probe(d, again);
  }
}

// Stops any earlier scan first, so a second call is a rescan. Needs ownership by a shared_ptr, as
// the probes and callbacks take weak pointers to the scanner.
void DeviceScanner::startScan() {
  stopScan();
  scanning_ = true;
  ++generation_;
  // A new flag for this scan; probes of the earlier one hold the old flag, which stays set.
  cancel_ = std::make_shared<std::atomic<bool>>(false);
  for (const auto& entry : options_.staticReceivers) {
    std::string host;
    int port = 0;
    if (!parseReceiverAddress(entry, host, port))
      platform::Log::line("Cast: a configured receiver is not an address:port entry and is skipped");
  }
  probeConfiguredReceivers(false);
  updateReprobeTimer();
  if (options_.dnsSd) {
    browser_ = std::make_unique<DnsSdBrowser>();
    std::weak_ptr<DeviceScanner> weak = shared_from_this();
    const unsigned generation = generation_;
    browser_->start(
        "_googlecast._tcp",
        [weak](const Device& d) {
          // The browser's reports are moved to the main loop, where devices_ and probing_ are used
          // without a lock.
          platform::RunLoop::main().postFromAnyThread([weak, d] {
            if (auto self = weak.lock(); self && self->scanning_) self->probe(d);
          });
        },
        [weak, generation](const std::string& id) {
          platform::RunLoop::main().postFromAnyThread([weak, id, generation] {
            if (auto self = weak.lock()) self->lost(id, generation);
          });
        },
        [weak, generation](bool available) {
          platform::RunLoop::main().postFromAnyThread([weak, available, generation] {
            if (auto self = weak.lock()) self->browserStarted(available, generation);
          });
        });
  }
}

// Without a daemon the browser is given up and the scan goes on with the configured receivers. The
// message is logged once per process, however many scans find the same.
void DeviceScanner::browserStarted(bool available, unsigned generation) {
  if (generation != generation_) return;
  dnsSdKnown_ = true;
  dnsSdAvailable_ = available;
  if (available) return;
  endBrowser();
  static std::atomic<bool> said{false};
  if (!said.exchange(true)) platform::Log::line("Cast: no DNS-SD daemon answers; only the configured receivers are looked for");
}

void DeviceScanner::endBrowser() {
  if (!browser_) return;
  // Its start may still be waiting on the system bus: it is ended on a thread of its own, so that a rescan
  // never holds up the main loop. What it reports afterwards is dropped (the generation has moved on).
  std::thread([browser = std::move(browser_)]() mutable {
    platform::nameThisThread("cast-dnssd-end");
    browser.reset();
  }).detach();
}

void DeviceScanner::stopScan() {
  // Cleared before updateReprobeTimer(), which then just drops the timer. The destructor relies on
  // this: shared_from_this() would throw there.
  scanning_ = false;
  updateReprobeTimer();
  // Makes answers already queued on the main loop stale. devices_ is kept, so a receiver that
  // answers the next scan's first probe is reported as changed if it was already listed.
  ++generation_;
  dnsSdKnown_ = dnsSdAvailable_ = false;
  endBrowser();
  joinProbes();
}

// Everything the thread needs is copied, and the scanner is reached through a weak pointer on the
// main loop, so a probe can outlive it. The id stays in probing_ until probed() removes it, which
// stops the timer from asking the same configured receiver twice at once.
void DeviceScanner::probe(const Device& candidate, bool again) {
  std::weak_ptr<DeviceScanner> weak = shared_from_this();
  const unsigned generation = generation_;
  auto cancel = cancel_;
  auto pins = options_.pins;
  const auto app = applicationId_;
  const double timeout = options_.probeTimeout;
  auto done = std::make_shared<std::atomic<bool>>(false);
  probing_.push_back(candidate.deviceId);
  std::thread thread([=] {
    platform::nameThisThread("cast-probe");
    const bool available = probeApplicationAvailability(candidate, app, timeout, *pins, cancel.get());
    // A cancelled probe posts nothing; one cancelled just after this test is caught by the
    // generation check in probed().
    if (!*cancel) {
      platform::RunLoop::main().postFromAnyThread([weak, candidate, available, generation, again] {
        if (auto self = weak.lock()) self->probed(candidate, available, generation, again);
      });
    }
    *done = true;
  });
  probes_.push_back({std::move(thread), std::move(done)});
}

// Turns an answer into news: a listed receiver that says no goes offline, an unlisted one that
// says no is ignored, and a yes adds or updates the entry. A timer probe that finds the same names
// and address stays silent.
void DeviceScanner::probed(const Device& device, bool available, unsigned generation, bool again) {
  if (generation != generation_ || !scanning_) return;
  if (auto p = std::find(probing_.begin(), probing_.end(), device.deviceId); p != probing_.end()) probing_.erase(p);
  auto it = std::find_if(devices_.begin(), devices_.end(), [&](const Device& d) { return d.deviceId == device.deviceId; });
  // Listeners are called from a copy, so one that removes itself in its callback does not disturb
  // the loop.
  auto listeners = listeners_;
  if (!available) {
    if (it == devices_.end()) return;
    // Copied before the erase, which would leave the iterator dangling for the listeners' call.
    const Device gone = *it;
    devices_.erase(it);
    for (auto& w : listeners)
      if (auto l = w.lock()) l->deviceDidGoOffline(gone);
    return;
  }
  const bool known = it != devices_.end();
  // A receiver probed again that answers as before is no news.
  if (again && known && it->friendlyName == device.friendlyName && it->modelName == device.modelName && it->host == device.host &&
      it->port == device.port)
    return;
  if (known)
    *it = device;
  else
    devices_.push_back(device);
  for (auto& w : listeners) {
    if (auto l = w.lock()) known ? l->deviceDidChange(device) : l->deviceDidComeOnline(device);
  }
}

// Handles a service that DNS-SD reports as gone. One that never passed its probe is not in
// devices_, so listeners are not told of its leaving.
void DeviceScanner::lost(const std::string& deviceId, unsigned generation) {
  if (generation != generation_) return;
  auto it = std::find_if(devices_.begin(), devices_.end(), [&](const Device& d) { return d.deviceId == deviceId; });
  if (it == devices_.end()) return;
  const Device gone = *it;
  devices_.erase(it);
  for (auto& w : std::vector(listeners_))
    if (auto l = w.lock()) l->deviceDidGoOffline(gone);
}

}  // namespace cast
