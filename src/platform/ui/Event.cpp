/*
 * Converts a touch's stored window points into a view's coordinates; without a view they come back
 * unchanged.
 */
#include "platform/ui/Event.h"

#include "platform/ui/View.h"

namespace ui {

Point Touch::locationInView(const View* view) const {
  return view ? view->convertPointFromView(location_, nullptr) : location_;
}

Point Touch::previousLocationInView(const View* view) const {
  return view ? view->convertPointFromView(previousLocation_, nullptr) : previousLocation_;
}

}  // namespace ui
