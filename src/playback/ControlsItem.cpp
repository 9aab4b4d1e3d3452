/*
 * Wraps a control in a view that carries width and margin as plain numbers, without making
 * constraints from them.
 */
#include "playback/ControlsItem.h"

#include "platform/ui/ConstraintMaker.h"

std::shared_ptr<ControlsItem> ControlsItem::createItemWithViewWidthMargin(const std::shared_ptr<ui::View>& view,
                                                                          double width, double margin) {
  auto item = std::make_shared<ControlsItem>();
  item->width_ = width;
  item->margin_ = margin;
  // Without a view the item stays empty but keeps its width and margin.
  if (view) {
    item->addSubview(view);
    ui::ConstraintMaker::makeConstraints(view, [](ui::ConstraintMaker& m) { m.edges().equalToSuperview(); });
  }
  return item;
}
