#pragma once
// How the process's heap gives memory back. glibc's allocator gives each thread that allocates an arena of
// its own and keeps what is freed inside an arena for later use: a video played on streaming threads leaves
// tens of megabytes of freed frames resident in their arenas long after the player is gone.

namespace platform {

// At the start of the program, before its threads: at most a few arenas, shared by all threads.
void limitHeapArenas();
// Hands the free pages of every arena back to the system (a few milliseconds): after a large amount of
// memory has been freed at once, such as a media pipeline taken down. Any thread.
void releaseFreeMemory();

}  // namespace platform
