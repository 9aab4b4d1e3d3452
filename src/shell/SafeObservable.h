#pragma once
// Removal of a key-value observation that may already be gone: nothing happens then, and nothing is
// reported.

#include "platform/media/KeyValueObservable.h"

#include <string>

class SafeObservable {
 public:
  // The observation `token` of `keyPath` on `object`; a token that is no longer registered (or 0) is ignored.
  static void removeObserverSafelyForKeyPath(media::KeyValueObservable& object, media::ObservationToken token,
                                             const std::string& keyPath);
};
