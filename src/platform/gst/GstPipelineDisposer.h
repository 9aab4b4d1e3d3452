#pragma once
// Takes released GStreamer pipelines down off the main thread, so that no release ever blocks the main
// loop, at the pace they are released. Part of the GStreamer backend; the application never includes it.
//
// Stopping a pipeline (set_state NULL) joins the pipeline's internal threads, and on GStreamer 1.22 that
// can take long or hang:
// - the adaptive (HLS) demuxer loses the request to quit a thread it has only just started, so a
//   pipeline stopped within milliseconds of starting can wait for good;
// - stopped while a segment is still downloading, it leaves that HTTP connection open for good (one
//   socket and its buffers per release).
// So a pipeline is held (paused, its decoders kept shut) until it has settled (prerolled, failed, ended,
// or media reached its decoders) and no stream data has arrived for a short while, at most a few
// seconds, and only then stopped. At most 32 are held; beyond, the oldest is stopped at once. Stops run
// on threads of their own, at most 4 at once; one running for 5 s is taken for hung and left behind (its
// thread and pipeline), and no longer counts. At process exit the pending pipelines are stopped at once
// and waited for, with a bound, so that a hung stop cannot keep the process alive.

#include <gst/gst.h>

#include <functional>
#include <memory>

namespace media {

class GstPipelineDisposer {
 public:
  static GstPipelineDisposer& shared();

  // Takes over the caller's reference. `settled`: the pipeline already prerolled, failed or ended;
  // `playing`: it was set to PLAYING (it is paused first). `lastDataAt` gives the steady-clock second
  // stream data last arrived (0: never); may be empty.
  void dispose(GstElement* pipeline, bool settled, bool playing, std::function<double()> lastDataAt);

  // Pipelines handed over and not yet stopped (a stop taken for hung no longer counts).
  size_t pendingCount() const;
  // Waits until every pipeline handed over is stopped; false on time-out. Any thread but the one
  // handing pipelines over is fine; tests call it from the main thread.
  bool waitUntilIdle(double timeoutSeconds) const;

  struct State;  // shared with the disposal threads

  // Stops what is pending at once and waits for it, with a bound, and joins the threads that did it;
  // pipelines handed over later are left to the process's end. Called when the program ends (and again,
  // doing nothing more, when static objects go).
  void finishAtExit();

 private:
  GstPipelineDisposer();
  std::shared_ptr<State> state_;
};

}  // namespace media
