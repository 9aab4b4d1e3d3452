#pragma once
// The title column at a tray row's leading edge: a label turned a quarter turn so that it reads upwards and
// fills the column.

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Label.h"

class CustomTrayViewRowTitle : public ui::CollectionReusableView {
 public:
  using ui::CollectionReusableView::CollectionReusableView;
  std::string className() const override { return "CustomTrayViewRowTitle"; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  void setTitleLabel(std::shared_ptr<ui::Label> label);
  void prepareForReuse() override;
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> titleLabel_;
};
