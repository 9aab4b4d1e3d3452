#pragma once
// Which decoders play our media. libav's decoders would win by rank, but their plugin brings libavcodec,
// libavformat and libavfilter with all their codec, speech and drawing libraries: loading it maps tens of
// megabytes of pages, and its H.264 decoder holds a frame per core on top. The formats we play (H.264 main
// profile, AAC) have small decoders of their own; where they are installed they are ranked above libav's, which
// then is never loaded. Without them nothing changes.

#include <string>
#include <vector>

namespace media {

// After gst_init: raises the small decoders above libav's.
void preferLeanDecoders();
// The decoders a play of H.264 with AAC will use (after preferLeanDecoders), for the warm-up to load.
std::vector<std::string> preferredDecoders();

}  // namespace media
