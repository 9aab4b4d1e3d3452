#pragma once
// The locale data behind dates, time zones and regular expressions is loaded on first use: the calendar,
// zone rules and number formats of the first date parsed, the character properties of the first pattern
// compiled. That costs tens of milliseconds on the main loop, more under load. warmUp() loads them on a
// thread of its own (the loaded data is shared by every thread), so the first use on the main loop finds
// them ready.

namespace platform {

class LocaleServices {
 public:
  // Starts the loading on its own thread and returns at once; later calls do nothing.
  static void warmUp();
};

}  // namespace platform
