/*
 * Forwards an orientation number to the device; numbers outside 0 to 6 are dropped before the
 * unchecked enum cast.
 */
#include "shell/ChangeOrientation.h"

void ChangeOrientation::changeToOrientationAskForSupportedOrientationsBefore(ui::Device& device, long orientation,
                                                                             bool /*askForSupportedOrientationsBefore*/) {
  if (orientation < 0 || orientation > 6) return;  // not an orientation
  device.setOrientation(ui::DeviceOrientation(orientation));
}
