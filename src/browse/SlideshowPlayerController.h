#pragma once
// The player of a video slide: plays one address muted and aspect-filled, starts by itself when asked to,
// keeps its picture transparent until the video is ready, remembers where it was paused so that it can
// resume there, and keeps playing when headphones are unplugged. It stands directly on the media layer
// (GStreamer in the program, virtual media in tests) and reports what happens to its delegate.

#include "platform/media/MediaTime.h"
#include "platform/media/Player.h"
#include "platform/foundation/NotificationCenter.h"
#include "playback/VideoPlayerView.h"

#include <memory>
#include <string>

class SlideshowPlayerController;

class SlideshowPlayerControllerDelegate {
 public:
  virtual ~SlideshowPlayerControllerDelegate() = default;
  // Playback is likely to keep up (sent every time it becomes so).
  virtual void videoPlayerHasEnoughBuffer(SlideshowPlayerController&) {}
  virtual void videoPlayerDidFailToPlayAsset(SlideshowPlayerController&) {}
  // Once per item, when it is ready and playing.
  virtual void videoPlayerDidStartPlayingItemWithUrl(SlideshowPlayerController&, const std::string&) {}
  // At the end of the item, or after a failure ended it.
  virtual void videoPlayerDidFinishPlayingItemWithUrl(SlideshowPlayerController&, const std::string&) {}
};

class SlideshowPlayerController : public std::enable_shared_from_this<SlideshowPlayerController> {
 public:
  static constexpr double kFadeInDuration = 0.4;

  SlideshowPlayerController();
  ~SlideshowPlayerController();
  static std::shared_ptr<SlideshowPlayerController> init();

  std::shared_ptr<SlideshowPlayerControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<SlideshowPlayerControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  bool autoPlay() const { return autoPlay_; }
  void setAutoPlay(bool v) { autoPlay_ = v; }
  bool hideUntilReady() const { return hideUntilReady_; }
  void setHideUntilReady(bool v) { hideUntilReady_ = v; }

  const std::shared_ptr<VideoPlayerView>& view() const { return view_; }
  const std::shared_ptr<media::Player>& player() const { return player_; }
  const std::string& contentURL() const { return contentURL_; }
  // A new address replaces the item (an empty one leaves the player without content).
  void setContentURL(const std::string& url);

  // Plays muted.
  void play();
  // Pauses and keeps the playhead in savedTime.
  void pause();
  // Back to the saved playhead, then plays (still muted).
  void resume();
  // Stops playback where it is (the item stays).
  void stop();
  // Unplugged headphones: playback goes on.
  void handleHeadphonesUnplugged();
  bool isPlaying() const { return player_ && player_->rate() != 0; }
  const media::MediaTime& savedTime() const { return savedTime_; }

 private:
  void observeItem();
  void forgetItem();
  void itemStatusChanged();
  void itemEnded();
  void itemFailed();
  void fadeIn();

  std::weak_ptr<SlideshowPlayerControllerDelegate> delegate_;
  bool autoPlay_ = false;
  bool hideUntilReady_ = false;
  std::shared_ptr<VideoPlayerView> view_;
  std::shared_ptr<media::Player> player_;
  std::shared_ptr<media::PlayerItem> item_;
  std::string contentURL_;
  media::MediaTime savedTime_;
  bool startReported_ = false;
  bool finishReported_ = false;
  media::ObservationToken statusToken_ = 0, bufferToken_ = 0;
  platform::ObserverToken endToken_ = 0, failToken_ = 0, routeToken_ = 0;
};
