/*
 * Turns buffering percentages into updates that report only changes, using the last start position
 * and the seek flag to decide which emptyings are stalls.
 */
#include "platform/media/BufferingMonitor.h"

namespace media {

void BufferingMonitor::playbackStarted(double position) {
  seeking_ = false;
  startPosition_ = position;
}

BufferingMonitor::Update BufferingMonitor::bufferingChanged(int percent, double position, bool playing) {
  Update u;
  bool likely = percent >= 100, empty = percent <= 0;
  u.likelyToKeepUp = likely;
  u.bufferEmpty = empty;
  if (likely == likely_ && empty == empty_) return u;
  u.changed = true;
  // After a start at 4.0, running dry at 4.05 is no stall, but at 5.5 it is.
  u.stalled = empty && !empty_ && playing && !seeking_ && position > startPosition_ + kMinProgressSeconds;
  likely_ = likely;
  empty_ = empty;
  return u;
}

}  // namespace media
