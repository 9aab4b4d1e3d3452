#pragma once
// The countdown ring of the up-next tile: a filled centre, the seconds left in the middle and a ring whose
// run part grows clockwise from twelve o'clock while the countdown to the next video runs.

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>

class UpNextCircleView : public ui::View {
 public:
  UpNextCircleView();
  std::string className() const override { return "UpNextCircleView"; }

  // The part of the countdown that has run, 0 to 1.
  double percentDone() const { return percentDone_; }
  // Ignores negative values and the current value; any other value is kept and the ring redrawn.
  void setPercentDone(double percent);
  // Shows the seconds left as two digits and moves the ring to (total - left) / total.
  void updateTimeLabelWithTotal(long timeLeft, long totalTime);
  std::shared_ptr<ui::Label> counterLabel();
  // How far the ring reaches from the view's centre: its radius and half its line.
  static double outerRadius();

  void layoutSubviews() override;
  void drawRect(const ui::Rect& rect, ui::GraphicsContext& context) override;

 private:
  double percentDone_ = 0;
  std::shared_ptr<ui::Label> counterLabel_;
};
