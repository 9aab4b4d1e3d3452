#pragma once
// The radio item's flyout: a card with an arrow pointing down at the tab item, holding the radio's panel.
// It rises above the item when presented, and each new song or the error shows it again for ten seconds;
// updates while it shows do not prolong it. It stays in its view, transparent, until the tab bar removes it.

#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutConstraint.h"
#include "radio/RadioView.h"

class RadioFlyoutView : public ui::View, public RadioViewDelegate {
 public:
  static constexpr double kHeight = 97, kShowSeconds = 10, kSlideSeconds = 0.5;

  static std::shared_ptr<RadioFlyoutView> init();
  std::string className() const override { return "RadioFlyoutView"; }

  std::shared_ptr<RadioView> radioView();
  bool hasAppeared() const { return appeared_; }
  ui::Point iconPoint() const { return iconPoint_; }
  std::shared_ptr<ui::LayoutConstraint> bottom() const { return bottom_; }

  void presentFromPointInView(ui::Point point, const std::shared_ptr<ui::View>& view);
  void animateFlyout();
  void radioViewDidUpdated(RadioView& radioView) override;
  void updateConstraints() override;

 private:
  void build();
  void layoutView();
  std::shared_ptr<ui::ImageView> background_, arrow_;
  std::shared_ptr<RadioView> radioView_;
  std::shared_ptr<ui::LayoutConstraint> bottom_;
  ui::Point iconPoint_{};
  bool appeared_ = false;
};
