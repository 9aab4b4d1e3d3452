/*
 * Keeps keychain-style items in one property-list file per access group and answers add, copy,
 * update and remove requests on them. A public operation checks its query, takes mutex_, works out
 * which groups to visit and loads each one; a change is made to the loaded copy, and the whole
 * group is then written back. Writers hold the group's FileLock from load to save, so a change
 * made by another holder of that lock cannot be lost in between, while lookups take the mutex
 * alone. parsed_ remembers the last decoded content of each file, and both it and reportedDamage_
 * are touched by const methods, so callers must hold mutex_.
 */
#include "platform/foundation/SecureStore.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/FileLock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Singletons.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace platform {

namespace {

constexpr const char* kFilePrefix = "SecureStore-";
constexpr const char* kFileSuffix = ".plist";
// Used when the bundle names no prefix, so that the default group is still well formed.
constexpr const char* kFallbackAppIdentifierPrefix = "ZELVORLOCAL.";

// These codes are stored in the files. If one changes, items saved under the old code no longer
// load.
const char* className(SecItemClass c) {
  switch (c) {
    case SecItemClass::GenericPassword: return "genp";
    case SecItemClass::InternetPassword: return "inet";
    case SecItemClass::Certificate: return "cert";
    case SecItemClass::Key: return "keys";
    case SecItemClass::Identity: return "idnt";
  }
  return "genp";
}

// Tries each class through className(), so the two directions cannot disagree. An unknown code
// gives nullopt, and loadGroup() then skips the item.
std::optional<SecItemClass> classNamed(const std::string& s) {
  for (auto c : {SecItemClass::GenericPassword, SecItemClass::InternetPassword, SecItemClass::Certificate,
                 SecItemClass::Key, SecItemClass::Identity}) {
    if (s == className(c)) return c;
  }
  return std::nullopt;
}

// Group names become file names: anything but letters, digits, "-", "_" and "." is escaped, so a group
// can never name a path outside the data directory.
std::string escapeGroup(const std::string& group) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // The byte must be unsigned: isalnum() is undefined for negative values, and the shift below has
  // to give an index from 0 to 15. "/" is 0x2F, so it gives digits 2 and 15 and becomes "%2F". "%"
  // itself becomes "%25", which keeps the escaping reversible.
  for (unsigned char c : group) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
      out += char(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::optional<std::string> unescapeGroup(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    // Two hex digits must follow the "%". In "a%2" the index is 1 and 1 + 2 reaches the size 3, so
    // the name is rejected before anything is read past its end. It also keeps std::stoi from
    // throwing on other characters.
    if (i + 2 >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(s[i + 2])))
      return std::nullopt;
    out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
    i += 2;
  }
  return out;
}

}  // namespace

std::shared_ptr<SecureStore> SecureStore::defaultStore() {
  return Singletons::getWith<SecureStore>([] {
    auto bundle = Bundle::mainBundle();
    Value prefix = bundle->objectForInfoDictionaryKey("AppIdentifierPrefix");
    std::string p = prefix.is_string() && !prefix.get<std::string>().empty() ? prefix.get<std::string>()
                                                                             : kFallbackAppIdentifierPrefix;
    // p is never empty here, so back() is valid. A prefix "TEAM" and a prefix "TEAM." both give
    // the group "TEAM." followed by the bundle identifier.
    if (p.back() != '.') p += '.';
    return std::make_shared<SecureStore>(Paths::dataDirectory(), p + bundle->bundleIdentifier());
  });
}

SecureStore::SecureStore(std::string directory, std::string defaultAccessGroup)
    : directory_(std::move(directory)), defaultGroup_(std::move(defaultAccessGroup)) {
  // Interrupted writes leave complete copies of a group's items behind: remove them (each group under its
  // lock, so that no write in progress loses its file).
  const std::string prefix = directory_ + "/" + kFilePrefix;
  // The prefix includes the directory, so whole paths are compared. Files that do not have this
  // store's prefix and suffix are left alone.
  for (const auto& file : AtomicFile::filesWithTemporaries(directory_)) {
    if (file.compare(0, prefix.size(), prefix) != 0 || file.size() < std::strlen(kFileSuffix) ||
        file.compare(file.size() - std::strlen(kFileSuffix), std::string::npos, kFileSuffix) != 0)
      continue;
    FileLock lock(file);
    // Without the lock a writer may still be using its temporary file, so the leftovers stay until
    // a later store is constructed.
    if (lock.held()) AtomicFile::removeStaleTemporaries(file);
  }
}

