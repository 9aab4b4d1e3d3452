#pragma once
// What a playback backend does for a player: play one source (a URL from a start position), report what
// happens to it, and wake the player when the media time reaches a point the player cares about.
// Everything else (item status, observers, timed-metadata timing, compositions, notifications) is player
// logic shared by every backend. Two backends exist: GStreamer for real media and a virtual one, driven
// by the run loop's clock, for tests of player logic ("virtual://name" URLs, see VirtualMedia.h).
//
// All calls and all listener callbacks happen on the main thread.

#include <cstddef>  // before Bitmap.h, which uses size_t without it

#include "platform/foundation/Bitmap.h"
#include "platform/foundation/Error.h"
#include "platform/media/MetadataItem.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace media {

struct AccessLogEvent {
  std::string URI;
  std::string serverAddress;
  double indicatedBitrate = 0;  // bits per second the stream announces (or the media's own rate)
  double observedBitrate = 0;   // bits per second of the transfers
  long long numberOfBytesTransferred = 0;
  double durationWatched = 0;
};

struct MediaTrack {
  int trackID = 0;
  std::string mediaType;  // "vide", "soun", "meta"
};

// A source a backend opened and prerolled to read an asset's keys, kept ready to play for the player that
// plays the same asset next (GStreamer: the probe's pipeline, made as a player makes its own). Whoever
// holds it last and lets it go takes it down the way a released player's pipeline goes; any thread.
class PreparedSource {
 public:
  virtual ~PreparedSource() = default;
};

// What inspecting a source gives (the asset's keys "duration", "tracks", "playable").
struct SourceInfo {
  bool loaded = false;
  platform::Error error;
  double duration = 0;  // seconds; infinity for live streams; NaN when unknown
  bool playable = false;
  std::vector<MediaTrack> tracks;
  std::string failingKey;  // a key that fails to load although the source opened (virtual media only)
  std::shared_ptr<PreparedSource> prepared;  // the opened source, when the inspection was asked to keep it
};

class MediaEngineListener {
 public:
  virtual ~MediaEngineListener() = default;
  virtual void engineDidBecomeReady(double durationSeconds) = 0;
  virtual void engineDidFail(const platform::Error& error) = 0;
  virtual void engineDidReachEnd() = 0;
  // Timed metadata of the source, with times on the source's timeline; may arrive long before it is due.
  virtual void engineDidReadMetadata(std::vector<MetadataItem> items, double sourceSeconds) = 0;
  virtual void engineBufferingChanged(bool likelyToKeepUp, bool bufferEmpty) = 0;
  virtual void engineDidStall() = 0;
  virtual void engineDidLogAccess(const AccessLogEvent& event) = 0;
  virtual void engineDidRenderFirstFrame() = 0;
  virtual void engineTick() = 0;
};

// Where real media's sound goes. Dropped once clocked by default (tests, scripts, the tour, a run without a
// window); to the desktop's sound server when the program shows its window there.
enum class AudioOutput { Discarded, Desktop };

class MediaEngine {
 public:
  virtual ~MediaEngine() = default;

  // Set by the program before its first player; what a backend reads when it makes a source's pipeline (a
  // change reaches the sources opened after it). Any thread.
  static void setAudioOutput(AudioOutput output);
  static AudioOutput audioOutput();

  // The backend for a URL: virtual media for "virtual://", GStreamer for anything else.
  static std::unique_ptr<MediaEngine> engineForURL(const std::string& url);
  // Inspects a source off the main thread; the completion runs on the main thread. The backend may keep
  // the opened source for a player (SourceInfo::prepared).
  static void inspectURL(const std::string& url, std::function<void(SourceInfo)> completion);

  virtual void open(const std::string& url, double startSeconds, std::weak_ptr<MediaEngineListener> listener) = 0;
  // The same, taking over a source the backend prepared when it read the asset's keys, so that the stream
  // is not opened a second time. A backend that cannot use it (another backend's, another address, or
  // made for settings that changed since) lets it go and opens the source anew.
  virtual void openPrepared(const std::string& url, double startSeconds, std::weak_ptr<MediaEngineListener> listener,
                            std::shared_ptr<PreparedSource> prepared) {
    prepared.reset();
    open(url, startSeconds, std::move(listener));
  }
  // 0 pauses; playback starts once the source is ready.
  virtual void setRate(double rate) = 0;
  virtual void seek(double seconds, bool accurate, std::function<void(bool finished)> done) = 0;
  // Seconds on the source's timeline; the last known position while the backend cannot tell.
  virtual double position() const = 0;
  virtual void setVolume(double volume, bool muted) = 0;
  virtual std::shared_ptr<const platform::Bitmap> currentFrame() const = 0;
  // Calls engineTick() when the position reaches the given time, or earlier.
  virtual void scheduleTick(double sourceSeconds) = 0;
  virtual void close() = 0;
};

}  // namespace media
