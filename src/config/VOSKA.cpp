/*
 * Keeps a device record in a store shared between applications and gives this application access
 * to its own entry in it. The shared holder is made on first use: it reads the stored record or
 * creates one, drops entries of applications whose URL scheme no longer opens, and stamps the
 * access and update times. Changes follow one path: read the whole record, alter the copy, archive
 * it and write it back. The process-wide development flag is copied into the holder when it is set
 * up, and that copy picks the pasteboard or the keychain for both reading and writing.
 */
#include "config/VOSKA.h"

#include "platform/clients/DeviceIdentifier.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/Uuid.h"
#include "platform/ui/Application.h"
#include "platform/ui/Pasteboard.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <stdexcept>

namespace {
constexpr const char* kItem = "VOSKA";

std::atomic<bool> gDevMode{false};

// The registry holds this box rather than the record holder itself, so that resetVOSKA can drop the
// holder and put a new one in its place.
struct VOSKABox {
  std::shared_ptr<VOSKA> instance;
};

// Gives null for a missing, empty or wrongly typed entry alike. The result points into the given
// record, so the record must outlive it.
const platform::Value* appEntry(const platform::Value& record, const std::string& appId) {
  const platform::Value* apps = platform::find(record, "apps");
  if (!apps || !apps->is_object()) return nullptr;
  const platform::Value* entry = platform::find(*apps, appId);
  return entry && entry->is_object() && !entry->empty() ? entry : nullptr;
}

double numberOr(const platform::Value& record, const char* key) {
  const platform::Value* v = platform::find(record, key);
  return v && v->is_number() ? v->get<double>() : 0;
}
}  // namespace

std::shared_ptr<VOSKA> VOSKA::sharedInstance() {
  auto box = platform::Singletons::get<VOSKABox>();
  if (!box->instance) {
    auto v = std::make_shared<VOSKA>();
    v->initPrivate();
    // Stored only after setup succeeds: if initPrivate throws, the box stays empty and the next
    // call tries again.
    box->instance = std::move(v);
  }
  return box->instance;
}

void VOSKA::enableDevMode() {
  // The flag is process state outside the singleton registry: tests start each case in keychain mode.
  static std::once_flag hook;
  std::call_once(hook, [] { platform::Singletons::addResetHook([] { gDevMode = false; }); });
  gDevMode = true;
}

void VOSKA::resetVOSKA() {
  if (!devMode_) return;
  // The stored record has to go before the new holder is made, or that holder would read the old
  // ids back.
  resetVOSKAInPasteBoard();
  auto box = platform::Singletons::get<VOSKABox>();
  // Keeps this holder alive to the end of the call even when the box held its last reference.
  std::shared_ptr<VOSKA> old = std::move(box->instance);
  sharedInstance();
}

bool VOSKA::writeVOSKAToPasteBoard(const platform::Bytes& archive) {
  auto board = ui::Pasteboard::pasteboardWithNameCreate(kPasteboardName, true);
  if (!board) return false;
  board->setPersistent(true);
  return board->setDataForPasteboardType(archive, kPasteboardType);
}

std::optional<platform::Bytes> VOSKA::getVOSKAFromPasteboard() {
  auto board = ui::Pasteboard::pasteboardWithNameCreate(kPasteboardName, false);
  if (!board) return std::nullopt;
  return board->dataForPasteboardType(kPasteboardType);
}

void VOSKA::resetVOSKAInPasteBoard() { ui::Pasteboard::removePasteboardWithName(kPasteboardName); }

std::optional<platform::Bytes> VOSKA::getVOSKA() const {
  if (devMode_) return getVOSKAFromPasteboard();
  return keychain_ ? keychain_->find(kItem) : std::nullopt;
}

VOSKA::VOSKA() : appsGroup_(nullptr) {}

// Drops everything up to and including the last "com_", then lowercases the rest and removes
// underscores. So "com_example_Play_er" gives "voskaexampleplayer", and "com_example_telecom_tv"
// gives "voskatv", because "telecom_" also contains the marker. The marker is matched before
// lowercasing, so "Com_" is not cut.
std::string VOSKA::createURLScheme(const std::string& appId) {
  std::string last = appId;
  for (size_t p = last.find("com_"); p != std::string::npos; p = last.find("com_")) last = last.substr(p + 4);
  std::string scheme = "voska" + last;
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  scheme.erase(std::remove(scheme.begin(), scheme.end(), '_'), scheme.end());
  return scheme;
}