// The result is also the name to lock and the key in parsed_ and reportedDamage_. Group "a/b"
// gives "SecureStore-a%2Fb.plist" in the directory.
std::string SecureStore::fileForGroup(const std::string& group) const {
  return directory_ + "/" + kFilePrefix + escapeGroup(group) + kFileSuffix;
}

// Leaving the group out is allowed and has a meaning: the default group for add(), every stored
// group for the other operations. A group that is given but empty is refused with kSecParam.
bool SecureStore::validQuery(const SecureItemAttributes& q) const {
  return !q.accessGroup || !q.accessGroup->empty();
}

std::vector<std::string> SecureStore::groupsFor(const SecureItemAttributes& query) const {
  // A named group is returned whether or not it has a file yet.
  if (query.accessGroup) return {*query.accessGroup};
  std::vector<std::string> groups;
  std::error_code ec;
  const std::string prefix = kFilePrefix, suffix = kFileSuffix;
  // With the error code, a directory that cannot be opened gives an empty list instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(directory_, ec)) {
    const std::string name = entry.path().filename().string();
    // Prefix and suffix take 12 + 6 = 18 characters, so a name must be longer than 18 to hold a
    // group. This also keeps the length passed to substr() below above zero.
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    if (auto g = unescapeGroup(name.substr(prefix.size(), name.size() - prefix.size() - suffix.size()))) {
      groups.push_back(*g);
    }
  }
  // The default group first, then the others in a stable order.
  std::sort(groups.begin(), groups.end(), [&](const std::string& a, const std::string& b) {
    if ((a == defaultGroup_) != (b == defaultGroup_)) return a == defaultGroup_;
    return a < b;
  });
  return groups;
}

// Reads the file on every call but decodes it only when its bytes have changed. Only a failed read
// sets unreadable, which the writers turn into kSecIoError; content that does not decode gives an
// empty group without setting it.
SecureStore::Group SecureStore::loadGroup(const std::string& name, bool* unreadable) const {
  Group group{name, {}};
  const std::string path = fileForGroup(name);
  AtomicFile::ReadResult result;
  auto bytes = AtomicFile::read(path, &result);
  if (unreadable) *unreadable = result == AtomicFile::ReadResult::Failed;
  if (!bytes) {
    // insert() reports true only for a path not seen before, so repeated lookups log a bad file
    // once.
    if (result == AtomicFile::ReadResult::Failed && reportedDamage_.insert(path).second) {
      Log::linef("SecureStore: the items of access group %s cannot be read; they count as absent", name.c_str());
    }
    return group;
  }
  // Comparing the full bytes also notices a file that something other than this store has
  // replaced.
  if (auto known = parsed_.find(path); known != parsed_.end() && known->second.bytes == *bytes) {
    return known->second.group;
  }
  auto root = PropertyList::read(*bytes);
  const Value* items = root ? find(*root, "items") : nullptr;
  if (!items || !items->is_array()) {
    if (reportedDamage_.insert(path).second) {
      Log::linef("SecureStore: the items of access group %s are damaged; they count as absent", name.c_str());
    }
    return group;
  }
  for (const Value& v : *items) {
    const Value* cls = find(v, "class");
    const Value* data = find(v, "data");
    auto c = cls && cls->is_string() ? classNamed(cls->get<std::string>()) : std::nullopt;
    // Class and data are the required fields. An entry without them is skipped and the rest of the
    // group still loads.
    if (!c || !data || !isData(*data)) continue;
    Item item;
    item.attributes.itemClass = *c;
    // The group comes from the file it was loaded from; saveGroup() does not write it into the
    // items.
    item.attributes.accessGroup = name;
    if (const Value* a = find(v, "account"); a && isData(*a)) item.attributes.account = dataOf(*a);
    if (const Value* g = find(v, "generic"); g && isData(*g)) item.attributes.generic = dataOf(*g);
    if (const Value* s = find(v, "service"); s && s->is_string()) item.attributes.service = s->get<std::string>();
    if (const Value* s = find(v, "accessible"); s && s->is_string()) {
      item.attributes.accessible = s->get<std::string>();
    }
    item.data = dataOf(*data);
    if (const Value* d = find(v, "created")) item.created = dateOf(*d).value_or(0);
    if (const Value* d = find(v, "modified")) item.modified = dateOf(*d).value_or(0);
    group.items.push_back(std::move(item));
  }
  // Reached only after a successful decode, so damaged content is never remembered. The group is
  // copied because it is also returned.
  parsed_[path] = ParsedGroup{std::move(*bytes), group};
  return group;
}

