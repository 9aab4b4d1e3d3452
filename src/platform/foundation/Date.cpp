/*
 * Takes the current moment from the main run loop, whose clock counts seconds since 1970.
 */
#include "platform/foundation/Date.h"

#include "platform/foundation/RunLoop.h"

namespace platform {

Date Date::now() { return Date{RunLoop::main().now()}; }

double Date::timeIntervalSinceNow() const { return secondsSince1970 - RunLoop::main().now(); }

}  // namespace platform
