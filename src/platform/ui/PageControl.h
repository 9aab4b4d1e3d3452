#pragma once
// A row of dots, one per page, the current one drawn brighter. Used as a small progress and loading
// indicator; taps change nothing unless user interaction is on.

#include "platform/ui/Color.h"
#include "platform/ui/View.h"

namespace ui {

class PageControl : public View {
 public:
  using View::View;
  std::string className() const override { return "PageControl"; }

  long numberOfPages() const { return pages_; }
  void setNumberOfPages(long n);
  long currentPage() const { return current_; }
  // Held within 0 ... numberOfPages - 1.
  void setCurrentPage(long page);
  Color pageIndicatorTintColor() const { return tint_; }
  void setPageIndicatorTintColor(const Color& c) { tint_ = c; setNeedsDisplay(); }
  Color currentPageIndicatorTintColor() const { return currentTint_; }
  void setCurrentPageIndicatorTintColor(const Color& c) { currentTint_ = c; setNeedsDisplay(); }

  static constexpr double kDotSize = 7;
  static constexpr double kDotSpacing = 9;
  Size sizeForNumberOfPages(long pages) const;
  Size intrinsicContentSize() const override { return sizeForNumberOfPages(pages_); }
  void drawRect(const Rect& rect, GraphicsContext& context) override;

 protected:
  void describeProperties(std::string& out) const override;

 private:
  long pages_ = 0;
  long current_ = 0;
  Color tint_ = Color::colorWithWhiteAlpha(1, 0.35);
  Color currentTint_ = Color::colorWithWhiteAlpha(1, 1);
};

}  // namespace ui
