/*
 * Hides the bar through its alpha unless the base class's stored progress is above 0.
 */
#include "browse/VideoProgressView.h"

void VideoProgressView::setProgressAnimated(double progress, bool animated) {
  ui::ProgressView::setProgressAnimated(progress, animated);
  setAlpha(this->progress() > 0 ? 1 : 0);
}
