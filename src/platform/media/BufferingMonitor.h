#pragma once
// Reads a backend's buffering levels as the item's "likely to keep up" and "buffer empty", and tells a
// stall (the buffer ran dry while playback was moving) from the buffer emptying on purpose: before
// playback starts, and on every seek, whose flush drops what was buffered.

namespace media {

class BufferingMonitor {
 public:
  struct Update {
    bool changed = false;  // likelyToKeepUp or bufferEmpty changed
    bool likelyToKeepUp = true;
    bool bufferEmpty = false;
    bool stalled = false;  // ran dry while playing
  };

  // Playback (re)starts from `position` (seconds): at readiness and when a seek completes.
  void playbackStarted(double position);
  void seekStarted() { seeking_ = true; }
  // `percent` as the backend reports it (0 empty .. 100 full); `playing`: playback is asked to move.
  Update bufferingChanged(int percent, double position, bool playing);

 private:
  // Playback must have moved this far since it (re)started before an empty buffer counts as a stall.
  static constexpr double kMinProgressSeconds = 0.25;
  bool seeking_ = false;
  double startPosition_ = 0;
  bool likely_ = true;
  bool empty_ = false;
};

}  // namespace media
