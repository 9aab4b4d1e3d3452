#pragma once
// The real-media backend behind MediaEngine (GStreamer, src/platform/gst), and how the program finds it.
//
// GStreamer and what it pulls in were loaded and initialised before main() read its arguments: the backend is
// built as a module instead (zelvor-media.so, beside the program), loaded by the media framework's start-up
// thread (MediaFramework.h) or by the first player, whichever comes first. Programs that link the backend
// itself (the tests, the benchmarks) register that copy at the start of main() (platform/gst/GstBackend.h)
// and load nothing.

#include "platform/media/MediaEngine.h"

#include <memory>
#include <string>

namespace media {

class MediaBackend {
 public:
  virtual ~MediaBackend() = default;

  // Starting the framework, loading what a first play of a local clip needs, then what a first stream play
  // adds: the media framework's threads call them once each, in this order.
  virtual void start() = 0;
  virtual void loadPlugins() = 0;
  virtual void loadStreamingPlugins() = 0;
  virtual std::unique_ptr<MediaEngine> makeEngine() = 0;
  // Blocking; any thread, the main one only for local files. `keepPrepared`: the opened source is kept in
  // the answer for a player of the same asset (MediaEngine::openPrepared).
  virtual SourceInfo inspect(const std::string& url, bool keepPrepared) = 0;
  // When the program ends, after its players are gone: finishes the pipeline work still given, stops the
  // released pipelines and joins the threads that did it, so that none runs while the process exits.
  virtual void shutDown() {}

  // The backend of the process: the one linked in, else the module beside the program, loaded on the first
  // call. Any thread; a call while another thread loads it waits for that load. Null when neither is there;
  // whyNot() then says why.
  static MediaBackend* shared();
  static std::string whyNot();
  // Called by a backend linked into the program, before anything asks for the backend.
  static void setLinkedIn(MediaBackend* (*factory)());
};

}  // namespace media

// The module's one entry point (the backend lives as long as the process).
extern "C" media::MediaBackend* zelvor_media_backend();
