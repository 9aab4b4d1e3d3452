#include "platform/foundation/LocaleServices.h"
#include "platform/foundation/ThreadName.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Regex.h"
#include "platform/foundation/TimeZone.h"

#include <mutex>
#include <thread>

namespace platform {

void LocaleServices::warmUp() {
  static std::once_flag started;
  std::call_once(started, [] {
    std::thread([] {
      nameThisThread("locale-warmup");
      // A date of the form replies carry, read and written in the default zone, and a pattern with a
      // character property: between them they load what the first screens use.
      DateFormatter formatter("EEE, dd MMM yyyy HH:mm:ss zzzz ", Locale::posix(), TimeZone::defaultZone());
      if (auto date = formatter.dateFromString("Thu, 17 Dec 2026 12:00:00 GMT ")) (void)formatter.stringFromDate(*date);
      TimeZone::systemZone();
      if (auto pattern = Regex::compile("[^\\p{Nd}]")) (void)pattern->numberOfMatches("2026");
    }).detach();
  });
}

}  // namespace platform