// Replaces the group's whole file, so the caller must pass all loaded items with its change
// applied, not just the changed ones. On failure parsed_ keeps its old entry, which is still
// checked against the real bytes at the next load. A group without items is written as an empty
// array, and its file stays.
bool SecureStore::saveGroup(const Group& group) const {
  Value items = Value::array();
  for (const Item& item : group.items) {
    Value v = Value::object();
    v["class"] = className(item.attributes.itemClass);
    if (item.attributes.account) v["account"] = valueFromData(*item.attributes.account);
    if (item.attributes.generic) v["generic"] = valueFromData(*item.attributes.generic);
    if (item.attributes.service) v["service"] = *item.attributes.service;
    if (item.attributes.accessible) v["accessible"] = *item.attributes.accessible;
    v["data"] = valueFromData(item.data);
    v["created"] = valueFromDate(item.created);
    v["modified"] = valueFromDate(item.modified);
    items.push_back(std::move(v));
  }
  auto bytes = PropertyList::writeBinary(Value::object({{"version", 1}, {"items", std::move(items)}}));
  if (!bytes) return false;
  Paths::makeDirectories(directory_);
  // Created with 0600 by the file layer itself: the items are never readable by other users, not even
  // for the moment between creation and a later chmod.
  const std::string path = fileForGroup(group.name);
  if (!AtomicFile::write(path, *bytes, 0600)) return false;
  // What was written reads back as these items (dates to the microsecond the file keeps, which no caller
  // sees and the next write keeps the same).
  parsed_[path] = ParsedGroup{std::move(*bytes), group};
  return true;
}

// A field missing from the query matches anything; the class is always compared. An item without
// account or service is treated as having an empty one, in line with what add() stores. For
// generic and accessible, an item without the field does not match a query that gives it.
bool SecureStore::matches(const Item& item, const SecureItemAttributes& q) {
  const auto& a = item.attributes;
  if (a.itemClass != q.itemClass) return false;
  if (q.account && a.account.value_or(Bytes{}) != *q.account) return false;
  if (q.generic && a.generic != q.generic) return false;
  if (q.service && a.service.value_or("") != *q.service) return false;
  if (q.accessible && a.accessible != q.accessible) return false;
  if (q.accessGroup && a.accessGroup != q.accessGroup) return false;
  return true;
}

// Returns the first match in the order of groupsFor(), so the default group wins when several
// groups hold a match. The item is moved out of a local copy, which leaves parsed_ intact. An
// unreadable group counts as empty here, so a lookup reports kSecItemNotFound where a writer
// reports kSecIoError. found is untouched unless an item matches.
long SecureStore::findFirst(const SecureItemAttributes& query, Item* found) const {
  for (const auto& name : groupsFor(query)) {
    Group g = loadGroup(name);
    for (auto& item : g.items) {
      if (matches(item, query)) {
        *found = std::move(item);
        return kSecSuccess;
      }
    }
  }
  return kSecItemNotFound;
}

