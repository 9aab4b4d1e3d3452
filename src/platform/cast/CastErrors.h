#pragma once
// The cast client's error domain and codes. The numbers are the ones the connection logic acts on: 1 the
// connection was lost (try again when the receiver is seen again), 2 the receiver misbehaved or did not
// answer (give up and forget it), 5 the receiver closed the connection, 21 the receiver application is not
// running (launch refused, or the session to join is gone), 92 the receiver application stopped.

#include "platform/foundation/Error.h"

#include <string>

namespace cast {

inline constexpr const char* kCastErrorDomain = "ZelvorCastErrorDomain";
inline constexpr long kErrorConnectionLost = 1;
inline constexpr long kErrorReceiverFault = 2;
inline constexpr long kErrorClosedByReceiver = 5;
inline constexpr long kErrorApplicationNotRunning = 21;
inline constexpr long kErrorApplicationStopped = 92;

inline platform::Error castError(long code, const std::string& description) {
  return platform::Error::make(kCastErrorDomain, code, description);
}

}  // namespace cast
