#include "platform/foundation/MemoryUse.h"

#include <malloc.h>

namespace platform {

namespace {

// The main thread, the worker queue and the media threads; more arenas only spread the freed memory wider.
constexpr int kArenas = 4;

}  // namespace

void limitHeapArenas() { mallopt(M_ARENA_MAX, kArenas); }

void releaseFreeMemory() { malloc_trim(0); }

}  // namespace platform
