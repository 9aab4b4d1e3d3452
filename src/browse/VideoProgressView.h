#pragma once
// The thin bar of how much of a video the viewer has seen: invisible while nothing has been seen.

#include "platform/ui/Slider.h"

class VideoProgressView : public ui::ProgressView {
 public:
  using ui::ProgressView::ProgressView;
  std::string className() const override { return "VideoProgressView"; }
  void setProgress(double progress) { setProgressAnimated(progress, false); }
  void setProgressAnimated(double progress, bool animated);
};
