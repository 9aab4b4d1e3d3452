/*
 * Adapts the media backend interface to GStreamer by forwarding each call to a free function or to
 * the shared worker and disposer, and hands out one instance through a C entry point.
 */
#include "platform/gst/GstBackend.h"
#include "platform/gst/GstEngine.h"
#include "platform/gst/GstPipelineDisposer.h"
#include "platform/gst/GstPipelineWorker.h"
#include "platform/media/MediaBackend.h"

namespace media {

namespace {

class GstBackend : public MediaBackend {
 public:
  void start() override { startGst(); }
  void loadPlugins() override { loadGstPlugins(); }
  void loadStreamingPlugins() override { loadGstStreamingPlugins(); }
  std::unique_ptr<MediaEngine> makeEngine() override { return makeGstEngine(); }
  SourceInfo inspect(const std::string& url, bool keepPrepared) override { return inspectGstURL(url, keepPrepared); }
  void shutDown() override {
    // The worker first: what it still runs may hand pipelines to the disposer.
    GstPipelineWorker::shared().finish(5.0);
    GstPipelineDisposer::shared().finishAtExit();
  }
};

}  // namespace

// Hands over the function itself rather than its result, so this line constructs no backend.
void registerGstBackend() { MediaBackend::setLinkedIn(zelvor_media_backend); }

}  // namespace media

// C linkage keeps the symbol name unmangled, so a program that loads the module can look it up by
// name.
extern "C" media::MediaBackend* zelvor_media_backend() {
  // Made on the first call and never deleted, so later calls return the same pointer and no
  // destructor runs at exit.
  static media::MediaBackend* backend = new media::GstBackend;
  return backend;
}
