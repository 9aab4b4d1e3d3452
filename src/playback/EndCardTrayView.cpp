/*
 * Joins a tray and its data source in one black view. The owner fills endCardDataSource and then
 * calls reloadTrayView to show the tiles; countdown ticks are passed on to the visible cells. The
 * tray reports directly to the delegate given at creation.
 */
#include "playback/EndCardTrayView.h"

#include "playback/EndCardTileCell.h"

using namespace ui;

std::shared_ptr<EndCardTrayView> EndCardTrayView::initWithTrayViewDelegate(
    std::weak_ptr<CustomTrayViewDelegate> delegate) {
  auto view = std::make_shared<EndCardTrayView>();
  view->endCardDataSource_ = std::make_shared<EndCardDataSource>();
  view->trayView_ = std::make_shared<CustomTrayView>();
  view->trayView_->setDataSource(view->endCardDataSource_);
  view->trayView_->setDelegate(std::move(delegate));
  view->trayView_->setBackgroundColor(Color::blackColor());
  view->setBackgroundColor(Color::blackColor());
  view->addSubview(view->trayView_);
  return view;
}

void EndCardTrayView::layoutSubviews() {
  // Leading edge 10 points in; top, trailing and bottom on the view's.
  Rect b = bounds();
  // A view narrower than 10 points gives the tray width 0 instead of a negative one.
  trayView_->setFrame({{b.origin.x + 10, b.origin.y}, {std::max(0.0, b.size.width - 10), b.size.height}});
}

void EndCardTrayView::reloadTrayView() {
  trayView_->resetContentOffset();
  trayView_->reloadData();
}

void EndCardTrayView::updateCountdownCellWithTimeLeftTotalTime(long timeLeft, long totalTime) {
  platform::Value interval = platform::Value::object();
  interval["timeLeft"] = timeLeft;
  interval["totalTime"] = totalTime;
  // Cells off screen miss this tick and catch up with the next one after they appear.
  for (const auto& cell : trayView_->visibleCells())
    if (auto endCardCell = std::dynamic_pointer_cast<EndCardTileCell>(cell)) endCardCell->updateCellWithTimeInterval(interval);
}
