#pragma once
// A row of dots, one per page, the current one drawn brighter: a page indicator, or a small progress and
// loading indicator whose owner steps the current page on a timer.

#include "platform/ui/Control.h"

namespace ui {

class PageControl : public Control {
 public:
  static constexpr double kDotSize = 7;
  static constexpr double kDotSpacing = 9;

  using Control::Control;
  std::string className() const override { return "PageControl"; }

  long numberOfPages() const { return pages_; }
  void setNumberOfPages(long n);
  // Held within 0 ... numberOfPages - 1.
  long currentPage() const { return current_; }
  void setCurrentPage(long page);
  bool hidesForSinglePage() const { return hidesForSinglePage_; }
  void setHidesForSinglePage(bool v) { hidesForSinglePage_ = v; setNeedsDisplay(); }
  Color pageIndicatorTintColor() const { return tint_; }
  void setPageIndicatorTintColor(const Color& c) { tint_ = c; setNeedsDisplay(); }
  Color currentPageIndicatorTintColor() const { return currentTint_; }
  void setCurrentPageIndicatorTintColor(const Color& c) { currentTint_ = c; setNeedsDisplay(); }

  // The size the dots of that many pages take.
  Size sizeForNumberOfPages(long pages) const;
  Size intrinsicContentSize() const override { return sizeForNumberOfPages(pages_); }
  // A tap on either side of the current dot moves one page that way and sends value-changed.
  void endTrackingWithTouchWithEvent(const Touch* touch, const Event* event) override;
  void drawRect(const Rect& rect, GraphicsContext& context) override;

 protected:
  void describeProperties(std::string& out) const override;

 private:
  long pages_ = 0;
  long current_ = 0;
  bool hidesForSinglePage_ = false;
  Color tint_ = Color::colorWithWhiteAlpha(1, 0.35);
  Color currentTint_ = Color::whiteColor();
};

}  // namespace ui
