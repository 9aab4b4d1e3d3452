#pragma once
// The GStreamer backend (playbin3). Not for the application's own code: players reach it through
// MediaEngine::engineForURL, and the program loads it as a module (MediaBackend.h).

#include "platform/media/MediaEngine.h"

#include <cstdint>

namespace media {

std::unique_ptr<MediaEngine> makeGstEngine();
// Opens the source as playback does and reads its streams and duration (blocking, up to 30 s); any thread,
// the main one only for local files (GstSourceProbe.cpp). `keepPrepared`: the prerolled pipeline is kept in
// the answer for the player of the same asset.
SourceInfo inspectGstURL(const std::string& url, bool keepPrepared);
// Starting GStreamer (gst_init), loading the plugins a first play of a local clip needs, and later those a
// first HLS play adds: MediaFramework's threads call them once each, in this order.
void startGst();
void loadGstPlugins();
void loadGstStreamingPlugins();
// How many buffers the audio decoders of every pipeline have put out since the process began (tests and
// benchmarks tell sound that is really decoded from a player that only says it plays).
std::uint64_t decodedAudioBufferCount();

}  // namespace media
