// The home slideshow's media: the clips of the video slides, made at build time by
// scripts/media/make-slide-clips and served by the media route under /media/slides/. The slideshow modules
// themselves are plain module files; their sponsor requests go to the ads route. Formats:
// docs/service-formats.md.

#include "backend/ServicesImpl.h"

namespace backend {

void registerSlideRoutes(Router& s) {
#ifdef ZELVOR_SLIDE_MEDIA_DIR
  std::lock_guard<std::mutex> lock(s.impl.mutex);
  s.impl.mediaDirs.push_back(ZELVOR_SLIDE_MEDIA_DIR);
#else
  (void)s;
#endif
}

}  // namespace backend
