#pragma once
// The player: plays its current item through a backend (MediaEngine), keeps the item's state up to date,
// runs periodic and boundary time observers on the main thread, delivers timed metadata when playback
// reaches it and posts the item notifications. The logic here is the same for every backend.
//
// Observable key paths: "rate", "currentItem", "currentItem.timedMetadata", "externalPlaybackActive".
//
// Time observers follow the media time:
// - a periodic observer fires once soon after it is added while playing, whenever playback starts or
//   stops, after every seek, and every `interval` of media time since it fired last;
// - a boundary observer fires when normal playback passes one of its times (never because of a seek).

#include <cstddef>  // before Bitmap.h, which uses size_t without it

#include "platform/foundation/Bitmap.h"
#include "platform/media/KeyValueObservable.h"
#include "platform/media/MediaEngine.h"
#include "platform/media/PlayerItem.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace media {

using TimeObserverToken = std::uint64_t;

class Player : public KeyValueObservable, public MediaEngineListener, public std::enable_shared_from_this<Player> {
 public:
  static std::shared_ptr<Player> playerWithURL(const std::string& url);
  static std::shared_ptr<Player> playerWithPlayerItem(std::shared_ptr<PlayerItem> item);
  Player();
  ~Player() override;

  std::shared_ptr<PlayerItem> currentItem() const { return item_; }
  void replaceCurrentItemWithPlayerItem(std::shared_ptr<PlayerItem> item);

  void play() { setRate(1.0); }
  void pause() { setRate(0.0); }
  double rate() const { return rate_; }
  void setRate(double rate);

  // Invalid without an item; zero until the item is ready.
  MediaTime currentTime() const;
  void seekToTime(const MediaTime& time);
  void seekToTimeCompletionHandler(const MediaTime& time, std::function<void(bool finished)> completion);
  // Zero tolerances seek exactly; any other tolerance lets the backend land on a nearby key frame.
  void seekToTimeToleranceBeforeToleranceAfter(const MediaTime& time, const MediaTime& before, const MediaTime& after);
  void seekToTimeToleranceBeforeToleranceAfterCompletionHandler(const MediaTime& time, const MediaTime& before,
                                                                const MediaTime& after,
                                                                std::function<void(bool finished)> completion);

  float volume() const { return volume_; }
  void setVolume(float volume);
  bool isMuted() const { return muted_; }
  void setMuted(bool muted);

  bool allowsExternalPlayback() const { return allowsExternalPlayback_; }
  void setAllowsExternalPlayback(bool allows);
  // Video goes to an external (wireless) display: allowed and the audio session's route has one.
  bool isExternalPlaybackActive() const;
  bool isClosedCaptionDisplayEnabled() const { return closedCaptionDisplayEnabled_; }
  void setClosedCaptionDisplayEnabled(bool enabled) { closedCaptionDisplayEnabled_ = enabled; }

  TimeObserverToken addPeriodicTimeObserverForIntervalUsingBlock(const MediaTime& interval,
                                                                 std::function<void(MediaTime)> block);
  TimeObserverToken addBoundaryTimeObserverForTimesUsingBlock(const std::vector<MediaTime>& times,
                                                              std::function<void()> block);
  // Tolerates tokens already removed; may be called from inside an observer's block.
  void removeTimeObserver(TimeObserverToken token);
  size_t timeObserverCount() const { return observers_.size(); }

  // The last decoded video frame (cairo ARGB32), or nullptr when none was decoded yet.
  std::shared_ptr<const platform::Bitmap> currentVideoFrame() const;
  // Called once per item at its first rendered frame (benchmarks, the player layer).
  void setFirstFrameHandler(std::function<void()> handler) { firstFrameHandler_ = std::move(handler); }

 private:
  // MediaEngineListener
  void engineDidBecomeReady(double durationSeconds) override;
  void engineDidFail(const platform::Error& error) override;
  void engineDidReachEnd() override;
  void engineDidReadMetadata(std::vector<MetadataItem> items, double sourceSeconds) override;
  void engineBufferingChanged(bool likelyToKeepUp, bool bufferEmpty) override;
  void engineDidStall() override;
  void engineDidLogAccess(const AccessLogEvent& event) override;
  void engineDidRenderFirstFrame() override;
  void engineTick() override;

  platform::Value valueForKeyPath(const std::string& keyPath) const override;

  void openSegment(size_t index, double offsetInSegment);
  void detachItem();
  double itemSeconds() const;  // item time in seconds (NaN without a ready item)
  void evaluate();             // fires what is due and schedules the next wake-up
  void firePeriodic(bool all);
  void seekItem(double seconds, bool accurate, std::function<void(bool)> completion);
  bool advancing() const;
  void routeChanged();

  struct Observer {
    TimeObserverToken token;
    bool periodic;
    double interval = 0;                 // periodic
    double lastFired = 0;                // periodic: item time of the last call
    bool armed = false;                  // periodic: has fired since added
    std::vector<double> times;           // boundary
    std::shared_ptr<std::function<void(MediaTime)>> periodicBlock;
    std::shared_ptr<std::function<void()>> boundaryBlock;
  };
  struct PendingMetadata {
    double time;
    std::vector<MetadataItem> items;
  };

  std::shared_ptr<PlayerItem> item_;
  std::unique_ptr<MediaEngine> engine_;
  size_t segment_ = 0;
  double segmentOffset_ = 0;  // item time at which the current segment starts
  bool ready_ = false;
  bool ended_ = false;
  bool seeking_ = false;
  double rate_ = 0;
  float volume_ = 1;
  bool muted_ = false;
  bool allowsExternalPlayback_ = true;
  bool closedCaptionDisplayEnabled_ = false;
  bool externalActive_ = false;
  double lastEvaluated_ = 0;  // item time at the last evaluation
  std::vector<Observer> observers_;
  TimeObserverToken nextToken_ = 1;
  std::vector<PendingMetadata> metadata_;
  bool firstFrameSeen_ = false;
  std::function<void()> firstFrameHandler_;
  std::uint64_t routeObserver_ = 0;
  std::uint64_t generation_ = 0;  // bumps on every item/seek change so that stale posted work is dropped
};

}  // namespace media
