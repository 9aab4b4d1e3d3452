#pragma once
// Turns the device (and so the interface, where the screens allow it) to an orientation.

#include "platform/ui/Screen.h"

class ChangeOrientation {
 public:
  // orientation: the device orientation value (1 portrait, 3 and 4 landscape). The second argument does
  // not change the outcome; it is kept for the callers.
  static void changeToOrientationAskForSupportedOrientationsBefore(ui::Device& device, long orientation,
                                                                   bool askForSupportedOrientationsBefore);
};
