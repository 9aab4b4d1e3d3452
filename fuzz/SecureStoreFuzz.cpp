// Feeds arbitrary bytes to the keychain store as the file of an access group (another application of
// the group may have written it): every query reads it, an update writes what was read back, and the
// written file must read again.

#include "FuzzDataDirectory.h"
#include "platform/foundation/SecureStore.h"

#include <cstddef>
#include <cstdint>

using platform::SecureItemAttributes;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::SecureStore store(fuzzDataDirectory() + "/keychain", "SEED.fuzz.group");
  const std::string file = store.fileForGroup(store.defaultAccessGroup());
  writeFuzzFile(file, data, size);

  size_t total = 0;
  SecureItemAttributes any;
  SecureItemAttributes byAccount;
  byAccount.account = SecureItemAttributes::bytes("kvun");
  byAccount.service = "fuzz";
  for (auto cls : {platform::SecItemClass::GenericPassword, platform::SecItemClass::InternetPassword}) {
    for (SecureItemAttributes* q : {&any, &byAccount}) {
      q->itemClass = cls;
      platform::Bytes value;
      if (store.copyMatchingData(*q, &value) == platform::kSecSuccess) total += value.size();
      SecureItemAttributes found;
      if (store.copyMatchingAttributes(*q, &found) == platform::kSecSuccess) total += found.account ? found.account->size() : 0;
    }
  }
  any.itemClass = platform::SecItemClass::GenericPassword;
  if (store.update(any, SecureItemAttributes::bytes("new value")) == platform::kSecSuccess) {
    platform::Bytes value;
    // Every item the update reached holds the new value.
    if (store.copyMatchingData(any, &value) != platform::kSecSuccess || value != SecureItemAttributes::bytes("new value"))
      __builtin_trap();
  }
  return total == static_cast<size_t>(-1);
}
