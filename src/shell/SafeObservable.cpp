#include "shell/SafeObservable.h"

void SafeObservable::removeObserverSafelyForKeyPath(media::KeyValueObservable& object, media::ObservationToken token,
                                                    const std::string& /*keyPath*/) {
  if (token == 0) return;
  try {
    object.removeObserver(token);
  } catch (const std::exception&) {
    // An observer that is not registered is not an error for the callers.
  }
}
