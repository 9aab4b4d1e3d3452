/*
 * Answers two questions about the device afresh on each call, keeping nothing between calls.
 */
#include "shell/DeviceUtility.h"

#include "platform/ui/Screen.h"

#include <ifaddrs.h>

#include <cstring>

bool DeviceUtility::hasCellular() {
  struct ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool found = false;
  for (struct ifaddrs* a = list; a; a = a->ifa_next) {
    if (a->ifa_name && std::strcmp(a->ifa_name, "pdp_ip0") == 0) {
      found = true;
      break;
    }
  }
  // The list belongs to the caller of getifaddrs, so a match breaks out of the loop instead of
  // returning past this line.
  freeifaddrs(list);
  return found;
}

bool DeviceUtility::isTablet() {
  return ui::Device::currentDevice()->userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad;
}
