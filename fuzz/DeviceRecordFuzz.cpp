// Feeds arbitrary bytes to the shared device record as the keychain item that the other applications of
// the group write: the record holder starts from it, reads the application's own data and writes its own
// entry. A record it cannot use is made anew.

#include "FuzzDataDirectory.h"
#include "config/VOSKA.h"
#include "platform/foundation/Singletons.h"
#include "platform/ui/Application.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzDataDirectory();
  platform::Singletons::resetForTesting();
  fuzzDataDirectory();
  // The application's own scheme and one sibling's are installed; any other entry counts as uninstalled.
  ui::Application::sharedApplication()->setInstalledURLSchemes(
      {VOSKA::createURLScheme("com_zelvor_channel"), VOSKA::createURLScheme("com_zelvor_sibling")});
  auto keychain = VOSKAKeychain::initWithServiceWithGroup("ZELVOR_VOSKA", "com.zelvor.voska");
  if (!keychain->store("VOSKA", platform::Bytes(data, data + size))) return 0;

  size_t total = 0;
  try {
    auto record = VOSKA::sharedInstance();
    total += record->voskau().size() + record->voskad().size() + record->appGroupInfo().size();
    if (auto own = record->appData()) total += own->size();
    total += record->lastUpdatedAppDate().has_value();
    total += record->getVOSKAAsJSONString().size();
    record->setAppDataError(platform::Value{{"k", "v"}});
    record->removeSpecificAppData("com_zelvor_sibling");
    // Once written by us, the record reads back.
    if (!record->getVOSKAAsDictionary()) __builtin_trap();
  } catch (const std::logic_error&) {
    // The application's own scheme is installed: the record can always be made.
    __builtin_trap();
  }
  return total == static_cast<size_t>(-1);
}
