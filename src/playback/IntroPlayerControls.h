/*
 * Declares the bar together with the two interfaces it talks to: the data source is asked for
 * times, the delegate is told of touches. An owner sets both, calls startUpdatingSliderValues when
 * the position should be followed, and invalidateTimers when it should not. The controls must be
 * owned by a shared pointer, since their actions and timer take weak references to them.
 */
#pragma once
// The control bar of simple clip players: a centred play/pause button and a bottom bar with the elapsed
// time, a progress slider and the remaining time, refreshed by a half-second timer. The on-demand bar
// extends it.

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "playback/QRNSlider.h"
#include "playback/QRNVideoPlayerControls.h"

#include <memory>

class IntroPlayerControls;

// Inherits its base virtually, so one object can implement several control interfaces and still
// have a single base delegate. Each touch that begins on the slider is followed by an end call,
// also when it is cancelled.
class IntroPlayerControlsDelegate : public virtual QRNVideoPlayerControlsDelegate {
 public:
  virtual void playerControlsDidTapPlayPauseButton(IntroPlayerControls& controls,
                                                   const std::shared_ptr<ui::Button>& button) = 0;
  virtual void playerControlsProgressSliderTouchBegan(IntroPlayerControls& controls,
                                                      const std::shared_ptr<QRNSlider>& slider) = 0;
  virtual void playerControlsProgressSliderTouchEnded(IntroPlayerControls& controls,
                                                      const std::shared_ptr<QRNSlider>& slider) = 0;
};

// Values that are not finite are accepted and read as 0.
class IntroPlayerControlsDataSource : public virtual QRNVideoPlayerControlsDataSource {
 public:
  // Seconds.
  virtual double videoDurationTimeForPlayerControls(IntroPlayerControls& controls) = 0;
  virtual double videoCurrentTimeForPlayerControls(IntroPlayerControls& controls) = 0;
};

class IntroPlayerControls : public QRNVideoPlayerControls {
 public:
  static constexpr double kRefreshInterval = 0.5;

  std::string className() const override { return "IntroPlayerControls"; }
  std::shared_ptr<IntroPlayerControlsDelegate> introDelegate() const;
  std::shared_ptr<IntroPlayerControlsDataSource> introDataSource() const;

  std::shared_ptr<ui::Button> playPauseButton();
  std::shared_ptr<ui::Label> elapsedTimeLabel();
  std::shared_ptr<ui::Label> remainingTimeLabel();
  std::shared_ptr<QRNSlider> progressSlider();
  const std::shared_ptr<platform::Timer>& updateSliderValuesTimer() const { return updateSliderValuesTimer_; }
  bool progressBarWasSet() const { return progressBarWasSet_; }

  void setupView() override;
  // Marks the bar as ready and lays it out at once. Call it again to have the label widths follow
  // a changed duration.
  virtual void setupProgressBar();
  // Lays the bottom bar out once and starts the refresh timer.
  void startUpdatingSliderValues();
  void invalidateTimers();
  void updateProgressSlider();
  // The timer calls this hook and not updateProgressSlider directly, so a subclass can change what
  // a tick does without affecting direct calls.
  virtual void updateProgressSliderFromTimer() { updateProgressSlider(); }
  void updateTimeLabelsWithCurrentTimeAndTotalTime(double current, double total);
  long getTimerLabelWidth();
  long getTimerLabelPadding();

  void playPauseButtonTapped();
  void progressSliderValueChanged();
  virtual void progressSliderTouchBegan();
  virtual void progressSliderTouchEnded();

  void layoutSubviews() override;

 private:
  double durationFromDataSource();

  std::shared_ptr<ui::Button> playPauseButton_;
  std::shared_ptr<ui::Label> elapsedTimeLabel_, remainingTimeLabel_;
  std::shared_ptr<QRNSlider> progressSlider_;
  // Null until the first start and again after invalidateTimers.
  std::shared_ptr<platform::Timer> updateSliderValuesTimer_;
  bool progressBarWasSet_ = false;
};
