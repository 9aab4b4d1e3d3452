/*
 * Builds the items from the data source, lays them out with constraints and turns taps into
 * selections. A tap passes the lock check in tapGestureRecognized, hands its view's tag to
 * setSelectedIndex as the index, and from there reaches the delegate. Layout runs from
 * updateConstraints, which picks the portrait or landscape layout before the background and the
 * items ask the data source about it. Without a data source no items are made or laid out.
 */
#include "shell/CustomTabBar.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"

using namespace ui;

std::shared_ptr<CustomTabBar> CustomTabBar::initWithDelegateDataSource(std::weak_ptr<CustomTabBarDelegate> delegate,
                                                                       std::weak_ptr<CustomTabBarDataSource> dataSource) {
  auto bar = std::make_shared<CustomTabBar>();
  bar->itemLockTime_ = 0;
  // The lock also counts from creation: with a lock time of 1, a tap half a second after this is
  // dropped.
  bar->lastItemTappedTime_ = platform::RunLoop::main().now();
  bar->delegate_ = std::move(delegate);
  bar->dataSource_ = std::move(dataSource);
  // Comes last because it asks the data source stored above. It also calls shared_from_this(),
  // which needs a shared_ptr that already owns the bar, so it cannot run in a constructor.
  bar->setupItems();
  return bar;
}

void CustomTabBar::setupItems() {
  auto source = dataSource();
  if (!source) return;
  unsigned long count = source->numberOfItemsInTabBar(*this);
  // The bar owns the item views and they hold the recognizers, so a strong pointer in the handler
  // would form a cycle and keep the bar alive.
  std::weak_ptr<CustomTabBar> weak = std::static_pointer_cast<CustomTabBar>(shared_from_this());
  for (unsigned long i = 0; i < count; ++i) {
    auto item = source->itemInTabBarAtIndex(*this, i);
    // An empty item fills the gap, so that positions in items_ still match the data source's
    // indexes and the view tags.
    if (!item) item = CustomTabBarItem::initWithUnselectedViewSelectedView(nullptr, nullptr);
    auto& view = item->view();
    view->setTag(long(i));
    view->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer& r) {
      if (auto bar = weak.lock()) bar->tapGestureRecognized(r);
    }));
    view->setExclusiveTouch(true);
    addSubview(view);
    items_.push_back(item);
  }
  setNeedsUpdateConstraints();
}

void CustomTabBar::tapGestureRecognized(GestureRecognizer& recognizer) {
  if (!isUserInteractionEnabled()) return;
  auto view = recognizer.view();
  if (!view) return;
  double now = platform::RunLoop::main().now();
  // The gap must exceed the lock time: with a lock of 0.5 and the last accepted tap at 10, a tap
  // at 10.5 is dropped and one at 10.6 passes. A dropped tap leaves the stored time alone, so fast
  // tapping does not prolong the lock.
  if (now - lastItemTappedTime_ > itemLockTime_) {
    lastItemTappedTime_ = now;
    long index = view->tag();
    if (index >= 0 && size_t(index) < items_.size()) setSelectedIndex(static_cast<unsigned long>(index));
  }
}

// Selections made from code come straight here and are not subject to the tap lock.
void CustomTabBar::setSelectedIndex(unsigned long index) {
  selectedIndex_ = index;
  if (index >= items_.size()) return;
  auto item = items_[index];
  // An item that does not change state skips this block: the delegate hears of it and
  // selectedIndex() names it, but selectedItem() still gives the earlier item.
  if (item->changeStateInSelectEvent()) {
    // Choosing the selected item again ends here without a delegate call, unless the item asks to
    // receive every event.
    if (item->isSelected() && !item->alwaysReceiveSelectEvent()) return;
    // The old item is switched off before the new one is switched on. When both are the same item
    // it ends up selected; the reverse order would leave it off.
    if (auto current = selectedItem()) current->setSelected(false);
    item->setSelected(true);
    selectedItem_ = item;
  }
  if (auto d = delegate()) d->tabBarDidSelectItemAtIndex(*this, item, index);
}

void CustomTabBar::setSelectedItem(const std::shared_ptr<CustomTabBarItem>& item) {
  unsigned long index = indexOfItem(item);
  // An item outside the bar gives items_.size(), which fails this test, so the selection stays as
  // it was.
  if (index < items_.size()) setSelectedIndex(index);
}

std::shared_ptr<CustomTabBarItem> CustomTabBar::itemAtIndex(unsigned long index) const {
  return index < items_.size() ? items_[index] : nullptr;
}

unsigned long CustomTabBar::indexOfItem(const std::shared_ptr<CustomTabBarItem>& item) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i] == item) return i;
  return items_.size();
}

