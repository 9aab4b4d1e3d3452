#pragma once
// The GStreamer backend (playbin3). Not for the application's own code: players reach it through
// MediaEngine::engineForURL, and the program loads it as a module (MediaBackend.h).

#include "platform/media/MediaEngine.h"

namespace media {

std::unique_ptr<MediaEngine> makeGstEngine();
// Opens the source as playback does and reads its streams and duration (blocking, up to 10 s); any thread,
// the main one only for local files (GstSourceProbe.cpp).
SourceInfo inspectGstURL(const std::string& url);
// Starting GStreamer (gst_init), then loading the plugins a first HLS play needs: MediaFramework's thread
// calls them once, in this order.
void startGst();
void loadGstPlugins();

}  // namespace media
