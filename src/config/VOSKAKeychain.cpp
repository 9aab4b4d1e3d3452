/*
 * Keeps byte data in the platform's secure store under a text key, within one service and an
 * optional access group. Both are fixed when the object is made, and the single-item calls build
 * their query from them, so the same key reaches the same item whichever call is used. Inserting
 * tries an add first and turns to an update on a duplicate. The bulk deletion ignores the object's
 * service and group and goes by item class within the store's default group.
 */
#include "config/VOSKAKeychain.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/SecureStore.h"

namespace {
// The key goes into both account and generic, so an item added through this query is matched on
// both later. Changing either field would leave items already stored out of reach.
platform::SecureItemAttributes query(const std::string& service, const std::optional<std::string>& group,
                                     const std::string& key) {
  platform::SecureItemAttributes q;
  q.service = service;
  q.account = platform::SecureItemAttributes::bytes(key);
  q.generic = platform::SecureItemAttributes::bytes(key);
  q.accessGroup = group;
  return q;
}
}  // namespace

std::shared_ptr<VOSKAKeychain> VOSKAKeychain::initWithServiceWithGroup(std::string service,
                                                                      std::optional<std::string> group) {
  auto k = std::make_shared<VOSKAKeychain>();
  k->service_ = std::move(service);
  // Finding the seed may add an item to the store, so making an object with a group can write.
  // Seed "ABCDE" and group "com.zelvor.voska" give "ABCDE.com.zelvor.voska"; without a group no
  // seed is looked up.
  if (group) k->group_ = bundleSeedID().value_or("") + "." + *group;
  return k;
}

std::optional<std::string> VOSKAKeychain::bundleSeedID() {
  auto store = platform::SecureStore::defaultStore();
  platform::SecureItemAttributes q;
  q.account = platform::SecureItemAttributes::bytes("bundleSeedID");
  q.service = "";
  platform::SecureItemAttributes found;
  long status = store->copyMatchingAttributes(q, &found);
  // The seed is read off the access group of a probe item. On the first run there is none, so an
  // empty one is added and its attributes come back in found.
  if (status == platform::kSecItemNotFound) status = store->add(q, {}, &found);
  if (status != platform::kSecSuccess || !found.accessGroup) return std::nullopt;
  // Keeps what stands before the first dot: "ABCDE.com.zelvor.app" gives "ABCDE". A group without
  // a dot is returned whole.
  return found.accessGroup->substr(0, found.accessGroup->find('.'));
}

std::optional<platform::Bytes> VOSKAKeychain::find(const std::string& key) const {
  platform::Bytes data;
  long status = platform::SecureStore::defaultStore()->copyMatchingData(query(service_, group_, key), &data);
  // An absent item takes this path too, so a first lookup before anything is stored also leaves a
  // log line.
  if (status != platform::kSecSuccess) {
    platform::Log::linef("Unable to fetch item for key %s with error:%ld", key.c_str(), status);
    return std::nullopt;
  }
  return data;
}

bool VOSKAKeychain::insert(const std::string& key, const platform::Bytes& data) const {
  auto attributes = query(service_, group_, key);
  // Set only for the add, not in query(), so lookups, updates and removals do not match on it.
  // Such an item can be read while the device is locked and does not move to another device.
  attributes.accessible = platform::kSecAttrAccessibleAlwaysThisDeviceOnly;
  long status = platform::SecureStore::defaultStore()->add(attributes, data);
  // update() logs its own failure, so returning here keeps one failure from being logged twice.
  if (status == platform::kSecDuplicateItem) return update(key, data);
  if (status != platform::kSecSuccess) platform::Log::linef("Unable to add item for key %s with error:%ld", key.c_str(), status);
  return status == platform::kSecSuccess;
}

bool VOSKAKeychain::update(const std::string& key, const platform::Bytes& data) const {
  long status = platform::SecureStore::defaultStore()->update(query(service_, group_, key), data);
  if (status != platform::kSecSuccess) platform::Log::linef("Unable to update with key =%s error: %ld", key.c_str(), status);
  return status == platform::kSecSuccess;
}

bool VOSKAKeychain::remove(const std::string& key) const {
  long status = platform::SecureStore::defaultStore()->remove(query(service_, group_, key));
  if (status != platform::kSecSuccess) {
    platform::Log::linef("Unable to remove item for key %s with error:%ld", key.c_str(), status);
  }
  return status == platform::kSecSuccess;
}

bool VOSKAKeychain::store(const std::string& key, const platform::Bytes& data) const { return insert(key, data); }

void VOSKAKeychain::deleteAllKeysForSecClass(platform::SecItemClass itemClass) const {
  auto store = platform::SecureStore::defaultStore();
  platform::SecureItemAttributes q;
  q.itemClass = itemClass;
  // A query of the class alone would reach every group the store holds, shared ones included.
  q.accessGroup = store->defaultAccessGroup();
  store->remove(q);
}

// A query names a single item class, hence one deletion for each. A class that fails does not stop
// the ones after it.
void VOSKAKeychain::resetKeychain() const {
  for (auto itemClass : {platform::SecItemClass::GenericPassword, platform::SecItemClass::InternetPassword,
                         platform::SecItemClass::Certificate, platform::SecItemClass::Key,
                         platform::SecItemClass::Identity}) {
    deleteAllKeysForSecClass(itemClass);
  }
}
