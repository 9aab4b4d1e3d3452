#include "platform/ui/PageControl.h"

#include "platform/ui/BezierPath.h"
#include "platform/ui/GraphicsContext.h"

#include <algorithm>

namespace ui {

void PageControl::setNumberOfPages(long n) {
  pages_ = std::max(0L, n);
  setCurrentPage(current_);
  invalidateIntrinsicContentSize();
  setNeedsDisplay();
}

void PageControl::setCurrentPage(long page) {
  current_ = pages_ > 0 ? std::clamp(page, 0L, pages_ - 1) : 0;
  setNeedsDisplay();
}

Size PageControl::sizeForNumberOfPages(long pages) const {
  if (pages <= 0) return {0, 0};
  return {pages * kDotSize + (pages - 1) * kDotSpacing, 37};
}

void PageControl::drawRect(const Rect&, GraphicsContext& context) {
  if (pages_ <= 0) return;
  Rect b = bounds();
  double width = sizeForNumberOfPages(pages_).width;
  double x = b.origin.x + (b.size.width - width) / 2;
  double y = b.origin.y + (b.size.height - kDotSize) / 2;
  for (long i = 0; i < pages_; ++i) {
    context.setFillColor(i == current_ ? currentTint_ : tint_);
    context.fillPath(BezierPath::bezierPathWithOvalInRect(Rect(x, y, kDotSize, kDotSize)));
    x += kDotSize + kDotSpacing;
  }
}

void PageControl::describeProperties(std::string& out) const {
  out += " pages=" + std::to_string(pages_) + " current=" + std::to_string(current_);
}

}  // namespace ui
