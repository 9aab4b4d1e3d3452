#include "platform/gst/GstEngine.h"
#include "platform/media/MediaBackend.h"

namespace media {

namespace {

class GstBackend : public MediaBackend {
 public:
  void start() override { startGst(); }
  void loadPlugins() override { loadGstPlugins(); }
  std::unique_ptr<MediaEngine> makeEngine() override { return makeGstEngine(); }
  SourceInfo inspect(const std::string& url) override { return inspectGstURL(url); }
};

// Linked into a program (the tests), the backend is there before main() and nothing is loaded. In the module
// this runs while the program loads it, after it chose the module: it changes nothing.
[[maybe_unused]] const bool kRegistered = (MediaBackend::setLinkedIn(zelvor_media_backend), true);

}  // namespace

}  // namespace media

extern "C" media::MediaBackend* zelvor_media_backend() {
  static media::MediaBackend* backend = new media::GstBackend;
  return backend;
}
