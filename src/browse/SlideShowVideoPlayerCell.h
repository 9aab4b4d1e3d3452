#pragma once
// The slide of a slide that carries a video, on tablets: the picture, gradient, sponsor logo and texts of an
// ordinary slide with a muted player above the picture that starts as soon as the slide is set. It tells its
// host (held weakly) when the video starts, ends, fails or is cut off, pauses while the application is
// inactive and resumes from the same place, stops when the home screen goes away, and plays on after an
// audio interruption has ended.

#include "browse/CustomSlideShowView.h"
#include "browse/SlideShowCollectionViewCell.h"
#include "browse/SlideshowPlayerController.h"

#include <memory>
#include <string>

class SlideShowVideoPlayerCell : public SlideShowCollectionViewCell, public SlideshowPlayerControllerDelegate {
 public:
  // After the end of an interruption the video plays again this much later.
  static constexpr double kInterruptionResumeDelay = 0.5;
  static constexpr double kFadeDuration = 0.4;

  explicit SlideShowVideoPlayerCell(const ui::Rect& frame);
  ~SlideShowVideoPlayerCell() override;
  static std::string identifier() { return "SlideShowVideoPlayerCell"; }
  std::string className() const override { return "SlideShowVideoPlayerCell"; }

  bool isVideoPlaying() const { return videoPlaying_; }
  long playCount() const { return playCount_; }
  std::shared_ptr<SlideShowVideoPlayerCellDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<SlideShowVideoPlayerCellDelegate> delegate) { delegate_ = std::move(delegate); }
  // Made on first use.
  std::shared_ptr<SlideshowPlayerController> videoPlayer();
  bool hasVideoPlayer() const { return videoPlayer_ != nullptr; }

  void setSlideDataModel(std::shared_ptr<SlideDataModel> slide) override;
  void updatePlayerView();
  void updateCell() override;
  void cellDidDisappear() override;
  bool shouldReplayVideo() const;
  void stopVideo();

  void willResignActive();
  void didBecomeActive();
  void featuredViewControllerWillDisappear();
  void audioSessionInterruptionReceived(const platform::Notification& notification);

  void prepareForReuse() override;
  void layoutSubviews() override;

  // SlideshowPlayerControllerDelegate
  void videoPlayerHasEnoughBuffer(SlideshowPlayerController&) override;
  void videoPlayerDidFailToPlayAsset(SlideshowPlayerController&) override;
  void videoPlayerDidStartPlayingItemWithUrl(SlideshowPlayerController&, const std::string& url) override;
  void videoPlayerDidFinishPlayingItemWithUrl(SlideshowPlayerController&, const std::string& url) override;

 private:
  void observe();
  void dropPlayer();

  bool videoPlaying_ = false;
  std::weak_ptr<SlideShowVideoPlayerCellDelegate> delegate_;
  std::shared_ptr<SlideshowPlayerController> videoPlayer_;
  long playCount_ = 0;
  bool observing_ = false;
};
