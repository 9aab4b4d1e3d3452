#include "platform/media/MediaEngine.h"

#include "platform/foundation/RunLoop.h"
#include "platform/media/Asset.h"
#include "platform/media/GstEngine.h"
#include "platform/media/VirtualMedia.h"

namespace media {

std::unique_ptr<MediaEngine> MediaEngine::engineForURL(const std::string& url) {
  if (VirtualMedia::isVirtualURL(url)) return makeVirtualEngine();
  return makeGstEngine();
}

void MediaEngine::inspectURL(const std::string& url, std::function<void(SourceInfo)> completion) {
  if (VirtualMedia::isVirtualURL(url)) {
    inspectVirtualURL(url, std::move(completion));
    return;
  }
  // Opening a stream to read its duration and tracks takes real I/O: off the main thread.
  platform::WorkerQueue::global().async([url, completion = std::move(completion)] {
    SourceInfo info = inspectGstURL(url);
    platform::RunLoop::main().postFromAnyThread([info, completion] { completion(info); });
  });
}

SourceInfo inspectSourceSynchronously(const std::string& url) {
  if (VirtualMedia::isVirtualURL(url)) return inspectVirtualURLSynchronously(url);
  return inspectGstURL(url);
}

}  // namespace media
