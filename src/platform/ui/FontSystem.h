#pragma once
// Fontconfig reads its configuration files and font caches on first use: tens of milliseconds on an idle
// machine, several hundred under load, and the first text measured waits for it. warmUp() starts that
// work on a thread of its own as early as the program likes, so it overlaps whatever comes before the
// first text; every use of fontconfig in the toolkit first calls waitForWarmUp(), so the configuration is
// never loaded twice side by side.

namespace ui {

class FontSystem {
 public:
  // Starts loading fontconfig on its own thread and returns at once; later calls do nothing.
  static void warmUp();
  // Returns once a started warm-up has finished (at once when none was started or it is done).
  static void waitForWarmUp();
};

}  // namespace ui
