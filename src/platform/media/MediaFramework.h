#pragma once
// Starting the media framework. The first play of a process otherwise pays for loading the media backend
// (MediaBackend.h), starting GStreamer and loading its plugins (from a tenth of a second to well over one
// under load).

#include <functional>

namespace media {

// Loads the backend, starts the media framework and loads what a first play needs on a thread of its own, and
// returns at once: call it early at start-up, after the first frame is asked for. Players made meanwhile
// start when it is done (they never wait on the main thread). Calling it again does nothing.
void warmUp();
// True once that work is done.
bool isWarm();
// Main thread: runs `then` once that work is done (starting it if nobody has); at once when it is.
void whenFrameworkReady(std::function<void()> then);
// Off the main thread only: starts that work if nobody has, and waits until the framework has started (the
// plugins may still be loading).
void ensureFrameworkStarted();

}  // namespace media
