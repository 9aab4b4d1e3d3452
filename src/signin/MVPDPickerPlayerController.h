#pragma once
// The settings picker's intro clip, streamed from the configuration's "introVideoPath". In intro mode (the
// picker shows only its "get started" tile) the clip has its own control bar with play/pause and a progress
// slider; otherwise a plain bar. The clip does not start by itself: the picker plays it when it is ready.
// While the route is a television the clip shows the route's overlay and keeps playing in the background.

#include "playback/IntroPlayerControls.h"
#include "playback/QRNVideoPlayerController.h"

#include <memory>

class MVPDPickerPlayerController;

class MVPDPickerPlayerControllerDelegate : public QRNVideoPlayerControllerDelegate {
 public:
  virtual void mvpdPickerPlayerControllerDidFinishPlaying(MVPDPickerPlayerController& player) = 0;
};

class MVPDPickerPlayerController : public QRNVideoPlayerController,
                                   public IntroPlayerControlsDataSource,
                                   public IntroPlayerControlsDelegate {
 public:
  MVPDPickerPlayerController() = default;
  void init() override;

  bool isIntroPlayer() const { return introPlayer_; }
  // Installs the matching control bar on a later turn (nothing when unchanged and a bar exists).
  void setIntroPlayer(bool intro);

  void play() override;
  void pause() override;
  void videoDurationRetrieved() override;
  void playerItemDidReachEnd(const platform::Notification* notification) override;
  void handleHeadphonesUnplugged() override;

  void handlePlayPauseButton();
  void setupControlsTimeValues();
  // Seconds; 0 when the duration is not a number.
  double progressSliderMaximumValue() const;
  std::shared_ptr<IntroPlayerControls> introPlayerControls() const;

  void playerControlsDidTapPlayPauseButton(IntroPlayerControls&, const std::shared_ptr<ui::Button>&) override;
  void playerControlsProgressSliderTouchBegan(IntroPlayerControls&, const std::shared_ptr<QRNSlider>&) override;
  void playerControlsProgressSliderTouchEnded(IntroPlayerControls&, const std::shared_ptr<QRNSlider>& slider) override;
  double videoDurationTimeForPlayerControls(IntroPlayerControls&) override { return duration(); }
  double videoCurrentTimeForPlayerControls(IntroPlayerControls&) override { return currentTime(); }

  // Tests decide whether the application counts as active.
  void setApplicationActiveQuery(std::function<bool()> query) { applicationActive_ = std::move(query); }

 private:
  bool isApplicationActive() const;
  // The clip's picture goes to a television over the external route.
  static bool isTelevisionOutput();
  bool introPlayer_ = false;
  std::function<bool()> applicationActive_;
};
