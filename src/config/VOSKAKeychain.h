#pragma once
// Generic-password items of one service in a shared access group, as our family of applications shares
// them. The group is given without the bundle seed id; the seed is put before it ("<seed>.<group>").
// Failures are reported by the results and logged with the key and status only, never the data.

#include "platform/foundation/SecureStore.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

class VOSKAKeychain {
 public:
  static std::shared_ptr<VOSKAKeychain> initWithServiceWithGroup(std::string service, std::optional<std::string> group);

  // The application's bundle seed id, from the store's default access group; nullopt when unknown.
  static std::optional<std::string> bundleSeedID();

  // The item's data, or nullopt when absent or unreadable.
  std::optional<platform::Bytes> find(const std::string& key) const;
  // Adds the item; when it exists already, updates it instead.
  bool insert(const std::string& key, const platform::Bytes& data) const;
  bool update(const std::string& key, const platform::Bytes& data) const;
  bool remove(const std::string& key) const;
  // Update when the item exists, else insert.
  bool store(const std::string& key, const platform::Bytes& data) const;

  // Deletes every item of the class that belongs to this application alone (its own access group), of
  // any service. Shared groups are left alone: the family's other applications keep their items there,
  // and one application's reset must never wipe them. The store's status is not reported.
  void deleteAllKeysForSecClass(platform::SecItemClass itemClass) const;
  // deleteAllKeysForSecClass for generic and internet passwords, certificates, keys and identities.
  void resetKeychain() const;

  const std::optional<std::string>& accessGroup() const { return group_; }

 private:
  std::string service_;
  std::optional<std::string> group_;
};
