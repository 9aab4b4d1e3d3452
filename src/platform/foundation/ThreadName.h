#pragma once
// Names the calling thread, so that a process listing (top -H, gdb, /proc/<pid>/task) tells what each of the
// program's threads does. Linux keeps 15 characters.

#include <pthread.h>

namespace platform {

inline void nameThisThread(const char* name) { pthread_setname_np(pthread_self(), name); }

}  // namespace platform
