#pragma once
// The control bar of the on-demand player on the external route: the on-demand bar with the ad counter of
// the ad controls moved into it, a seek bar hidden during ad breaks, no rating icon and no hiding by itself.

#include "playback/AdPlayerControls.h"
#include "playback/VODPlayerControls.h"

#include <memory>

class AirplayVODPlayerControls : public VODPlayerControls {
 public:
  std::string className() const override { return "AirplayVODPlayerControls"; }
  const std::shared_ptr<AdPlayerControls>& adControls() const { return adControls_; }

  void setupView() override;
  void showAdCounterLabelWithRemainingAdsFromTotalAds(long remaining, long total);
  void hideAdCounter();
  void showSeekbar();
  void hideSeekbar();
  void hideControls() override {}

 private:
  std::shared_ptr<AdPlayerControls> adControls_;
};
