#pragma once
// Starting the media framework. The first play of a process otherwise pays for starting GStreamer and
// loading its plugins (from a tenth of a second to well over one under load).

namespace media {

// Starts the media framework and loads what a first play needs on a thread of its own, and returns at
// once: call it early at start-up, after the first frame is asked for. Players made meanwhile start
// when it is done (they never wait on the main thread). Calling it again does nothing.
void warmUp();
// True once that work is done.
bool isWarm();

}  // namespace media
