#pragma once
// The screens the application delegate puts up at start: the root container, the maintenance and
// update screens, and the start-up error screen (a logo and a message).

#include "platform/ui/ViewController.h"
#include "shell/GradientView.h"
#include "shell/UpdateViewController.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
}

// The parts shared by the maintenance and start-up error screens: a full-screen brand background (the
// "LaunchErrorImage" picture, or a gradient for the third brand), the "BrandLogo" and the message below it.
struct LaunchMessageViews {
  std::shared_ptr<ui::View> backgroundView;
  std::shared_ptr<GradientView> backgroundGradientView;
  std::shared_ptr<ui::ImageView> logoImageView;
  std::shared_ptr<ui::Label> messageLabel;

  // Makes the background and puts it under everything else in the root view.
  void createBackground(const std::shared_ptr<ui::View>& root);
  // Adds the logo and the message label and pins them in place.
  void layout(const std::shared_ptr<ui::View>& root, const std::string& message);
};

class MaintenanceViewController : public ui::ViewController {
 public:
  static std::shared_ptr<MaintenanceViewController> initWithErrorMessage(std::string message);
  std::string className() const override { return "MaintenanceViewController"; }
  const std::string& message() const { return message_; }
  void viewDidLoad() override;

  std::shared_ptr<ui::View> backgroundView() const { return views_.backgroundView; }
  std::shared_ptr<GradientView> backgroundGradientView() const { return views_.backgroundGradientView; }
  std::shared_ptr<ui::ImageView> brandLogoImageView() const { return views_.logoImageView; }
  std::shared_ptr<ui::Label> maintenanceLabel() const { return views_.messageLabel; }

 private:
  std::string message_;
  LaunchMessageViews views_;
};

class LoadingErrorViewController : public ui::ViewController {
 public:
  static std::shared_ptr<LoadingErrorViewController> initWithErrorMessage(std::string message);
  std::string className() const override { return "LoadingErrorViewController"; }
  const std::string& errorMessage() const { return message_; }
  void viewDidLoad() override;

  std::shared_ptr<ui::View> backgroundView() const { return views_.backgroundView; }
  std::shared_ptr<GradientView> backgroundGradientView() const { return views_.backgroundGradientView; }
  std::shared_ptr<ui::ImageView> channelLogoImageView() const { return views_.logoImageView; }
  std::shared_ptr<ui::Label> errorMessageLabel() const { return views_.messageLabel; }

 private:
  std::string message_;
  LaunchMessageViews views_;
};