bool VOSKA::canOpenScheme(const std::string& scheme) {
  return ui::Application::sharedApplication()->canOpenURL(scheme + "://test");
}

std::optional<platform::Value> VOSKA::getVOSKAAsDictionary() const {
  auto data = getVOSKA();
  if (!data) return std::nullopt;
  // A cache that has not been filled holds no archive and so cannot equal the data just read.
  if (parsedArchive_ == data) return parsedRecord_;
  auto record = platform::KeyedUnarchiver::unarchivedValue(*data);
  if (!record || !record->is_object()) return std::nullopt;
  parsedArchive_ = std::move(data);
  parsedRecord_ = *record;
  return record;
}

std::string VOSKA::getVOSKAAsJSONString() const {
  auto record = getVOSKAAsDictionary();
  if (!record) return "";
  // A record that cannot be turned into text gives the same empty string as a missing one.
  try {
    return record->dump();
  } catch (const std::exception&) {
    return "";
  }
}

bool VOSKA::writeRecord(const platform::Value& record) {
  auto data = platform::KeyedArchiver::archivedDataWithRootValue(record);
  if (!data) return false;
  if (devMode_) return writeVOSKAToPasteBoard(*data);
  return keychain_ && keychain_->insert(kItem, *data);
}

void VOSKA::initPrivate() {
  devMode_ = gDevMode;
  if (!devMode_) keychain_ = VOSKAKeychain::initWithServiceWithGroup("ZELVOR_VOSKA", "com.zelvor.voska");
  appID_ = platform::Bundle::mainBundle()->bundleIdentifier();
  std::replace(appID_.begin(), appID_.end(), '.', '_');
  // An archive that does not unpack to a dictionary counts as no record, so it also leads to
  // createVOSKA.
  if (getVOSKAAsDictionary()) checkAndCleanAppDataFromVOSKA();
  else createVOSKA();
  auto record = getVOSKAAsDictionary().value_or(platform::Value::object());
  // Taken from the record before the access time is stamped below, so this holds the previous
  // access, or the creation time for a new record.
  lastVOSKADate_ = platform::Date::fromSecondsSince1970(numberOr(record, "last_accessed"));
  // The two times count from different epochs: the start of 2001 in UTC is 978307200 in
  // last_accessed but 0 in last_updated. Swapping the conversions would shift a date by 31 years.
  updatedVOSKADate_ = platform::Date::fromSecondsSince2001(numberOr(record, "last_updated"));
  updateLastAccessedVOSKAData();
  updateLastUpdatedVOSKAData();
  // A snapshot taken after the cleanup; later changes to entries do not refresh it.
  appsGroup_ = getAppsGroupInfo();
  voskaU_ = platform::stringOr(record, "voska_u");
  voskaD_ = platform::stringOr(record, "voska_d");
}

bool VOSKA::createVOSKA() {
  platform::Date now = platform::Date::now();
  std::string scheme = createURLScheme(appID_);
  // Checked before anything is written, so a failed setup leaves no new record behind.
  if (!canOpenScheme(scheme)) {
    throw std::logic_error("VOSKAUsageException: *** Application failed to register required URL scheme");
  }
  auto upper = [](std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
  };
  platform::Value record{{"voska_u", upper(platform::Uuid::random().uuidString())},
                         {"voska_d", upper(platform::Uuid::random().uuidString())},
                         {"last_accessed", now.secondsSince1970},
                         {"last_updated", now.secondsSince2001()},
                         {"apps", {{appID_, {{"last_accessed", now.secondsSince1970}, {"url_scheme", scheme}}}}}};
  return writeRecord(record);
}

void VOSKA::checkAndCleanAppDataFromVOSKA() {
  auto record = getVOSKAAsDictionary();
  // Without a non-empty entry of its own, this application removes nobody's data.
  if (!record || !appEntry(*record, appID_)) return;
  std::vector<std::pair<std::string, std::string>> apps;
  for (const auto& [id, entry] : (*record)["apps"].items()) {
    apps.emplace_back(id, entry.is_object() ? platform::stringOr(entry, "url_scheme") : std::string());
  }
  for (const auto& [id, scheme] : apps) {
    if (!canOpenScheme(scheme)) removeSpecificAppData(id);
  }
}

// Gives null when this application has no entry, else a list of pairs of application id and last
// access in seconds since 1970, such as ["com_example_app", 1700000000].
platform::Value VOSKA::getAppsGroupInfo() const {
  auto record = getVOSKAAsDictionary();
  if (!record || !appEntry(*record, appID_)) return nullptr;
  platform::Value out = platform::Value::array();
  for (const auto& [id, entry] : (*record)["apps"].items()) {
    // Other applications write the record too: a time of another kind counts as none.
    out.push_back(platform::Value{id, entry.is_object() ? numberOr(entry, "last_accessed") : 0.0});
  }
  return out;
}

