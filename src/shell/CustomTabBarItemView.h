#pragma once
// One appearance of a tab bar item: an optional icon above an optional title, the pair centred in the view.
// Offsets move the icon's and the title's centres.

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class ImageView;
class Label;
}  // namespace ui

struct CustomTabBarItemViewOffsets {
  double verticalOffset = 0;
  double horizontalOffset = 0;
};

class CustomTabBarItemView : public ui::View {
 public:
  static std::shared_ptr<CustomTabBarItemView> initWithTitleIcon(const std::optional<std::string>& title,
                                                                 std::shared_ptr<ui::Image> icon);
  std::string className() const override { return "CustomTabBarItemView"; }

  // Present only when a title was given; its font and colour are the creator's to set.
  std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_; }
  // Present only when an icon was given.
  std::shared_ptr<ui::ImageView> iconImageView() const { return iconImageView_; }
  CustomTabBarItemViewOffsets titleOffsets() const { return titleOffsets_; }
  void setTitleOffsets(CustomTabBarItemViewOffsets o);
  CustomTabBarItemViewOffsets iconOffsets() const { return iconOffsets_; }
  void setIconOffsets(CustomTabBarItemViewOffsets o);

  void updateConstraints() override;

 private:
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::ImageView> iconImageView_;
  CustomTabBarItemViewOffsets titleOffsets_;
  CustomTabBarItemViewOffsets iconOffsets_;
};