Size CustomTabBar::sizeForAlignment(CustomTabBarLayoutAlignment alignment) {
  auto source = dataSource();
  double thickness = source ? source->heightOrWidthOfTabBarForLayoutAlignment(*this, alignment) : 0;
  auto parent = superview();
  // Without a superview the room along the bar is 0, and evenly spread items get no length.
  Size room = parent ? parent->bounds().size : Size{};
  if (alignment == CustomTabBarLayoutAlignmentHorizontal) return {room.width, thickness};
  return {thickness, room.height};
}

CustomTabBarItemLayoutParams CustomTabBar::layoutParamsFittingAvailableSizeEvenlyForAlignment(
    Size available, CustomTabBarLayoutAlignment alignment) {
  CustomTabBarItemLayoutParams p;
  // An empty bar counts as one item, which avoids a division by zero. Four items in 400 by 50 get
  // 100 by 50 each in a row.
  double count = items_.empty() ? 1 : double(items_.size());
  p.size = available;
  if (alignment == CustomTabBarLayoutAlignmentHorizontal) p.size.width = available.width / count;
  else p.size.height = available.height / count;
  return p;
}

CustomTabBarItemLayoutParams
CustomTabBar::layoutParamsFittingAvailableSizeEvenlyAtIndexAdjustFirstAndLastItemMarginForAlignment(
    Size available, unsigned long index, bool adjust, CustomTabBarLayoutAlignment alignment) {
  auto p = layoutParamsFittingAvailableSizeEvenlyForAlignment(available, alignment);
  if (!adjust) return p;
  double count = items_.empty() ? 1 : double(items_.size());
  // The row gives up half an item's width, a quarter of it before the first item and the rest after the last.
  double w = p.size.width;
  // With four items of 100, w becomes 100 - 50 / 4 = 87.5, which frees 50 in all. The first item
  // moves in by 0.25 * 87.5 = 21.875, and 28.125 is left at the end.
  w = w - 0.5 * w / count;
  p.size.width = w;
  if (index == 0) p.spacing += 0.25 * w;
  return p;
}

void CustomTabBar::updateConstraints() {
  auto o = Application::sharedApplication()->statusBarOrientation();
  layout_ = isLandscape(o) ? CustomTabBarLayoutLandscape : CustomTabBarLayoutPortrait;
  layoutBackgroundView();
  layoutItems();
  View::updateConstraints();
}

void CustomTabBar::layoutBackgroundView() {
  auto source = dataSource();
  if (!source || !source->providesBackgroundImages()) return;
  if (!backgroundImageView_) {
    backgroundImageView_ = std::make_shared<ImageView>();
    // Index 0 puts the image behind the item views, which were added when the bar was made.
    insertSubviewAtIndex(backgroundImageView_, 0);
  }
  backgroundImageView_->setImage(source->backgroundImageOfTabbarForLayout(*this, layout_));
  ConstraintMaker::remakeConstraints(backgroundImageView_, [](ConstraintMaker& m) { m.edges().equalToSuperview(); });
}

void CustomTabBar::layoutItems() {
  auto source = dataSource();
  if (!source || items_.empty()) return;
  auto alignment = source->layoutAlignmentOfTabBarForLayout(*this, layout_);
  std::optional<CustomTabBarItemLayoutParams> even;
  auto self = shared_from_this();
  std::shared_ptr<View> previous;
  for (size_t i = 0; i < items_.size(); ++i) {
    auto params = source->layoutParamsOfItemInTabBarAtIndexForLayout(*this, i, layout_);
    if (!params) {
      // Worked out at most once per pass, and only if the data source leaves an item's parameters
      // out.
      if (!even) even = layoutParamsFittingAvailableSizeEvenlyForAlignment(sizeForAlignment(alignment), alignment);
      params = even;
    }
    auto view = items_[i]->view();
    // Remaking replaces the constraints of the last pass, so a change of layout leaves no old ones
    // to conflict.
    ConstraintMaker::remakeConstraints(view, [&](ConstraintMaker& m) {
      if (alignment == CustomTabBarLayoutAlignmentHorizontal) {
        if (previous) m.leading().equalTo(LayoutAnchor::trailing(previous)).offset(params->spacing);
        else m.leading().equalTo(LayoutAnchor::leading(self)).offset(params->spacing);
        // Offsets grow downward, so the margin is negated: a margin of 4 puts the item's bottom 4
        // above the bar's.
        m.bottom().equalTo(LayoutAnchor::bottom(self)).offset(-params->margin);
      } else {
        if (previous) m.top().equalTo(LayoutAnchor::bottom(previous)).offset(params->spacing);
        else m.top().equalTo(LayoutAnchor::top(self)).offset(params->spacing);
        m.leading().equalTo(LayoutAnchor::leading(self)).offset(params->margin);
      }
      m.width().equalTo(params->size.width);
      m.height().equalTo(params->size.height);
    });
    previous = view;
  }
}
