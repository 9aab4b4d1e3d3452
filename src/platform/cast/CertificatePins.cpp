/*
 * Remembers one certificate fingerprint per receiver id: the first one seen is stored, later ones
 * are compared with it. The map is loaded from a JSON file at construction, and check() and
 * forget() write it back whole, under the mutex, when they change it. A differing fingerprint
 * never replaces the stored one; only forget() makes room for a new one.
 */
#include "platform/cast/CertificatePins.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/Value.h"

namespace cast {

std::shared_ptr<CertificatePins> CertificatePins::shared() {
  return platform::Singletons::getWith<CertificatePins>([] {
    return std::make_shared<CertificatePins>(platform::Paths::dataDirectory() + "/" + kFileName);
  });
}

CertificatePins::CertificatePins(std::string path) : path_(std::move(path)) { load(); }

void CertificatePins::load() {
  platform::AtomicFile::ReadResult result;
  auto bytes = platform::AtomicFile::read(path_, &result, 1 << 20);
  if (!bytes) {
    if (result == platform::AtomicFile::ReadResult::Failed) platform::Log::line("Cast: the receiver pins cannot be read");
    return;
  }
  auto value = platform::parseJson(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  if (!value || !value->is_object()) {
    platform::Log::line("Cast: the receiver pins are damaged; receivers will be pinned again");
    return;
  }
  // Entries that are not strings are passed over, and the next save() leaves them out of the file.
  for (auto& [id, fp] : value->items())
    if (fp.is_string()) pins_[id] = fp.get<std::string>();
}

bool CertificatePins::save() {
  platform::Value v = platform::Value::object();
  for (auto& [id, fp] : pins_) v[id] = fp;
  const std::string text = v.dump();
  return platform::AtomicFile::write(path_, platform::Bytes(text.begin(), text.end()), 0600);
}

CertificatePins::Verdict CertificatePins::check(const std::string& receiverId, const std::string& fingerprint) {
  std::lock_guard lock(mutex_);
  auto it = pins_.find(receiverId);
  if (it == pins_.end()) {
    pins_[receiverId] = fingerprint;
    // The pin still holds in memory after a failed write, but a new process would not know it.
    if (!save()) platform::Log::line("Cast: the receiver pins cannot be written");
    return Verdict::Pinned;
  }
  return it->second == fingerprint ? Verdict::Matches : Verdict::Changed;
}

void CertificatePins::forget(const std::string& receiverId) {
  std::lock_guard lock(mutex_);
  if (pins_.erase(receiverId)) save();
}

}  // namespace cast
