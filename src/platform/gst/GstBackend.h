#pragma once
// For programs that link the GStreamer backend in instead of loading zelvor-media.so (the tests, the
// benchmarks): they call this at the start of main(), before anything asks for a player. The program
// itself never calls it: it loads the module.

namespace media {

void registerGstBackend();

}  // namespace media
