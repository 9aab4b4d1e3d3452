#include "config/VOSKAKeychain.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/SecureStore.h"

namespace {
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
  if (group) {
    auto prefix = platform::Bundle::mainBundle()->objectForInfoDictionaryKey("AppIdentifierPrefix");
    k->group_ = (prefix.is_string() ? prefix.get<std::string>() : std::string()) + *group;
  }
  return k;
}

std::optional<platform::Bytes> VOSKAKeychain::find(const std::string& key) const {
  platform::Bytes data;
  if (platform::SecureStore::defaultStore()->copyMatchingData(query(service_, group_, key), &data) !=
      platform::kSecSuccess) {
    return std::nullopt;
  }
  return data;
}

bool VOSKAKeychain::insert(const std::string& key, const platform::Bytes& data) const {
  auto attributes = query(service_, group_, key);
  attributes.accessible = platform::kSecAttrAccessibleAlwaysThisDeviceOnly;
  return platform::SecureStore::defaultStore()->add(attributes, data) == platform::kSecSuccess;
}

bool VOSKAKeychain::update(const std::string& key, const platform::Bytes& data) const {
  return platform::SecureStore::defaultStore()->update(query(service_, group_, key), data) == platform::kSecSuccess;
}

bool VOSKAKeychain::remove(const std::string& key) const {
  return platform::SecureStore::defaultStore()->remove(query(service_, group_, key)) == platform::kSecSuccess;
}

bool VOSKAKeychain::store(const std::string& key, const platform::Bytes& data) const {
  if (find(key)) return update(key, data);
  return insert(key, data);
}
