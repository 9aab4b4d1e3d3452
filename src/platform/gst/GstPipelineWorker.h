#pragma once
// Runs the players' GStreamer calls that may wait off the main thread: making a pipeline (loading and
// linking its elements), its state changes (which take the pipeline's state lock and wait for its
// streaming threads), its seeks (which flush and wait for the streaming threads' locks), and handing it to
// the disposer. Part of the GStreamer backend; the application never includes it.
//
// Each player has a strand: its calls run in the order given, one at a time, so a pipeline is made before
// it is started and started before it is released. Strands of different players run side by side on at
// most 4 threads named "media-pipeline", made when first needed; a player whose pipeline waits holds one
// of them and no other player's calls. Results go back to the main loop by the caller's own posts.

#include <cstddef>
#include <functional>
#include <memory>

namespace media {

class GstPipelineWorker {
 public:
  struct Strand;
  struct State;

  static GstPipelineWorker& shared();

  std::shared_ptr<Strand> makeStrand();
  // Any thread; returns at once.
  void run(const std::shared_ptr<Strand>& strand, std::function<void()> task);

  // When the process ends: waits until every task given has run (at most `timeoutSeconds`), then ends the
  // threads and joins them. False when a task was still running at the time-out (its thread is left).
  // Tasks given afterwards still run, on threads nobody joins.
  bool finish(double timeoutSeconds);

  // For tests: while held, no thread starts a new task (tasks given meanwhile wait, in order).
  void holdForTesting(bool held);
  // For tests: tasks given and not yet finished.
  size_t pendingCount() const;

 private:
  GstPipelineWorker();
  std::shared_ptr<State> state_;
};

}  // namespace media
