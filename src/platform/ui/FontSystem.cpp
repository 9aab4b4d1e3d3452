#include "platform/ui/FontSystem.h"
#include "platform/foundation/ThreadName.h"

#include <fontconfig/fontconfig.h>

#include <future>
#include <mutex>
#include <thread>

namespace ui {

namespace {

struct WarmUp {
  std::mutex mutex;
  std::shared_future<void> done;  // valid once started
};

WarmUp& warmUpState() {
  static WarmUp* s = new WarmUp();  // never destroyed: a detached thread may still finish after exit begins
  return *s;
}

}  // namespace

void FontSystem::warmUp() {
  auto& s = warmUpState();
  std::lock_guard lock(s.mutex);
  if (s.done.valid()) return;
  std::promise<void> finished;
  s.done = finished.get_future().share();
  std::thread([finished = std::move(finished)]() mutable {
    platform::nameThisThread("font-warmup");
    FcInit();
    // The font list the toolkit's first lookups read: loading it here maps the font caches too.
    FcFontSet* fonts = FcConfigGetFonts(nullptr, FcSetSystem);
    (void)fonts;
    finished.set_value();
  }).detach();
}

void FontSystem::waitForWarmUp() {
  std::shared_future<void> done;
  {
    auto& s = warmUpState();
    std::lock_guard lock(s.mutex);
    done = s.done;
  }
  if (done.valid()) done.wait();
}

}  // namespace ui
