#pragma once
// The screens the application delegate puts up at start: the root container, the maintenance and
// update screens, and the start-up error screen (a logo and a message).

#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace ui {
class Label;
}

// The root screen. It builds the tab bar from the menu once the start-up flow says the main view can be
// shown; until the tab bar exists it only counts those calls.
class MainContainerViewController : public ui::ViewController {
 public:
  std::string className() const override { return "MainContainerViewController"; }
  void onConfigServicesLoadCompleted() { ++loadCompletedCount_; }
  long loadCompletedCount() const { return loadCompletedCount_; }

 private:
  long loadCompletedCount_ = 0;
};

class MaintenanceViewController : public ui::ViewController {
 public:
  static std::shared_ptr<MaintenanceViewController> initWithErrorMessage(std::string message);
  std::string className() const override { return "MaintenanceViewController"; }
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

class UpdateViewController : public ui::ViewController {
 public:
  std::string className() const override { return "UpdateViewController"; }
  void setUrl(std::string url) { url_ = std::move(url); }
  const std::string& url() const { return url_; }

 private:
  std::string url_;
};

class LoadingErrorViewController : public ui::ViewController {
 public:
  static std::shared_ptr<LoadingErrorViewController> initWithErrorMessage(std::string message);
  std::string className() const override { return "LoadingErrorViewController"; }
  const std::string& errorMessage() const { return message_; }
  void loadView() override;

 private:
  std::string message_;
  std::shared_ptr<ui::Label> label_;
};
