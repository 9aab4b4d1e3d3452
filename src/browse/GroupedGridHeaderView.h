#pragma once
// The header of one section of a grouped grid: the group's title along the bottom and, when the group has
// one, its title picture centred above.

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

class GroupedGridHeaderView : public ui::CollectionReusableView {
 public:
  using CollectionReusableView::CollectionReusableView;
  std::string className() const override { return "GroupedGridHeaderView"; }
  std::shared_ptr<ui::Label> textLabel();
  std::shared_ptr<ui::ImageView> imageView();
  void prepareForReuse() override;
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> textLabel_;
  std::shared_ptr<ui::ImageView> imageView_;
};
