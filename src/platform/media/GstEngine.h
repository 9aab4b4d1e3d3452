#pragma once
// The GStreamer backend (playbin3). Not for the application's own code: players reach it through
// MediaEngine::engineForURL.

#include "platform/media/MediaEngine.h"

namespace media {

std::unique_ptr<MediaEngine> makeGstEngine();
// Opens the source with the discoverer (blocking, up to 10 s); any thread.
SourceInfo inspectGstURL(const std::string& url);
// Loads the plugins a first HLS play needs, so that the first play does not pay for it.
void preloadGstPlugins();

}  // namespace media
