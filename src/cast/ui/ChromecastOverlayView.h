#pragma once
// The first-use coach mark of the cast button: a dimmed layer over the screen with a round hole over the
// button, a two-line hint and an OK button.

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

#include <memory>

class ChromecastOverlayView;

class ChromecastOverlayViewDelegate {
 public:
  virtual ~ChromecastOverlayViewDelegate() = default;
  virtual void chromecastOverlayViewDidTapOkButton(ChromecastOverlayView& overlay, ui::Button& okButton) = 0;
};

class ChromecastOverlayView : public ui::View {
 public:
  // frame: the cast button's frame in the coach mark's own coordinates.
  static std::shared_ptr<ChromecastOverlayView> initWithButtonFrame(const ui::Rect& frame);
  std::string className() const override { return "ChromecastOverlayView"; }

  void okButtonTapped(ui::Button& sender);

  std::shared_ptr<ChromecastOverlayViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ChromecastOverlayViewDelegate> d) { delegate_ = std::move(d); }
  const ui::Rect& circleFrame() const { return circleFrame_; }
  void setCircleFrame(const ui::Rect& r) { circleFrame_ = r; setNeedsLayout(); }
  std::shared_ptr<ui::View> overlayView() const { return overlayView_; }
  std::shared_ptr<ui::Button> okButton() const { return okButton_; }
  std::shared_ptr<ui::ShapeLayer> backgroundLayer() const { return backgroundLayer_; }
  std::shared_ptr<ui::Label> chromecastOverlayLabel() const { return chromecastOverlayLabel_; }

  void updateConstraints() override;
  void layoutSubviews() override;

 private:
  void setupView();
  void setupOverlayBackgroundWithFrame(const ui::Rect& frame);

  std::weak_ptr<ChromecastOverlayViewDelegate> delegate_;
  std::shared_ptr<ui::View> overlayView_;
  std::shared_ptr<ui::Button> okButton_;
  std::shared_ptr<ui::ShapeLayer> backgroundLayer_;
  std::shared_ptr<ui::Label> chromecastOverlayLabel_;
  ui::Rect circleFrame_;
  bool constraintsMade_ = false;
};
