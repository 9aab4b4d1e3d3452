/*
 * Builds the shared pieces of the provider screens and keeps no state: each function is static and
 * works only on its arguments, the application's windows and the device type. A caller adds a
 * button to a superview first and then has it laid out, because the corner constraints are
 * relative to that superview.
 */
#include "signin/PickerViews.h"

#include "platform/ui/Application.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"
#include "shell/DeviceUtility.h"
#include "shell/ImageEffects.h"
#include "shell/Snapshot.h"

std::shared_ptr<ui::Image> PickerViews::blurredWindowImage() {
  auto windows = ui::Application::sharedApplication()->windows();
  // Both an empty window list and a null first window end in a null image, as does a failed
  // snapshot, so callers must accept null.
  if (windows.empty() || !windows.front()) return nullptr;
  auto picture = Snapshot::snapshot(*windows.front());
  return picture ? ImageEffects::applyBlurEffect(*picture) : nullptr;
}

std::shared_ptr<ui::Button> PickerViews::closeButton(const void* target, std::function<void()> action) {
  auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
  button->setImageForState(ui::Image::imageNamed("CloseButtonImage"), ui::ControlStateNormal);
  button->setContentMode(ui::ViewContentMode::Center);
  button->imageView()->setContentMode(ui::ViewContentMode::Center);
  button->setAccessibilityLabel("Close");
  button->addTargetActionForControlEvents(
      target, [action = std::move(action)](ui::Control&) { action(); }, ui::ControlEventTouchUpInside);
  return button;
}

void PickerViews::layoutCornerButton(const std::shared_ptr<ui::Button>& button, Corner corner) {
  double side = DeviceUtility::isTablet() ? 60 : 40;
  // Remaking replaces the earlier constraints, so layout can run repeatedly without piling them
  // up.
  ui::ConstraintMaker::remakeConstraints(button, [&](ui::ConstraintMaker& m) {
    (corner == Corner::TopLeft ? m.top().left() : m.top().right()).equalToSuperview();
    m.width().equalTo(side);
    m.height().equalTo(side);
  });
}

void PickerViews::moveIntoHost(const std::shared_ptr<ui::View>& content, const std::shared_ptr<ui::View>& host) {
  // Content already in this host is not detached and added again; only its edges are pinned anew.
  if (content->superview() != host) {
    content->removeFromSuperview();
    host->addSubview(content);
  }
  ui::ConstraintMaker::remakeConstraints(content, [](ui::ConstraintMaker& m) { m.edges().equalToSuperview(); });
}
