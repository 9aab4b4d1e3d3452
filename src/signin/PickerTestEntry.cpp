/*
 * Hosts the live provider picker as a full-size child controller and, once the picker reports that
 * it has finished or closed, swaps it for a centred text. Both callbacks end in showMessage, which
 * takes the picker down before adding the label. The object must be owned by a shared_ptr before
 * its view loads, since viewDidLoad hands itself to the picker as delegate through
 * shared_from_this.
 */
#include "signin/PickerTestEntry.h"

#include "platform/foundation/Log.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Label.h"
#include "signin/LiveMVPDPickerViewController.h"

#include <cstdlib>

bool PickerTestEntry::isLiveEnabled() {
  // Only the exact value "1" turns this on; an unset variable, "true" or "01" leaves it off.
  const char* v = std::getenv("ZELVOR_PICKER_TEST_LIVE");
  return v && std::string(v) == "1";
}

void PickerTestEntry::viewDidLoad() {
  view()->setBackgroundColor(ui::Color::whiteColor());
  picker_ = MVPDPickerViewController::create<LiveMVPDPickerViewController>();
  picker_->setDelegate(std::static_pointer_cast<MVPDPickerViewControllerDelegate>(
      std::static_pointer_cast<PickerTestEntry>(shared_from_this())));
  addChildViewController(picker_);
  view()->addSubview(picker_->view());
  ui::ConstraintMaker::makeConstraints(picker_->view(), [](ui::ConstraintMaker& m) { m.edges().equalToSuperview(); });
  picker_->didMoveToParentViewController(this);
}

void PickerTestEntry::showMessage(const std::string& text) {
  // The child is told it is leaving before its view and then the controller are detached, the
  // reverse of viewDidLoad. Clearing picker_ makes a later call skip this block.
  if (picker_) {
    picker_->willMoveToParentViewController(nullptr);
    picker_->view()->removeFromSuperview();
    picker_->removeFromParentViewController();
    picker_.reset();
  }
  auto label = std::make_shared<ui::Label>();
  label->setText(text);
  label->setNumberOfLines(0);
  label->setTextAlignment(ui::TextAlignment::Center);
  view()->addSubview(label);
  ui::ConstraintMaker::makeConstraints(label, [](ui::ConstraintMaker& m) {
    m.center().equalToSuperview();
    m.width().equalToSuperview().multipliedBy(0.8);
  });
}

void PickerTestEntry::didFinishPlayingCongratsVideo() {
  platform::Log::line("PickerTestEntry: signed in; the live player is not available yet");
  showMessage("Signed in. The live player is not available yet.");
}

void PickerTestEntry::didCloseMVPDPickerWithErrorMessage(MVPDPickerViewController&, const std::string& message) {
  showMessage(message);
}
