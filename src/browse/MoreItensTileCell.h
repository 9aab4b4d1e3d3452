#pragma once
// The "View more" tile: a plus sign above the words on the tray-title colour, bound without a tile.

#include "browse/TileCell.h"

class MoreItensTileCell : public TileCell {
 public:
  using TileCell::TileCell;
  std::string className() const override { return "MoreItensTileCell"; }
  std::shared_ptr<ui::ImageView> viewMoreImageView();
  std::shared_ptr<ui::Label> viewMoreLabel();
  void layoutSubviews() override;

 protected:
  void addSubviews() override;

 private:
  void createUIElements();
  std::shared_ptr<ui::ImageView> viewMoreImageView_;
  std::shared_ptr<ui::Label> viewMoreLabel_;
};
