#pragma once
// The GStreamer backend (playbin3). Not for the application's own code: players reach it through
// MediaEngine::engineForURL.

#include "platform/media/MediaEngine.h"

namespace media {

std::unique_ptr<MediaEngine> makeGstEngine();
// Opens the source with the discoverer (blocking, up to 10 s); any thread but the main one.
SourceInfo inspectGstURL(const std::string& url);
// Starts GStreamer and loads the plugins a first HLS play needs on a thread of its own; returns at once.
void warmUpGst();
bool isGstWarm();

}  // namespace media
