#include "platform/media/MediaEngine.h"

#include "platform/foundation/RunLoop.h"
#include "platform/media/Asset.h"
#include "platform/media/MediaBackend.h"
#include "platform/media/VirtualMedia.h"

#include <atomic>

namespace media {

namespace {

// What plays when the media backend is missing (its module did not load): every source fails, saying why.
class MissingBackendEngine : public MediaEngine {
 public:
  void open(const std::string&, double, std::weak_ptr<MediaEngineListener> listener) override {
    platform::RunLoop::main().post([listener] {
      if (auto l = listener.lock()) l->engineDidFail(missingBackendError());
    });
  }
  void setRate(double) override {}
  void seek(double, bool, std::function<void(bool)> done) override {
    if (done) done(false);
  }
  double position() const override { return 0; }
  void setVolume(double, bool) override {}
  std::shared_ptr<const platform::Bitmap> currentFrame() const override { return nullptr; }
  void scheduleTick(double) override {}
  void close() override {}

  static platform::Error missingBackendError() {
    return platform::Error::make("AVFoundationErrorDomain", -11800,
                                 "No media pipeline available: " + MediaBackend::whyNot());
  }
};

std::atomic<AudioOutput> gAudioOutput{AudioOutput::Discarded};

SourceInfo inspectWithBackend(const std::string& url, bool keepPrepared) {
  if (auto* backend = MediaBackend::shared()) return backend->inspect(url, keepPrepared);
  SourceInfo info;
  info.error = MissingBackendEngine::missingBackendError();
  return info;
}

}  // namespace

void MediaEngine::setAudioOutput(AudioOutput output) { gAudioOutput = output; }
AudioOutput MediaEngine::audioOutput() { return gAudioOutput; }

std::unique_ptr<MediaEngine> MediaEngine::engineForURL(const std::string& url) {
  if (VirtualMedia::isVirtualURL(url)) return makeVirtualEngine();
  // Loads the backend here when the media framework's start-up thread has not yet.
  if (auto* backend = MediaBackend::shared()) return backend->makeEngine();
  return std::make_unique<MissingBackendEngine>();
}

void MediaEngine::inspectURL(const std::string& url, std::function<void(SourceInfo)> completion) {
  if (VirtualMedia::isVirtualURL(url)) {
    inspectVirtualURL(url, std::move(completion));
    return;
  }
  // Opening a stream to read its duration and tracks takes real I/O: off the main thread. The asset's
  // player usually follows at once: the opened source is kept for it.
  platform::WorkerQueue::global().async([url, completion = std::move(completion)] {
    SourceInfo info = inspectWithBackend(url, true);
    platform::RunLoop::main().postFromAnyThread([info, completion] { completion(info); });
  });
}

SourceInfo inspectSourceSynchronously(const std::string& url) {
  if (VirtualMedia::isVirtualURL(url)) return inspectVirtualURLSynchronously(url);
  return inspectWithBackend(url, false);
}

}  // namespace media
