#pragma once
// The secure item store (the keychain stand-in): items of a class with attributes and a value, kept per
// access group. The operations and statuses are those of the platform's keychain, so that its queries
// translate one to one:
//
//   platform keychain                      SecureStore
//   kSecClass                              SecureItemAttributes::itemClass
//   kSecAttrGeneric / kSecAttrAccount      generic / account (bytes; a text account is its UTF-8 bytes)
//   kSecAttrService                        service
//   kSecAttrAccessible                     accessible (kSecAttrAccessibleAlwaysThisDeviceOnly, ...)
//   kSecAttrAccessGroup                    accessGroup
//   SecItemAdd (+ kSecReturnAttributes)    add(attributes, data, &added)
//   SecItemCopyMatching + kSecReturnData   copyMatchingData(query, &data)
//   ... + kSecReturnAttributes             copyMatchingAttributes(query, &attributes)
//   SecItemUpdate {kSecValueData}          update(query, data)
//   SecItemDelete                          remove(query)   (a query with only the class deletes the class)
//
// An unset attribute of a query matches anything; a query without an access group searches every group.
// An item added without an access group goes into the default group, "<app identifier prefix>.<bundle
// identifier>", whose part before the first "." is the bundle seed id.
//
// Backend: one binary property-list file per access group in the data directory
// ("SecureStore-<group>.plist"), created with mode 0600 and replaced atomically. Every operation reads
// the files afresh, so that other processes sharing a group are seen; a change locks the group's file
// (FileLock) from its read to its write, so that processes adding to one group never lose each other's
// items. A group file that exists but cannot be read (no permission, too large) is never written over:
// changes to that group fail with kSecIoError. Temporary files of interrupted writes are removed when
// the store is made. Item values and attributes are never logged.

#include "platform/foundation/Value.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {

enum class SecItemClass { GenericPassword, InternetPassword, Certificate, Key, Identity };

inline constexpr long kSecSuccess = 0;
inline constexpr long kSecParam = -50;
inline constexpr long kSecItemNotFound = -25300;
inline constexpr long kSecDuplicateItem = -25299;
inline constexpr long kSecIoError = -36;

inline constexpr const char* kSecAttrAccessibleAlwaysThisDeviceOnly = "AlwaysThisDeviceOnly";
inline constexpr const char* kSecAttrAccessibleWhenUnlocked = "WhenUnlocked";

struct SecureItemAttributes {
  SecItemClass itemClass = SecItemClass::GenericPassword;
  std::optional<Bytes> generic;
  std::optional<Bytes> account;
  std::optional<std::string> service;
  std::optional<std::string> accessible;
  std::optional<std::string> accessGroup;

  static Bytes bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }
  bool operator==(const SecureItemAttributes&) const = default;
};

class SecureStore {
 public:
  // The application's store: the data directory, the default group from the main bundle's
  // "AppIdentifierPrefix" and "CFBundleIdentifier".
  static std::shared_ptr<SecureStore> defaultStore();

  SecureStore(std::string directory, std::string defaultAccessGroup);

  // kSecSuccess, or kSecDuplicateItem when an item of the same class, account, service and group exists.
  // The added item's attributes go to *added when given.
  long add(const SecureItemAttributes& attributes, const Bytes& data, SecureItemAttributes* added = nullptr);
  // The first matching item's value or attributes; kSecItemNotFound when none matches.
  long copyMatchingData(const SecureItemAttributes& query, Bytes* data);
  long copyMatchingAttributes(const SecureItemAttributes& query, SecureItemAttributes* attributes);
  // Replaces the value of every matching item; kSecItemNotFound when none matches.
  long update(const SecureItemAttributes& query, const Bytes& data);
  // Deletes every matching item; kSecItemNotFound when none matches.
  long remove(const SecureItemAttributes& query);

  const std::string& defaultAccessGroup() const { return defaultGroup_; }
  std::string fileForGroup(const std::string& group) const;

 private:
  struct Item {
    SecureItemAttributes attributes;
    Bytes data;
    double created = 0;
    double modified = 0;
  };
  struct Group {
    std::string name;
    std::vector<Item> items;
  };

  bool validQuery(const SecureItemAttributes& q) const;
  std::vector<std::string> groupsFor(const SecureItemAttributes& query) const;
  // unreadable (when given) is set when the group's file exists but cannot be read.
  Group loadGroup(const std::string& name, bool* unreadable = nullptr) const;
  bool saveGroup(const Group& group) const;
  static bool matches(const Item& item, const SecureItemAttributes& query);
  long findFirst(const SecureItemAttributes& query, Item* found) const;

  const std::string directory_;
  const std::string defaultGroup_;
  mutable std::mutex mutex_;
  mutable std::set<std::string> reportedDamage_;
  // The items last read from each group's file, with the bytes they came from: a file that still holds
  // the same bytes is not parsed again (every find and every write reads the file afresh, since other
  // processes may have changed it).
  struct ParsedGroup {
    Bytes bytes;
    Group group;
  };
  mutable std::map<std::string, ParsedGroup> parsed_;
};

}  // namespace platform
