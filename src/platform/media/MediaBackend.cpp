#include "platform/media/MediaBackend.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/ProgramModule.h"

#include <atomic>
#include <mutex>

namespace media {

namespace {

// Set at the start of main() by a program that links the backend in.
std::atomic<MediaBackend* (*)()> linkedIn{nullptr};

struct Loaded {
  std::mutex mutex;
  bool tried = false;
  MediaBackend* backend = nullptr;
  std::string whyNot;
};

Loaded& loaded() {
  static Loaded* l = new Loaded;  // never destroyed: the framework's thread may use it during exit
  return *l;
}

}  // namespace

void MediaBackend::setLinkedIn(MediaBackend* (*factory)()) { linkedIn = factory; }

MediaBackend* MediaBackend::shared() {
  auto& l = loaded();
  std::lock_guard lock(l.mutex);
  if (!l.tried) {
    l.tried = true;
    if (auto linked = linkedIn.load()) {
      l.backend = linked();
    } else {
      auto factory = reinterpret_cast<MediaBackend* (*)()>(
          platform::ProgramModule::entryPoint("zelvor-media.so", "zelvor_media_backend", l.whyNot));
      l.backend = factory ? factory() : nullptr;
    }
    if (!l.backend) platform::Log::linef("media: %s", l.whyNot.c_str());
  }
  return l.backend;
}

std::string MediaBackend::whyNot() {
  auto& l = loaded();
  std::lock_guard lock(l.mutex);
  return l.whyNot;
}

}  // namespace media
