#pragma once
// A loading view that plays an intro clip, then (optionally) a loop clip over and over, and ends with an
// optional exit animation of image frames. Stopping is never abrupt: a stop while the video runs waits for
// the next stopping point (a pass of the loop, or the end of the clip), then the exit frames play once while
// the copyright line and the provider logo fade out, and only then does the completion run.
//
// With a loop clip the player plays a composition: the intro once, then the loop clip the number of times
// asked for. Once the first loop pass is under way the intro is cut out of the composition, so the item made
// when the first one ends holds loop passes only.
//
// Subviews, bottom to top: imageView (first-frame image, later the exit frames), videoBackgroundImageView,
// videoPlayerView, then the copyright label and whatever the owner adds.

#include "platform/foundation/NotificationCenter.h"
#include "platform/media/Asset.h"
#include "platform/media/KeyValueObservable.h"
#include "platform/media/MediaTime.h"
#include "platform/media/Player.h"
#include "playback/VideoPlayerView.h"
#include "shell/LoadingView.h"

#include <optional>
#include <string>

class VideoLoadingView : public LoadingView {
 public:
  // Copies of the loop clip in the composition.
  static constexpr long kLoopCopies = 10;

  // Paths are file paths (or media URLs); nullopt for none.
  static std::shared_ptr<VideoLoadingView> initWithIntroVideoPathLoopVideoPathFirstFrameImage(
      std::optional<std::string> introVideoPath, std::optional<std::string> loopVideoPath,
      std::shared_ptr<ui::Image> firstFrameImage);
  VideoLoadingView() = default;
  ~VideoLoadingView() override;
  std::string className() const override { return "VideoLoadingView"; }

  // Loads the exit frames (without the image cache) into imageView, to play once; imageView keeps its
  // first-frame image until the exit starts.
  void setupExitTransitionWithImagesPatternFpsStartFrameIndex(const std::string& pattern, double fps,
                                                              int startFrameIndex);

  void startAnimating() override;
  void stopAnimating(std::function<void()> completion) override;

  bool isVideoReadyToPlay() const { return videoReadyToPlay_; }
  bool shouldPlayVideo() const { return shouldPlayVideo_; }
  bool wasVideoStillPlayingWhenStopAnimationCalled() const { return wasVideoStillPlayingWhenStopAnimationCalled_; }
  bool shouldLoopVideo() const { return shouldLoopVideo_; }
  std::shared_ptr<VideoPlayerView> videoPlayerView() const { return videoPlayerView_; }
  std::shared_ptr<ui::Image> exitTransitionFirstFrameImage() const { return exitTransitionFirstFrameImage_; }
  std::shared_ptr<ui::ImageView> videoBackgroundImageView() const { return videoBackgroundImageView_; }
  std::shared_ptr<media::Composition> loopComposition() const { return loopComposition_; }
  const media::TimeRange& introTimeRange() const { return introTimeRange_; }
  const media::TimeRange& loopTimeRange() const { return loopTimeRange_; }
  // The player while the video is on screen; nullptr once the video has ended.
  std::shared_ptr<media::Player> player() const { return player_; }

  // Steps, public for the owner's tests.
  std::shared_ptr<media::Player> createCompositionPlayerWithIntroVideoURLLoopVideoURL(
      const std::optional<std::string>& introURL, const std::optional<std::string>& loopURL);
  std::shared_ptr<media::Composition> makeAssetCompositionWithIntroVideoURLLoopVideoURL(
      const std::optional<std::string>& introURL, const std::optional<std::string>& loopURL);
  // Appends the asset `numberOfCopies` times at the end; returns its source range (start 0, its duration),
  // or the zero range when there is no URL or the asset cannot be read (nothing is inserted then).
  static media::TimeRange insertAssetWithURLNumberOfCopiesToComposition(const std::optional<std::string>& url,
                                                                       long numberOfCopies,
                                                                       media::Composition& composition);

 private:
  void addObservers();
  void removeObservers();
  void observeStatusOfCurrentItem();
  void playVideo();
  void handleIntroReachedEnd();
  void handleVideoReachedEnd();
  void startExitTransition();
  void callAnimationStopBlockAfterExitTransitionEnded();
  void videoPlayerDidReachEnd(const platform::Notification& notification);
  void audioRouteDidChange(const platform::Notification& notification);
  void audioSessionInterruptionReceived(const platform::Notification& notification);
  void statusChanged(const platform::Value& change);

  bool videoReadyToPlay_ = false;
  bool shouldPlayVideo_ = false;
  bool wasVideoStillPlayingWhenStopAnimationCalled_ = false;
  bool shouldLoopVideo_ = false;
  bool videoEnded_ = false;
  std::shared_ptr<VideoPlayerView> videoPlayerView_;
  std::shared_ptr<media::Player> player_;
  std::shared_ptr<ui::Image> exitTransitionFirstFrameImage_;
  std::shared_ptr<ui::ImageView> videoBackgroundImageView_;
  media::TimeObserverToken startPeriodicObserver_ = 0;
  media::TimeObserverToken introPeriodicObserver_ = 0;
  media::TimeObserverToken loopPeriodicObserver_ = 0;
  std::shared_ptr<media::Composition> loopComposition_;
  media::TimeRange introTimeRange_ = media::TimeRange::zero();
  media::TimeRange loopTimeRange_ = media::TimeRange::zero();

  // The item whose end and status are observed (the first item for the end, as the player had it).
  std::shared_ptr<media::PlayerItem> observedEndItem_;
  std::shared_ptr<media::PlayerItem> observedStatusItem_;
  media::ObservationToken statusObservation_ = 0;
  bool observing_ = false;
};
