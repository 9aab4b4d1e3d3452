/*
 * Draws a dimming layer with a clear circle around a given frame, and places a hint and an OK
 * button over it. The factory stores the frame and builds the subviews, constraints are added once
 * on the first constraint pass, and each layout pass redraws the background for the current
 * bounds. Changing the circle's frame asks for a new layout, which moves the hole. Tapping OK
 * tells the weakly held delegate and then removes the view.
 */
#include "cast/ui/ChromecastOverlayView.h"

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Screen.h"
#include "shell/ZelvorColors.h"
#include "shell/ZelvorFonts.h"

#include <algorithm>

namespace {
bool isPad() { return ui::Device::currentDevice()->userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad; }
}  // namespace

std::shared_ptr<ChromecastOverlayView> ChromecastOverlayView::initWithButtonFrame(const ui::Rect& frame) {
  auto view = std::make_shared<ChromecastOverlayView>();
  view->circleFrame_ = frame;
  // Runs after construction because setupView calls shared_from_this, which needs an owning
  // shared_ptr to exist.
  view->setupView();
  return view;
}

void ChromecastOverlayView::setupView() {
  overlayView_ = std::make_shared<ui::View>();
  overlayView_->setBackgroundColor(ui::Color::clearColor());
  // Added first so that the dimming drawn in it lies beneath the button and the label.
  addSubview(overlayView_);

  okButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
  okButton_->setBackgroundColor(ui::Color::whiteColor());
  okButton_->layer()->setCornerRadius(2);
  okButton_->setTitleForState("OK", ui::ControlStateNormal);
  okButton_->setTitleColorForState(ZelvorColors::defaultBrandColor(), ui::ControlStateNormal);
  okButton_->titleLabel()->setFont(ZelvorFonts::chromecastOverlayButtonFont());
  // The view owns the button and the button owns this action, so a strong capture would form a
  // cycle and the view would never be freed.
  std::weak_ptr<ChromecastOverlayView> weak = std::static_pointer_cast<ChromecastOverlayView>(shared_from_this());
  okButton_->addTargetActionForControlEvents(
      this,
      [weak](ui::Control& sender) {
        if (auto self = weak.lock()) self->okButtonTapped(static_cast<ui::Button&>(sender));
      },
      ui::ControlEventTouchUpInside);
  addSubview(okButton_);

  chromecastOverlayLabel_ = std::make_shared<ui::Label>();
  chromecastOverlayLabel_->setNumberOfLines(2);
  chromecastOverlayLabel_->setText("Touch to cast videos\nto your TV");
  chromecastOverlayLabel_->setTextAlignment(ui::TextAlignment::Center);
  chromecastOverlayLabel_->setTextColor(ui::Color::whiteColor());
  chromecastOverlayLabel_->setFont(ZelvorFonts::chromecastOverlayLabelFont());
  addSubview(chromecastOverlayLabel_);
  setNeedsUpdateConstraints();
}

void ChromecastOverlayView::updateConstraints() {
  // The method can be called many times; the flag keeps a second set of the same constraints from
  // being added.
  if (!constraintsMade_) {
    constraintsMade_ = true;
    auto self = shared_from_this();
    const bool pad = isPad();
    auto label = chromecastOverlayLabel_;
    ui::ConstraintMaker::makeConstraints(okButton_, [&](ui::ConstraintMaker& m) {
      if (pad) {
        m.centerX().equalTo(self);
        // The label is 200 high and centred at -50, so it ends 50 below the view's centre. This
        // button, 45 high and centred at 100, starts at 77.5, leaving 27.5 between them.
        m.centerY().equalTo(self).offset(100);
        m.width().equalTo(200);
        m.height().equalTo(45);
      } else {
        m.left().equalTo(self).offset(40);
        m.right().equalTo(self).offset(-40);
        // Tied to the label's bottom edge instead of the view's centre: the label ends at 50, so
        // the button runs from 80 to 120 below the centre.
        m.top().equalTo(ui::LayoutAnchor::bottom(label)).offset(30);
        m.height().equalTo(40);
      }
    });
    ui::ConstraintMaker::makeConstraints(label, [&](ui::ConstraintMaker& m) {
      m.centerX().equalTo(self);
      m.centerY().equalTo(self).offset(-50);
      if (pad) {
        m.width().equalTo(480);
      } else {
        m.left().equalTo(self).offset(20);
        m.right().equalTo(self).offset(-20);
      }
      m.height().equalTo(200);
    });
    ui::ConstraintMaker::makeConstraints(overlayView_, [](ui::ConstraintMaker& m) { m.edges().equalToSuperview(); });
  }
  View::updateConstraints();
}

void ChromecastOverlayView::layoutSubviews() {
  View::layoutSubviews();
  // Rebuilt on each pass because the path is made from the bounds, which change with rotation or
  // resizing.
  setupOverlayBackgroundWithFrame(circleFrame_);
}

void ChromecastOverlayView::setupOverlayBackgroundWithFrame(const ui::Rect& frame) {
  // Without this the translucent layers would pile up, darkening the screen with each layout and
  // leaving older holes covered.
  if (backgroundLayer_) backgroundLayer_->removeFromSuperlayer();
  // The shorter side sets the circle, centred in the frame. A 60 by 44 frame at (100, 20) has its
  // middle at (130, 42) and gives a 44 point circle whose box starts at (108, 20).
  const double diameter = std::min(frame.width(), frame.height());
  auto layer = std::make_shared<ui::ShapeLayer>();
  layer->setFillColor(ui::Color::blackColor());
  layer->setFillRule(ui::FillRule::EvenOdd);
  layer->setFrame(overlayView_->frame());
  layer->setOpacity(0.85);
  // The bounds and the circle in one path: with the even-odd rule the circle stays clear and the button
  // shows through undimmed. A zero-size frame leaves no hole.
  auto path = ui::BezierPath::bezierPathWithRect(bounds());
  if (diameter > 0)
    path.appendPath(ui::BezierPath::bezierPathWithOvalInRect(
        ui::Rect(frame.midX() - diameter / 2, frame.midY() - diameter / 2, diameter, diameter)));
  path.setUsesEvenOddFillRule(true);
  layer->setPath(std::move(path));
  overlayView_->layer()->addSublayer(layer);
  backgroundLayer_ = layer;
}

void ChromecastOverlayView::okButtonTapped(ui::Button& sender) {
  // The coach mark always goes on OK: left in place without a delegate it would block the whole screen.
  auto keep = shared_from_this();
  // The delegate is told while the view is still in its hierarchy, and keep holds the view through
  // both this call and the removal, which may each drop a reference.
  if (auto d = delegate_.lock()) d->chromecastOverlayViewDidTapOkButton(*this, sender);
  removeFromSuperview();
}
