/*
 * Extends the on-demand controls with the message label of a separate ad-controls object, then
 * toggles that label against the play button and the bottom bar. setupView must run before the ad
 * counter calls, because they use adControls_ without a null check.
 */
#include "playback/AirplayVODPlayerControls.h"

#include "platform/ui/ConstraintMaker.h"
#include "shell/DeviceUtility.h"

void AirplayVODPlayerControls::setupView() {
  VODPlayerControls::setupView();
  controlsContainerView()->setAlpha(1);
  adControls_ = QRNVideoPlayerControls::create<AdPlayerControls>();
  auto label = adControls_->adMessageLabel();
  // Only the label is moved; adControls_ is kept as a member because it still writes the label's
  // text.
  label->removeFromSuperview();
  addSubview(label);
  label->setHidden(true);
  double inset = DeviceUtility::isTablet() ? 32 : 16;
  auto self = shared_from_this();
  ui::ConstraintMaker::remakeConstraints(label, [&](ui::ConstraintMaker& m) {
    m.left().equalTo(ui::LayoutAnchor::left(self)).offset(inset);
    m.bottom().equalTo(ui::LayoutAnchor::bottom(self)).offset(-inset);
    m.right().equalTo(ui::LayoutAnchor::right(self)).offset(-inset);
  });
}

void AirplayVODPlayerControls::showAdCounterLabelWithRemainingAdsFromTotalAds(long remaining, long total) {
  adControls_->updateAdCounterLabelWithRemainingAdsFromTotalAds(remaining, total);
  adControls_->adMessageLabel()->setHidden(false);
  playPauseButton()->setHidden(true);
  hideSeekbar();
}

void AirplayVODPlayerControls::hideAdCounter() {
  adControls_->adMessageLabel()->setHidden(true);
  // The bottom bar stays hidden here; it takes a separate showSeekbar call to bring it back.
  playPauseButton()->setHidden(false);
}

void AirplayVODPlayerControls::showSeekbar() { bottomBar()->setHidden(false); }
void AirplayVODPlayerControls::hideSeekbar() { bottomBar()->setHidden(true); }
