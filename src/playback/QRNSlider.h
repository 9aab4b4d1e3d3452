#pragma once
// The progress bar of the on-demand controls: a slider whose own track is replaced by two image views, a
// full-width track and a "loaded" track revealed from the left up to the thumb, with small tick images
// marking the times of the ad breaks still to come.
//
// The value is the playback position in seconds; the controls set the maximum to the duration.

#include "platform/ui/ImageView.h"
#include "platform/ui/Slider.h"

#include <memory>
#include <vector>

class QRNSlider : public ui::Slider {
 public:
  // One placed tick: its view and the break time in whole seconds.
  struct TickMark {
    std::shared_ptr<ui::ImageView> tick;
    long time = 0;
  };

  // Constructs the slider and builds its parts (the set-up needs the view's shared pointer).
  static std::shared_ptr<QRNSlider> create();
  std::string className() const override { return "QRNSlider"; }

  double trackWidth() const { return trackWidth_; }
  std::shared_ptr<ui::ImageView> progressSliderMaximumTrackView() const { return maximumTrackView_; }
  std::shared_ptr<ui::View> progressSliderMinimumTrackClipperView() const { return clipperView_; }
  std::shared_ptr<ui::ImageView> progressSliderMinimumTrackView() const { return minimumTrackView_; }
  std::shared_ptr<ui::ImageView> thumbView() const { return thumbView_; }
  const std::vector<TickMark>& tickMarksForSlider() const { return tickMarks_; }

  void createTrackerViews();
  void progressSliderValueChanged() { updateProgressSliderTrackViews(); }
  // Every change of the value, by the user or by the controls' timer, moves the loaded track.
  void setValue(double value);
  void updateProgressSliderTrackViews();
  double progressSliderLoadedTrackWidthRatio() const;

  void setTickMarkAtTime(long seconds);
  void hideTickMarkAtTime(long seconds);
  // Places every tick again for the current width (after a layout change); the old tick views go first.
  void updateTickMarkPositions();

  void layoutSubviews() override;
  // The parts are subviews; the slider itself draws nothing under them.
  void drawRect(const ui::Rect&, ui::GraphicsContext&) override {}

 private:
  void init();
  void placeThumb();

  double trackWidth_ = 0;
  std::shared_ptr<ui::ImageView> maximumTrackView_, minimumTrackView_, thumbView_;
  std::shared_ptr<ui::View> clipperView_;
  std::vector<TickMark> tickMarks_;
};
