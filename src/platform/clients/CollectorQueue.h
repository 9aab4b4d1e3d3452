#pragma once
// The delivery of an analytics client's events to its collector: events wait in a queue that is kept in a
// file of the data directory (so that a restart or a collector that is down loses nothing), and go in
// batches, one batch in flight at a time, oldest first, as a JSON POST
//   {<id field>: <publisher or app id>, ...envelope..., "events": [event, ...]}
// with the secret as a bearer credential. Every event carries an "id" of its own, so that a collector that
// sees a batch twice (an answer lost on the way back) keeps each event once.
//
// A batch the collector takes (2xx) leaves the queue; one it refuses as malformed (another 4xx than 401,
// 403, 408 and 429) is dropped with a console line; otherwise the events stay and the batch is tried again
// after a pause that doubles up to five minutes. A full queue drops its oldest event, with a console line.
// Neither the collector's address nor the credentials ever reach the console.
//
// Addresses: hits go over HTTPS whatever the caller asked, except to this machine (secureCollectorAddress).

#include "platform/foundation/Value.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace net {
class HttpSessionManager;
}

namespace clients {

// The address with "https" for any host but this machine's (127.0.0.0/8, ::1, "localhost"), which keeps
// what it was given ("http" when it names no scheme and secure is false). Empty for an address that is not
// an http(s) address with a host.
std::string secureCollectorAddress(const std::string& address, bool secure = false);

// A brand setting naming a collector: a full address, or a path alone for the services of this deployment
// (resolved against localServicesBase(), set by the program for its embedded back end). nullopt when the
// setting is absent or cannot be resolved.
std::optional<std::string> collectorAddressSetting(const std::string& infoKey);
void setLocalServicesBase(std::optional<std::string> base);
// The scheme, host and port of a configuration address ("https://services.example:8443"), whatever its path
// and query hold: a deployment's address may carry placeholders such as %VERSION%, which are no URL escapes.
// nullopt when it is not an http(s) address with a host.
std::optional<std::string> servicesOriginOf(const std::string& configAddress);
std::optional<std::string> localServicesBase();
// A text setting of the brand (Info.plist); nullopt when absent or empty.
std::optional<std::string> brandSetting(const std::string& infoKey);

struct CollectorCredentials {
  std::string address;  // full address; empty: events wait, nothing is sent
  std::string idField;  // the body member naming the publisher ("publisherId", "appId")
  std::string id;
  std::string secret;
};

class CollectorQueue : public std::enable_shared_from_this<CollectorQueue> {
 public:
  static constexpr std::size_t kDefaultCapacity = 500;
  static constexpr std::size_t kBatchSize = 50;
  static constexpr double kFirstRetry = 5, kLongestRetry = 300;

  // name: how console lines name the client; storeFile: a file name in the data directory. The stored
  // queue is read off the main loop; events added meanwhile go after it.
  static std::shared_ptr<CollectorQueue> make(std::string name, std::string storeFile,
                                              std::size_t capacity = kDefaultCapacity);

  // Where and as whom batches go; sending starts (or resumes) with it.
  void setCredentials(CollectorCredentials credentials);
  // Members added to every batch beside the events (labels, a device id).
  void setEnvelope(platform::Value envelope) { envelope_ = std::move(envelope); }
  // Queues the event (an object); it gets its "id" and, when it has none, its "time" (seconds since 1970).
  void add(platform::Value event);

  // Events not yet taken by the collector (a batch in flight included).
  std::size_t pending() const { return queue_.size(); }
  const std::deque<platform::Value>& events() const { return queue_; }
  bool loaded() const { return loaded_; }
  const std::string& storePath() const { return path_; }
  // Waits for the file writes and the read queued so far (tests).
  static void waitForStoreForTesting();

 private:
  struct Writer;
  void merge(std::deque<platform::Value> stored);
  void trim();
  void save();
  void scheduleSend(double delay = 0);
  void sendBatch();
  void batchDone(std::size_t count, bool taken, const std::string& why);

  std::string name_, path_;
  std::size_t capacity_ = kDefaultCapacity;
  CollectorCredentials credentials_;
  platform::Value envelope_ = platform::Value::object();
  std::deque<platform::Value> queue_;
  bool loaded_ = false, inFlight_ = false, sendScheduled_ = false;
  double retryDelay_ = 0;
  std::uint64_t generation_ = 0;
  std::shared_ptr<Writer> writer_;
  std::shared_ptr<net::HttpSessionManager> session_;
};

}  // namespace clients
