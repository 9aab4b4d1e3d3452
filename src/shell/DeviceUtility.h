#pragma once
// Device facts.

class DeviceUtility {
 public:
  // Whether the list of network interfaces holds a cellular data interface ("pdp_ip0"), whatever its state.
  static bool hasCellular();
  // Whether the device's interface idiom is the pad idiom; every other idiom counts as a phone.
  static bool isTablet();
};
