#pragma once
// The cell a favourites row shows in place of its tiles when it has none: the group's message on the tile
// colour.

#include "platform/ui/CollectionViewCell.h"
#include "shell/AutoHeightLabel.h"

class EmptyTileCell : public ui::CollectionViewCell {
 public:
  explicit EmptyTileCell(const ui::Rect& frame);
  std::string className() const override { return "EmptyTileCell"; }
  std::shared_ptr<AutoHeightLabel> messageLabel();
  void setBackgroundColor(const std::optional<ui::Color>& color) override;
  void prepareForReuse() override;
  void layoutSubviews() override;

 private:
  std::shared_ptr<AutoHeightLabel> messageLabel_;
};
