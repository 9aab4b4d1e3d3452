/*
 * Slides the radio card up over a point, holds it there and lets it sink and fade again.
 * Presenting adds the view to its holder and keeps the bottom constraint, whose constant the
 * animation then changes. The radio panel reports its updates back to this view, which measures
 * its texts anew and starts the same animation unless one is still running. appeared_ guards that
 * cycle from the start of the rise to the end of the fall.
 */
#include "radio/RadioFlyoutView.h"

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/LayoutAnchor.h"

#include <algorithm>
#include <cmath>

using namespace ui;

std::shared_ptr<RadioFlyoutView> RadioFlyoutView::init() {
  auto f = std::make_shared<RadioFlyoutView>();
  f->setAlpha(0);
  // Done after make_shared and not in a constructor, because the panel's delegate is set through
  // shared_from_this, which needs an owning pointer.
  f->build();
  return f;
}

void RadioFlyoutView::build() {
  background_ = std::make_shared<ImageView>();
  background_->setImage(Image::imageNamed("Flyout"));
  background_->setContentMode(ViewContentMode::ScaleToFill);
  addSubview(background_);
  arrow_ = std::make_shared<ImageView>();
  arrow_->setImage(Image::imageNamed("Flyout_arrow"));
  arrow_->setContentMode(ViewContentMode::ScaleAspectFit);
  addSubview(arrow_);
  addSubview(radioView());
  setNeedsUpdateConstraints();
}

std::shared_ptr<RadioView> RadioFlyoutView::radioView() {
  if (!radioView_) {
    radioView_ = std::make_shared<RadioView>();
    radioView_->setDelegate(std::static_pointer_cast<RadioFlyoutView>(shared_from_this()));
  }
  return radioView_;
}

void RadioFlyoutView::presentFromPointInView(Point p, const std::shared_ptr<View>& v) {
  // A card that already sits in a view is left as it is, so a second call neither moves it nor
  // adds its constraints twice.
  if (!v || superview()) return;
  v->addSubview(shared_from_this());
  auto self = shared_from_this();
  ConstraintMaker::makeConstraints(self, [&](ConstraintMaker& m) {
    m.height().equalTo(kHeight);
    m.width().greaterThanOrEqualTo(280.0).priorityHigh();
    m.width().lessThanOrEqualTo(v).multipliedBy(0.5).priorityLow();
    m.centerX().equalTo(LayoutAnchor::left(v)).offset(p.x);
  });
  // The card starts with its bottom edge 50 below the point and rises to 25 above it, a travel of
  // 75. The constraint is kept so that the animation can change its constant.
  bottom_ = ConstraintMaker::makeConstraints(self, [&](ConstraintMaker& m) {
              m.bottom().equalTo(LayoutAnchor::top(v)).offset(p.y + 50);
            }).front();
  iconPoint_ = p;
  // Settles the starting position now. Otherwise the first layout would happen inside the
  // animation and the card would also grow into place from its empty frame.
  v->layoutIfNeeded();
  animateFlyout();
}

void RadioFlyoutView::animateFlyout() {
  if (appeared_) return;
  auto holder = superview();
  // An update can come before the card is presented. It returns without setting appeared_, so the
  // later presentation can still animate.
  if (!holder || !bottom_) return;
  // Changing the constant moves nothing yet; the holder's layoutIfNeeded inside the animation
  // block turns it into movement.
  bottom_->setConstant(iconPoint_.y - 25);
  std::weak_ptr<RadioFlyoutView> weak = std::static_pointer_cast<RadioFlyoutView>(shared_from_this());
  std::weak_ptr<View> weakHolder = holder;
  appeared_ = true;
  View::animateWithDurationAnimationsCompletion(
      kSlideSeconds,
      [weak, weakHolder] {
        auto self = weak.lock();
        if (auto h = weakHolder.lock()) h->layoutIfNeeded();
        if (self) self->setAlpha(1);
      },
      [weak, weakHolder](bool) {
        auto self = weak.lock();
        if (!self || !self->bottom_) return;
        self->bottom_->setConstant(self->iconPoint_.y + 50);
        View::animateWithDurationDelayOptionsAnimationsCompletion(
            kSlideSeconds, kShowSeconds, 0,
            [weak, weakHolder] {
              if (auto h = weakHolder.lock()) h->layoutIfNeeded();
              if (auto s = weak.lock()) s->setAlpha(0);
            },
            [weak](bool) {
              // The cycle takes 0.5 + 10 + 0.5 = 11 seconds. An update at second 5 changes the
              // texts without restarting it, and one after second 11 raises the card again.
              if (auto s = weak.lock()) s->appeared_ = false;
            });
      });
}

