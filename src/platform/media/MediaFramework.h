#pragma once
// Starting the media framework. The first play of a process otherwise pays for loading the media backend
// (MediaBackend.h), starting GStreamer and loading its plugins (from a tenth of a second to well over one
// under load).

#include <functional>

namespace media {

// Loads the backend, starts the media framework and loads what a first play of a local clip (the splash)
// needs, on a thread of its own, and returns at once: call it early at start-up, after the first frame is
// asked for. Players made meanwhile start when it is done (they never wait on the main thread). Calling it
// again does nothing.
void startFramework();
// The same, and then the plugins a first stream play adds (the HTTP source with its TLS stack, the HLS
// demuxer): call it once the first screen is up, so that its first frame does not carry them. Calling it
// again does nothing.
void warmUp();
// True once the work asked for is done.
bool isWarm();
// Main thread: runs `then` once the framework has started and loaded a local clip's plugins (starting that work
// if nobody has); at once when it has.
void whenFrameworkReady(std::function<void()> then);
// Off the main thread only: starts that work if nobody has, and waits until the framework has started (the
// plugins may still be loading).
void ensureFrameworkStarted();
// Main thread, when the program ends, after its players are released: waits for the start-up threads and
// ends the backend's threads (MediaBackend::shutDown), so that no media thread runs while the process exits.
// Does nothing when the framework never started.
void shutDownFramework();

}  // namespace media