// Changes the stored time and leaves lastVOSKADate_ alone, so the holder still reports the earlier
// access.
void VOSKA::updateLastAccessedVOSKAData() {
  auto record = getVOSKAAsDictionary();
  if (!record) return;
  (*record)["last_accessed"] = platform::Date::now().secondsSince1970;
  writeRecord(*record);
}

void VOSKA::updateLastUpdatedVOSKAData() {
  auto record = getVOSKAAsDictionary();
  if (!record) return;
  platform::Date now = platform::Date::now();
  (*record)["last_updated"] = now.secondsSince2001();
  // The date in memory moves on only if the record was stored, so the two stay in step.
  if (writeRecord(*record)) updatedVOSKADate_ = now;
}

std::optional<platform::Date> VOSKA::retrieveAppDateFromAppData(const std::string& appId) const {
  auto record = getVOSKAAsDictionary();
  const platform::Value* entry = record ? appEntry(*record, appId) : nullptr;
  if (!entry) return std::nullopt;
  const platform::Value* t = platform::find(*entry, "last_accessed");
  // A time of the wrong kind gives no date here, unlike numberOr, which would turn it into 1970.
  if (!t || !t->is_number()) return std::nullopt;
  return platform::Date::fromSecondsSince1970(t->get<double>());
}

std::optional<platform::Date> VOSKA::lastUpdatedAppDate() {
  // Once found, the date is kept; until then each call looks in the record again.
  if (!updatedAppDate_) updatedAppDate_ = retrieveAppDateFromAppData(appID_);
  return updatedAppDate_;
}

bool VOSKA::setAppDataError(const platform::Value& data, platform::Error* error) {
  platform::Date now = platform::Date::now();
  platform::Value entry{{"appData", data}, {"last_accessed", now.secondsSince1970}, {"url_scheme", createURLScheme(appID_)}};
  // The limit applies to the whole entry, with its time and scheme, in binary property list form:
  // 4096 bytes pass and 4097 do not. The error is filled in for this failure alone; the later ones
  // return false and write a log line.
  auto bytes = platform::PropertyList::writeBinary(entry);
  if (!bytes || bytes->size() > kMaxAppEntryBytes) {
    if (error) *error = platform::Error::make(kErrorDomain, 0, "The max storage limit of the appData storage has been reached");
    return false;
  }
  auto record = getVOSKAAsDictionary();
  if (!record) {
    platform::Log::linef("Unable to update VOSKA with AppID %s the VOSKA is missing", appID_.c_str());
    return false;
  }
  // A missing or wrongly typed "apps" is replaced with an empty dictionary, so the entry can be
  // added by key.
  if (!(*record)["apps"].is_object()) (*record)["apps"] = platform::Value::object();
  (*record)["apps"][appID_] = entry;
  if (!writeRecord(*record)) {
    platform::Log::linef("Error updating the VOSKA for AppID %s", appID_.c_str());
    return false;
  }
  // Reads the record just written and writes it a second time with the new update time.
  updateLastUpdatedVOSKAData();
  updatedAppDate_ = now;
  return true;
}

std::optional<platform::Value> VOSKA::appData() {
  auto record = getVOSKAAsDictionary();
  const platform::Value* entry = record ? appEntry(*record, appID_) : nullptr;
  if (!entry) return std::nullopt;
  const platform::Value* data = platform::find(*entry, "appData");
  if (!data) return std::nullopt;
  platform::Value copy = *data;
  // The result is ignored, so the data is returned even if the new time could not be stored.
  setAppDataError(copy);  // reading counts as an access of the entry
  return copy;
}

// Removing an id that has no entry still rewrites the record and counts as success; false means
// the record was missing or could not be written.
bool VOSKA::removeSpecificAppData(const std::string& appId) {
  auto record = getVOSKAAsDictionary();
  if (!record) return false;
  if ((*record)["apps"].is_object()) (*record)["apps"].erase(appId);
  if (!writeRecord(*record)) {
    platform::Log::linef("Error trying to save the updated VOSKA that has %s removed", appId.c_str());
    return false;
  }
  updateLastUpdatedVOSKAData();
  return true;
}

std::string VOSKA::dvoska() const { return clients::did(voskaD_); }
