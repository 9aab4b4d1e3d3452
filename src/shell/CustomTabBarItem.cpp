/*
 * Stacks both appearances of an item in one view and switches between them by hiding. The factory
 * leaves the item unselected; setSelected records the flag and hands a state to showViewForState,
 * which also starts or stops the optional animation. That animation can be attached at a later
 * time and then catches up with the recorded flag.
 */
#include "shell/CustomTabBarItem.h"

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

using namespace ui;

std::shared_ptr<CustomTabBarItem> CustomTabBarItem::initWithUnselectedViewSelectedView(
    std::shared_ptr<CustomTabBarItemView> unselectedView, std::shared_ptr<CustomTabBarItemView> selectedView) {
  auto item = std::make_shared<CustomTabBarItem>();
  item->unselectedView_ = std::move(unselectedView);
  item->selectedView_ = std::move(selectedView);
  item->view_ = std::make_shared<View>();
  for (auto& v : {item->unselectedView_, item->selectedView_}) {
    if (!v) continue;
    item->view_->addSubview(v);
    ConstraintMaker::makeConstraints(v, [](ConstraintMaker& m) { m.edges().equalToSuperview(); });
  }
  item->showViewForState(0);
  return item;
}

void CustomTabBarItem::setSelected(bool selected) {
  selected_ = selected;
  showViewForState(selected ? 1 : 0);
}

void CustomTabBarItem::showViewForState(long state) {
  if (state == 0) {
    if (unselectedView_) unselectedView_->setHidden(false);
    if (selectedView_) selectedView_->setHidden(true);
  } else if (selectedView_) {
    selectedView_->setHidden(false);
    if (unselectedView_) unselectedView_->setHidden(true);
  }
  if (selectedAnimationImageView_) {
    bool show = state != 0;
    bool wasHidden = selectedAnimationImageView_->isHidden();
    selectedAnimationImageView_->setHidden(!show);
    // Only the change from hidden to shown starts the frames; showing the selected state again
    // does not restart them.
    if (show && wasHidden) selectedAnimationImageView_->startAnimating();
    if (!show) selectedAnimationImageView_->stopAnimating();
  }
}

const CustomTabBarItemView* CustomTabBarItem::viewForState(long state) const {
  // There is no fallback here: with a null selected view, the icon and title of the selected state
  // come back empty even though the unselected view is on screen.
  return state != 0 ? selectedView_.get() : unselectedView_.get();
}

std::shared_ptr<Image> CustomTabBarItem::iconForState(long state) const {
  auto v = viewForState(state);
  return v && v->iconImageView() ? v->iconImageView()->image() : nullptr;
}

std::optional<std::string> CustomTabBarItem::titleForState(long state) const {
  auto v = viewForState(state);
  if (!v || !v->titleLabel()) return std::nullopt;
  return v->titleLabel()->text();
}

void CustomTabBarItem::setSelectedAnimationImagesCenterOffsetFpsIsAnimationBehind(std::vector<std::shared_ptr<Image>> images,
                                                                                 Point centerOffset, double fps,
                                                                                 bool behind) {
  // The first call fixes the offset and the depth; later calls replace only the frames and their
  // timing.
  if (!selectedAnimationImageView_) {
    // The last frame is the still image, so the view rests on it when the run ends.
    selectedAnimationImageView_ = std::make_shared<ImageView>(images.empty() ? nullptr : images.back());
    selectedAnimationImageView_->setHidden(true);
    if (behind) view_->insertSubviewAtIndex(selectedAnimationImageView_, 0);
    else view_->addSubview(selectedAnimationImageView_);
    ConstraintMaker::makeConstraints(selectedAnimationImageView_, [&](ConstraintMaker& m) {
      m.centerX().equalToSuperview().offset(centerOffset.x);
      m.centerY().equalToSuperview().offset(centerOffset.y);
    });
  }
  // Counted before the move below empties the vector. Six frames at 30 fps last 0.2 s; an fps of
  // zero or less gives 0 instead of a division.
  double count = double(images.size());
  selectedAnimationImageView_->setAnimationImages(std::move(images));
  selectedAnimationImageView_->setAnimationDuration(fps > 0 ? count / fps : 0);
  selectedAnimationImageView_->setAnimationRepeatCount(1);
  // An item already selected gets no further state change, so the new animation, still hidden, is
  // shown and started now.
  if (selected_) showViewForState(1);
}
