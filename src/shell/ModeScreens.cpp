#include "shell/ModeScreens.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

std::shared_ptr<MaintenanceViewController> MaintenanceViewController::initWithErrorMessage(std::string message) {
  auto vc = std::make_shared<MaintenanceViewController>();
  vc->message_ = std::move(message);
  return vc;
}

std::shared_ptr<LoadingErrorViewController> LoadingErrorViewController::initWithErrorMessage(std::string message) {
  auto vc = std::make_shared<LoadingErrorViewController>();
  vc->message_ = std::move(message);
  return vc;
}

void LoadingErrorViewController::loadView() {
  ui::Rect bounds = ui::Screen::mainScreen()->bounds();
  auto root = ui::View::initWithFrame(bounds);
  root->setBackgroundColor(ui::Color::whiteColor());
  auto logo = std::make_shared<ui::ImageView>(ui::Image::imageNamed("logo"));
  logo->setFrame(ui::Rect{bounds.size.width / 2 - 60, bounds.size.height / 3 - 40, 120, 80});
  root->addSubview(logo);
  label_ = std::make_shared<ui::Label>();
  label_->setFrame(ui::Rect{20, bounds.size.height / 2, bounds.size.width - 40, 80});
  label_->setNumberOfLines(0);
  label_->setTextAlignment(ui::TextAlignment::Center);
  label_->setText(message_);
  root->addSubview(label_);
  setView(root);
}
