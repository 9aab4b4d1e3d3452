/*
 * Carries analytics events from add() to a collector over HTTP and keeps a copy of the waiting
 * queue on disk. make() reads the stored events on a worker and posts them to the main loop, where
 * merge() puts them ahead of newer ones; until then nothing is saved or sent. After that, changes
 * to the queue save a full snapshot on the worker, and scheduleSend() leads to sendBatch(), whose
 * answer ends in batchDone(). The queue's members have no lock, so calls have to stay on the main
 * loop; Writer, shared with the worker tasks, has its own mutex.
 */
#include "platform/clients/CollectorQueue.h"

#include "platform/clients/AuthClient.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/FileLock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Uuid.h"
#include "platform/net/HttpSessionManager.h"

#include <algorithm>
#include <mutex>
#include <set>

namespace clients {

namespace {

std::mutex gBaseMutex;
std::optional<std::string> gLocalBase;

// Written into the file and compared on reading: a file with another number is not used, so
// raising this gives up the events stored under the old one.
constexpr long kStoreVersion = 1;

bool isLoopback(const std::string& httpAddress) { return mayCarryCredentials(httpAddress); }

}  // namespace

std::string secureCollectorAddress(const std::string& address, bool secure) {
  std::string full = address;
  if (full.find("://") == std::string::npos) full = "http://" + full;
  auto url = platform::Url::fromString(full);
  if (!url || url->host().empty() || (url->scheme() != "http" && url->scheme() != "https")) return {};
  std::string rest = full.substr(full.find("://") + 3);
  if (url->scheme() == "https") return full;
  std::string plain = "http://" + rest;
  bool named = address.find("://") != std::string::npos;
  if (isLoopback(plain) && !(secure && !named)) return plain;
  return "https://" + rest;
}

void setLocalServicesBase(std::optional<std::string> base) {
  std::lock_guard lock(gBaseMutex);
  gLocalBase = std::move(base);
}

std::optional<std::string> servicesOriginOf(const std::string& configAddress) {
  auto scheme = configAddress.find("://");
  if (scheme == std::string::npos) return std::nullopt;
  // Only the part up to the path is the origin; what follows is not parsed at all.
  std::string origin = configAddress.substr(0, configAddress.find_first_of("/?#", scheme + 3));
  auto url = platform::Url::fromString(origin + "/");
  if (!url || url->host().empty() || (url->scheme() != "http" && url->scheme() != "https")) return std::nullopt;
  return origin;
}

std::optional<std::string> localServicesBase() {
  std::lock_guard lock(gBaseMutex);
  return gLocalBase;
}

std::optional<std::string> brandSetting(const std::string& infoKey) {
  auto v = platform::Bundle::mainBundle()->objectForInfoDictionaryKey(infoKey);
  if (!v.is_string() || v.get_ref<const std::string&>().empty()) return std::nullopt;
  return v.get<std::string>();
}

std::optional<std::string> collectorAddressSetting(const std::string& infoKey) {
  auto setting = brandSetting(infoKey);
  if (!setting) return std::nullopt;
  // front() needs a character to look at; brandSetting() has already turned an empty text into
  // nullopt.
  if (setting->front() != '/') return setting;
  auto base = localServicesBase();
  if (!base || base->empty()) return std::nullopt;
  std::string b = *base;
  while (!b.empty() && b.back() == '/') b.pop_back();
  return b + *setting;
}

// Writes of the store file run on the worker queue, newest content last: a write older than what is on
// disk already is skipped.
struct CollectorQueue::Writer {
  std::mutex mutex;
  std::uint64_t written = 0;
};

std::shared_ptr<CollectorQueue> CollectorQueue::make(std::string name, std::string storeFile, std::size_t capacity) {
  auto q = std::make_shared<CollectorQueue>();
  q->name_ = std::move(name);
  q->path_ = platform::Paths::dataDirectory() + "/" + storeFile;
  // With a capacity of 0, trim() would drop each event as soon as it was added.
  q->capacity_ = std::max<std::size_t>(capacity, 1);
  q->writer_ = std::make_shared<Writer>();
  std::weak_ptr<CollectorQueue> weak = q;
  // The task holds the queue weakly but the writer, path and name by value, so it can finish its
  // read after the queue is gone.
  platform::WorkerQueue::global().async([weak, path = q->path_, name = q->name_, writer = q->writer_] {
    std::deque<platform::Value> stored;
    {
      std::lock_guard lock(writer->mutex);
      platform::FileLock fileLock(path);
      // Leftover temporaries are cleared only with the file lock held; the read goes ahead with or
      // without it.
      if (fileLock.held()) platform::AtomicFile::removeStaleTemporaries(path);
      platform::AtomicFile::ReadResult result{};
      auto bytes = platform::AtomicFile::read(path, &result);
      if (bytes) {
        auto doc = platform::parseJson(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        const auto* version = doc && doc->is_object() ? platform::find(*doc, "version") : nullptr;
        const auto* events = doc && doc->is_object() ? platform::find(*doc, "events") : nullptr;
        if (version && *version == kStoreVersion && events && events->is_array()) {
          for (const auto& e : *events)
            if (e.is_object() && platform::find(e, "id")) stored.push_back(e);
        } else {
          platform::Log::line(name + ": the stored events cannot be read; the queue starts empty");
        }
      } else if (result == platform::AtomicFile::ReadResult::Failed) {
        // A read that brings no bytes for a reason other than Failed is passed over without a
        // console line.
        platform::Log::line(name + ": the stored events cannot be read; the queue starts empty");
      }
    }
    platform::RunLoop::main().postFromAnyThread([weak, stored = std::move(stored)]() mutable {
      if (auto self = weak.lock()) self->merge(std::move(stored));
    });
  });
  return q;
}

void CollectorQueue::waitForStoreForTesting() { platform::WorkerQueue::global().drain(); }

// Joins the stored events with those added while the file was being read, stored ones first to
// keep the oldest in front. An id found in both is kept once: stored a, b and queued b, c give a,
// b, c.
void CollectorQueue::merge(std::deque<platform::Value> stored) {
  std::set<std::string> ids;
  for (const auto& e : stored) ids.insert(e["id"].dump());
  for (auto& e : queue_)
    if (!ids.count(e["id"].dump())) stored.push_back(std::move(e));
  queue_ = std::move(stored);
  // Has to be set before save() and before the send runs, since both save() and sendBatch() return
  // early without it. trim() comes after the join, so an overfull result loses stored events
  // first.
  loaded_ = true;
  trim();
  save();
  scheduleSend();
}

void CollectorQueue::trim() {
  while (queue_.size() > capacity_) {
    queue_.pop_front();
    platform::Log::line(name_ + ": the queue is full; its oldest event was dropped");
  }
}

void CollectorQueue::setCredentials(CollectorCredentials credentials) {
  credentials_ = std::move(credentials);
  retryDelay_ = 0;
  scheduleSend();
}

void CollectorQueue::add(platform::Value event) {
  if (!event.is_object()) return;
  // Replaces an id the caller may have set, because the answer to a batch is matched to queued
  // events by this value. A caller's "time" is kept.
  event["id"] = platform::Uuid::random().uuidString();
  if (!event.contains("time")) event["time"] = platform::Date::now().secondsSince1970;
  queue_.push_back(std::move(event));
  trim();
  save();
  scheduleSend();
}

void CollectorQueue::save() {
  // Before the stored queue is read, writing would replace it with the few events added since.
  if (!loaded_) return;
  platform::Value events = platform::Value::array();
  for (const auto& e : queue_) events.push_back(e);
  std::string text = platform::Value{{"version", kStoreVersion}, {"events", std::move(events)}}.dump();
  // Numbers the snapshots in the order they were taken. If snapshot 5 is written before the task
  // of snapshot 4 runs, 4 finds written at 5 and returns, so old content cannot replace new. A
  // failed write leaves written as it was, and the next snapshot carries the whole queue again.
  const std::uint64_t generation = ++generation_;
  platform::WorkerQueue::global().async(
      [writer = writer_, path = path_, name = name_, data = platform::Bytes(text.begin(), text.end()), generation] {
        std::lock_guard lock(writer->mutex);
        if (generation <= writer->written) return;
        platform::FileLock fileLock(path);
        if (!fileLock.held() || !platform::AtomicFile::write(path, data, 0600)) {
          platform::Log::line(name + ": the queued events cannot be written; they are kept in memory");
          return;
        }
        writer->written = generation;
      });
}

void CollectorQueue::scheduleSend(double delay) {
  // One send is planned at a time. Events added in the same turn of the loop therefore share a
  // batch, and an event added during a retry pause waits for that pause to end.
  if (sendScheduled_ || inFlight_) return;
  sendScheduled_ = true;
  std::weak_ptr<CollectorQueue> weak = weak_from_this();
  auto task = [weak] {
    if (auto self = weak.lock()) {
      self->sendScheduled_ = false;
      self->sendBatch();
    }
  };
  if (delay > 0) platform::RunLoop::main().postDelayed(delay, task);
  else platform::RunLoop::main().post(task);
}

void CollectorQueue::sendBatch() {
  if (inFlight_ || !loaded_ || queue_.empty() || credentials_.address.empty()) return;
  if (!session_) {
    session_ = net::HttpSessionManager::manager();
    session_->setRequestSerializer(net::JsonRequestSerializer::serializer());
    session_->setResponseSerializer(net::HttpResponseSerializer::serializer());
  }
  session_->requestSerializer()->setValueForHTTPHeaderField("Bearer " + credentials_.secret, "Authorization");
  platform::Value body = envelope_.is_object() ? envelope_ : platform::Value::object();
  // Set after the envelope is copied, as "events" is below, so an envelope member of the same name
  // is overwritten.
  body[credentials_.idField.empty() ? "publisherId" : credentials_.idField] = credentials_.id;
  platform::Value events = platform::Value::array();
  auto ids = std::make_shared<std::set<std::string>>();
  for (std::size_t i = 0; i < queue_.size() && i < kBatchSize; ++i) {
    events.push_back(queue_[i]);
    ids->insert(queue_[i]["id"].dump());
  }
  body["events"] = std::move(events);
  inFlight_ = true;
  std::weak_ptr<CollectorQueue> weak = weak_from_this();
  // Removes the batch by id and not by position: while it was in flight, trim() may have dropped
  // events from the front and add() may have put new ones at the back. The count passed on is what
  // was really removed.
  auto finish = [weak, ids](bool taken, const std::string& why) {
    auto self = weak.lock();
    if (!self) return;
    self->inFlight_ = false;
    std::size_t before = self->queue_.size();
    if (taken) std::erase_if(self->queue_, [&](const platform::Value& e) { return ids->count(e["id"].dump()) > 0; });
    self->batchDone(before - self->queue_.size(), taken, why);
  };
  session_->POST(
      credentials_.address, body, [finish](const auto&, const auto&) { finish(true, ""); },
      [finish](const auto&, const platform::Error& error) {
        long status = error.response ? error.response->statusCode : 0;
        // A refusal counts as taken, with a reason: a 400 would be answered the same way each time
        // and would block the events behind it. 401, 403, 408, 429, 5xx and a missing response
        // (status 0) keep the events for another try.
        bool refused = status >= 400 && status < 500 && status != 401 && status != 403 && status != 408 && status != 429;
        finish(refused, status ? "status " + std::to_string(status) : error.domain + " " + std::to_string(error.code));
      });
}

void CollectorQueue::batchDone(std::size_t count, bool taken, const std::string& why) {
  if (taken) {
    if (!why.empty())
      platform::Log::line(name_ + ": the collector refused a batch as malformed (" + why + "); its " +
                          std::to_string(count) + " events are dropped");
    // A batch that left the queue ends the run of failures. The save records the removal, so a
    // restart does not send these events again, and the next batch is planned at once.
    retryDelay_ = 0;
    save();
    scheduleSend();
    return;
  }
  // Consecutive failures wait 5, 10, 20, 40, 80, 160 and then 300 seconds, the doubled 320 being
  // cut to the limit.
  retryDelay_ = retryDelay_ <= 0 ? kFirstRetry : std::min(retryDelay_ * 2, kLongestRetry);
  platform::Log::line(name_ + ": the collector did not take a batch (" + why + "); " + std::to_string(queue_.size()) +
                      " events kept, next try in " + std::to_string(long(retryDelay_)) + " s");
  scheduleSend(retryDelay_);
}

}  // namespace clients
