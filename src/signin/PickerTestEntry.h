#pragma once
// Until the live tab has its own screen, the live provider picker is reached through this entry: with
// ZELVOR_PICKER_TEST_LIVE=1 in the environment, the live tab shows a plain screen that embeds the picker as
// the live tab will (a child screen filling it, the screen as its delegate). After a sign-in through it the
// screen says that the live player is not available yet.

#include "platform/ui/ViewController.h"
#include "signin/MVPDPickerViewController.h"

#include <memory>
#include <string>

class LiveMVPDPickerViewController;

class PickerTestEntry : public ui::ViewController, public MVPDPickerViewControllerDelegate {
 public:
  static bool isLiveEnabled();
  std::string className() const override { return "PickerTestEntry"; }
  const std::shared_ptr<LiveMVPDPickerViewController>& picker() const { return picker_; }

  void viewDidLoad() override;
  void didFinishPlayingCongratsVideo() override;
  void didCloseMVPDPickerWithErrorMessage(MVPDPickerViewController& picker, const std::string& message) override;

 private:
  void showMessage(const std::string& text);
  std::shared_ptr<LiveMVPDPickerViewController> picker_;
};