long SecureStore::add(const SecureItemAttributes& attributes, const Bytes& data, SecureItemAttributes* added) {
  if (!validQuery(attributes)) return kSecParam;
  std::lock_guard lock(mutex_);
  Item item;
  item.attributes = attributes;
  item.attributes.accessGroup = attributes.accessGroup.value_or(defaultGroup_);
  // Account and service must be set before the duplicate check: matches() takes a missing query
  // field as a wildcard, so without these defaults a new item could collide with unrelated ones.
  if (!item.attributes.account) item.attributes.account = Bytes{};
  if (!item.attributes.service) item.attributes.service = std::string();
  if (!item.attributes.accessible) item.attributes.accessible = kSecAttrAccessibleWhenUnlocked;
  item.data = data;
  item.created = item.modified = Date::now().secondsSince1970;

  Paths::makeDirectories(directory_);
  // Taken before loading, so that the duplicate check and the save see the same file content.
  FileLock fileLock(fileForGroup(*item.attributes.accessGroup));
  bool unreadable = false;
  Group group = loadGroup(*item.attributes.accessGroup, &unreadable);
  if (!fileLock.held() || unreadable) return kSecIoError;  // never write over items that could not be read
  // The identity of an item: its class, account, service and group.
  SecureItemAttributes identity;
  // generic and accessible are left out, so a second item that differs only in those is a
  // duplicate. The group needs no entry, as only this group's items are searched.
  identity.itemClass = item.attributes.itemClass;
  identity.account = item.attributes.account;
  identity.service = item.attributes.service;
  for (const auto& existing : group.items) {
    if (matches(existing, identity)) return kSecDuplicateItem;
  }
  group.items.push_back(item);
  if (!saveGroup(group)) return kSecIoError;
  // Hands back the attributes with the defaults filled in, including the group chosen, and only
  // once the item is saved.
  if (added) *added = item.attributes;
  return kSecSuccess;
}

long SecureStore::copyMatchingData(const SecureItemAttributes& query, Bytes* data) {
  if (!validQuery(query)) return kSecParam;
  std::lock_guard lock(mutex_);
  Item item;
  long status = findFirst(query, &item);
  // data may be null; the status then just tells whether an item matches.
  if (status == kSecSuccess && data) *data = std::move(item.data);
  return status;
}

long SecureStore::copyMatchingAttributes(const SecureItemAttributes& query, SecureItemAttributes* attributes) {
  if (!validQuery(query)) return kSecParam;
  std::lock_guard lock(mutex_);
  Item item;
  long status = findFirst(query, &item);
  // The attributes include the access group, so a caller that named none learns where the item was
  // found.
  if (status == kSecSuccess && attributes) *attributes = std::move(item.attributes);
  return status;
}

// Changes every matching item in every group visited, not just the first as a lookup would. Groups
// are locked and saved one at a time, so kSecIoError from a later group leaves earlier ones
// already updated.
long SecureStore::update(const SecureItemAttributes& query, const Bytes& data) {
  if (!validQuery(query)) return kSecParam;
  std::lock_guard lock(mutex_);
  bool any = false;
  for (const auto& name : groupsFor(query)) {
    FileLock fileLock(fileForGroup(name));
    bool unreadable = false;
    Group g = loadGroup(name, &unreadable);
    if (unreadable) return kSecIoError;
    bool changed = false;
    for (auto& item : g.items) {
      if (!matches(item, query)) continue;
      // Only the data and the modification date change; the attributes and the creation date stay.
      item.data = data;
      item.modified = Date::now().secondsSince1970;
      changed = true;
    }
    // The lock is required only when there is something to write, so a group without a match does
    // not fail for lack of it.
    if (changed && (!fileLock.held() || !saveGroup(g))) return kSecIoError;
    any = any || changed;
  }
  return any ? kSecSuccess : kSecItemNotFound;
}

// Removes every match, group by group as in update(). A query with just a class empties that class
// from all stored groups.
long SecureStore::remove(const SecureItemAttributes& query) {
  if (!validQuery(query)) return kSecParam;
  std::lock_guard lock(mutex_);
  bool any = false;
  for (const auto& name : groupsFor(query)) {
    FileLock fileLock(fileForGroup(name));
    bool unreadable = false;
    Group g = loadGroup(name, &unreadable);
    if (unreadable) return kSecIoError;
    const auto before = g.items.size();
    std::erase_if(g.items, [&](const Item& item) { return matches(item, query); });
    // An unchanged size means nothing matched, so the file is not rewritten.
    if (g.items.size() == before) continue;
    if (!fileLock.held() || !saveGroup(g)) return kSecIoError;
    any = true;
  }
  return any ? kSecSuccess : kSecItemNotFound;
}

}  // namespace platform
