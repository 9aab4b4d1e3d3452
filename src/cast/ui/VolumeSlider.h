#pragma once
// The receiver's volume in the expanded cast controls: a slider whose own track draws nothing and is replaced by
// two images, the whole track and, over it, the filled part revealed from the track's start by a clipping view
// whose width follows the value. The owning controls set the maximum, turn it upright and send the value on;
// the slider itself only draws.

#include "platform/ui/ImageView.h"
#include "platform/ui/Slider.h"

#include <memory>

class VolumeSlider : public ui::Slider {
 public:
  // Constructs the slider and builds its parts (the set-up needs the view's shared pointer).
  static std::shared_ptr<VolumeSlider> create();
  std::string className() const override { return "VolumeSlider"; }

  std::shared_ptr<ui::ImageView> progressSliderMaximumTrackView() const { return maximumTrackView_; }
  std::shared_ptr<ui::View> progressSliderMinimumTrackClipperView() const { return clipperView_; }
  std::shared_ptr<ui::ImageView> progressSliderMinimumTrackView() const { return minimumTrackView_; }
  std::shared_ptr<ui::ImageView> thumbView() const { return thumbView_; }

  void createTrackerViews();
  void progressSliderValueChanged() { updateProgressSliderTrackViews(); }
  // A value set by the controls (the receiver's volume) moves the filled track as a drag does.
  void setValue(double value);
  void updateProgressSliderTrackViews();
  void placeTrackViews();
  double progressSliderLoadedTrackWidthRatio() const;

  void layoutSubviews() override;
  // The parts are subviews (the handle above the tracks); the slider itself draws nothing under them.
  void drawRect(const ui::Rect&, ui::GraphicsContext&) override {}

 private:
  void init();
  bool placed_ = false;  // the clipper has no placement until the first value
  std::shared_ptr<ui::ImageView> maximumTrackView_, minimumTrackView_, thumbView_;
  std::shared_ptr<ui::View> clipperView_;
};
