#pragma once
// The overlay of the ad-break player (and of the games' pre-roll ad player in game mode): the ad message with
// the ad counter, a play button while the ad is paused, and the close and cast buttons.
//
// The counter's total and current number belong to each controls view: an on-demand break and a game's
// pre-roll never read each other's numbers.

#include "platform/ui/Label.h"
#include "playback/QRNVideoPlayerControls.h"

class AdPlayerControlsDelegate : public virtual QRNVideoPlayerControlsDelegate {
 public:
  virtual void playerControlsDidTapPlayButton(QRNVideoPlayerControls& controls,
                                              const std::shared_ptr<ui::Button>& button) = 0;
};

class AdPlayerControls : public QRNVideoPlayerControls {
 public:
  std::string className() const override { return "AdPlayerControls"; }

  bool isGame() const { return isGame_; }
  void setIsGame(bool v) { isGame_ = v; }
  std::shared_ptr<ui::Label> adMessageLabel();
  std::shared_ptr<ui::View> adMessagePaddingView();
  std::shared_ptr<ui::Button> playButton();

  void setupView() override;
  void updateConstraints() override;
  Items createControlsItemsTopRight() override;
  long getChromecastButtonIndex() const override { return 1; }
  bool shouldSetupChromecastButton() const override;
  void hideLoadingIndicator() override;

  void layoutAdMessageLabel();
  void playButtonTapped(const std::shared_ptr<ui::Button>& button);
  void displayPlayButton() { playButton()->setHidden(false); }
  void hidePlayButton() { playButton()->setHidden(true); }

  void updateAdCounterLabelWithRemainingAdsFromTotalAds(long remaining, long total);
  void updateAdCounterLabelWithRemainingAds(long remaining) { updateAdCounterLabelWithRemainingAdsFromTotalAds(remaining, totalAds_); }
  // The number of the ad shown last by this view, as text.
  std::string getCurrentAdIndex() const { return std::to_string(currentAd_); }

  // The message format of a key, filled with the current ad number and then the total.
  static std::string fillCounter(const std::string& format, long current, long total);

 private:
  bool isGame_ = false;
  long totalAds_ = 0;
  long currentAd_ = 0;
  std::shared_ptr<ui::Label> adMessageLabel_;
  std::shared_ptr<ui::View> adMessagePaddingView_;
  std::shared_ptr<ui::Button> playButton_;
  bool topBarPlaced_ = false;
};
