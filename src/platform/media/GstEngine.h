#pragma once
// The GStreamer backend (playbin3). Not for the application's own code: players reach it through
// MediaEngine::engineForURL.

#include "platform/media/MediaEngine.h"

namespace media {

std::unique_ptr<MediaEngine> makeGstEngine();
// Opens the source as playback does and reads its streams and duration (blocking, up to 10 s); any thread,
// the main one only for local files (GstSourceProbe.cpp).
SourceInfo inspectGstURL(const std::string& url);
// Off the main thread only: starts GStreamer if nobody has, and waits until gst_init has run.
void ensureGstStarted();
// Starts GStreamer and loads the plugins a first HLS play needs on a thread of its own; returns at once.
void warmUpGst();
bool isGstWarm();

}  // namespace media