void RadioFlyoutView::radioViewDidUpdated(RadioView& radioView) {
  radioView.titleLabel()->setNeedsLayout();
  setNeedsUpdateConstraints();
  animateFlyout();
}

void RadioFlyoutView::updateConstraints() {
  layoutView();
  View::updateConstraints();
}

void RadioFlyoutView::layoutView() {
  auto self = shared_from_this();
  auto panel = radioView();
  // No bottom is set for the background here: the arrow hangs from it and ends at the card's lower
  // edge, so the background takes the height the arrow leaves. The offset of -7 makes the two
  // overlap.
  ConstraintMaker::updateConstraints(background_, [&](ConstraintMaker& m) {
    m.top().left().right().equalTo(self);
  });
  ConstraintMaker::updateConstraints(arrow_, [&](ConstraintMaker& m) {
    m.width().equalTo(20.0);
    m.centerX().equalTo(self);
    m.top().equalTo(LayoutAnchor::bottom(background_)).offset(-7);
    m.bottom().equalTo(self);
  });
  ConstraintMaker::updateConstraints(panel, [&](ConstraintMaker& m) { m.edges().equalTo(self); });
  auto icon = panel->iconImageView();
  ConstraintMaker::updateConstraints(icon, [&](ConstraintMaker& m) {
    m.top().equalTo(self).offset(30);
    m.left().equalTo(self).offset(15);
    m.width().equalTo(87.0);
    m.height().equalTo(25.0);
  });
  auto artist = panel->artistLabel();
  // Rounded up so that the line is not clipped: a line height of 23.4 gives 24, while a small font
  // or none gives 20.
  const double artistLineHeight = artist->font() ? std::ceil(artist->font()->lineHeight()) : 20.0;
  ConstraintMaker::updateConstraints(artist, [&](ConstraintMaker& m) {
    m.left().equalTo(LayoutAnchor::right(icon)).offset(10);
    m.right().equalTo(self).offset(-20).priorityMedium();
    m.height().equalTo(std::max(20.0, artistLineHeight));
  });
  auto title = panel->titleLabel();
  ConstraintMaker::updateConstraints(title, [&](ConstraintMaker& m) {
    m.top().equalTo(LayoutAnchor::bottom(artist));
    m.left().equalTo(LayoutAnchor::right(icon)).offset(10);
    m.bottom().lessThanOrEqualTo(self).offset(-20).priorityLow();
    // Out to the flyout's edge (its width follows the text): a label's own width would keep a wrapped title.
    m.right().equalTo(self).offset(-20).priorityMedium();
    m.centerY().equalTo(icon).offset(10);
    m.width().greaterThanOrEqualTo(100.0);
    m.width().lessThanOrEqualTo(380.0);
  });
  ConstraintMaker::updateConstraints(panel->errorLabel(), [&](ConstraintMaker& m) {
    m.centerY().equalTo(icon);
    m.left().equalTo(LayoutAnchor::right(icon)).offset(10);
    m.right().equalTo(self).offset(-30);
    m.bottom().equalTo(self).offset(-20);
  });
  ConstraintMaker::updateConstraints(panel->loadingImageView(), [&](ConstraintMaker& m) {
    m.centerY().equalTo(icon);
    m.left().equalTo(LayoutAnchor::right(icon)).offset(87.0 / 2);
    m.height().equalTo(10.0);
    m.width().equalTo(33.0);
  });
  // As wide as the longer of the two lines, each measured on one line (the title's own size wraps in its
  // current width, which would keep a flyout once narrow as narrow): an artist's name longer than the song's
  // title is not cut, and a title that fits is not wrapped.
  const ui::Size unbounded{1e6, 1e6};
  double textWidth = std::clamp(std::max(title->sizeThatFits(unbounded).width, artist->sizeThatFits(unbounded).width),
                                100.0, 380.0);
  // 87 is the icon's width. The margins 15, 10 and 20 take 45 of the 60, which leaves 15 to spare.
  // A text of 150 gives a card of 297, and one of 500 is held to 380 and gives 527.
  ConstraintMaker::updateConstraints(self, [&](ConstraintMaker& m) {
    m.width().equalTo(textWidth + 87 + 60).priorityHigh();
  });
}
