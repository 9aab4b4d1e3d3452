#pragma once
// One item of the custom tab bar: a view holding an unselected and a selected appearance, the controller it
// stands for, the flags that shape its select events, and an optional animation played once on selection.

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "shell/CustomTabBarItemView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class ImageView;
class ViewController;
}  // namespace ui

class CustomTabBarItem {
 public:
  // The selected view may be null: the unselected one then shows in both states.
  static std::shared_ptr<CustomTabBarItem> initWithUnselectedViewSelectedView(
      std::shared_ptr<CustomTabBarItemView> unselectedView, std::shared_ptr<CustomTabBarItemView> selectedView);

  const std::shared_ptr<ui::View>& view() const { return view_; }
  const std::shared_ptr<CustomTabBarItemView>& unselectedView() const { return unselectedView_; }
  const std::shared_ptr<CustomTabBarItemView>& selectedView() const { return selectedView_; }
  const std::shared_ptr<ui::ImageView>& selectedAnimationImageView() const { return selectedAnimationImageView_; }
  const std::shared_ptr<ui::ViewController>& viewController() const { return viewController_; }
  void setViewController(std::shared_ptr<ui::ViewController> vc) { viewController_ = std::move(vc); }

  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  // false (the default): a tap on the item while it is selected is ignored; true: reported again.
  bool alwaysReceiveSelectEvent() const { return alwaysReceiveSelectEvent_; }
  void setAlwaysReceiveSelectEvent(bool v) { alwaysReceiveSelectEvent_ = v; }
  // true: selecting the item takes its navigation stack back to the first screen.
  bool cleanStackInSelectEvent() const { return cleanStackInSelectEvent_; }
  void setCleanStackInSelectEvent(bool v) { cleanStackInSelectEvent_ = v; }
  // false: a tap is reported but the selection stays where it was (an item that acts as a button).
  bool changeStateInSelectEvent() const { return changeStateInSelectEvent_; }
  void setChangeStateInSelectEvent(bool v) { changeStateInSelectEvent_ = v; }

  // 0 unselected, anything else selected.
  void showViewForState(long state);
  std::shared_ptr<ui::Image> iconForState(long state) const;
  std::optional<std::string> titleForState(long state) const;

  // Frames played once on every selection, centred on the item moved by the offset (x horizontal, y vertical),
  // behind the appearances or over them.
  void setSelectedAnimationImagesCenterOffsetFpsIsAnimationBehind(std::vector<std::shared_ptr<ui::Image>> images,
                                                                  ui::Point centerOffset, double fps, bool behind);

 private:
  const CustomTabBarItemView* viewForState(long state) const;

  std::shared_ptr<ui::View> view_;
  std::shared_ptr<CustomTabBarItemView> unselectedView_;
  std::shared_ptr<CustomTabBarItemView> selectedView_;
  std::shared_ptr<ui::ImageView> selectedAnimationImageView_;
  std::shared_ptr<ui::ViewController> viewController_;
  bool selected_ = false;
  bool alwaysReceiveSelectEvent_ = false;
  bool cleanStackInSelectEvent_ = false;
  bool changeStateInSelectEvent_ = true;
};
