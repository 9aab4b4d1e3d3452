#pragma once
// What the device's player area shows while its video plays on a television over the external route: a
// television picture, the word "Airplay", the line naming the television and, for on-demand players, a
// play/pause button over the picture. The style is the player's overlay style (1 to 5); any other style sets
// none of the style's values.

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

class AirplayOverlay;

class AirplayOverlayDelegate {
 public:
  virtual ~AirplayOverlayDelegate() = default;
  virtual void airplayOverlayDidPause(AirplayOverlay& overlay) = 0;
  virtual void airplayOverlayDidPlay(AirplayOverlay& overlay) = 0;
};

class AirplayOverlay : public ui::View {
 public:
  std::string className() const override { return "AirplayOverlay"; }
  void setDelegate(std::weak_ptr<AirplayOverlayDelegate> d) { delegate_ = std::move(d); }

  void setup(long style);
  void updateRoutingLabel();
  void updatePlayPauseButton(bool playing);
  void hideAirplayControls(bool hide);
  void playButtonTapped();
  void pauseButtonTapped();
  void layoutSubviews() override;

  bool showPlayPauseControl() const { return showPlayPauseControl_; }
  bool showTopGradient() const { return showTopGradient_; }
  double airplayLabelOffset() const { return airplayLabelOffset_; }
  double airplayLabelFontSize() const { return airplayLabelFontSize_; }
  double routingLabelOffset() const { return routingLabelOffset_; }
  double routingLabelFontSize() const { return routingLabelFontSize_; }
  const std::string& appleTVImageResource() const { return appleTVImageResource_; }
  double controlsContainerBottomOffset() const { return controlsContainerBottomOffset_; }
  const std::shared_ptr<ui::Label>& routingLabel() const { return routingLabel_; }
  const std::shared_ptr<ui::View>& controlsContainer() const { return controlsContainer_; }
  const std::shared_ptr<ui::Button>& playButton() const { return playButton_; }
  const std::shared_ptr<ui::Button>& pauseButton() const { return pauseButton_; }
  const std::shared_ptr<ui::View>& topGradient() const { return topGradient_; }

 private:
  void applyStyle(long style);
  void layout();
  std::weak_ptr<AirplayOverlayDelegate> delegate_;
  std::shared_ptr<ui::View> topSpacer_, bottomSpacer_, controlsContainer_, topGradient_;
  std::shared_ptr<ui::ImageView> tv_;
  std::shared_ptr<ui::Label> airplayLabel_, routingLabel_;
  std::shared_ptr<ui::Button> playButton_, pauseButton_;
  std::shared_ptr<ui::GradientLayer> topGradientLayer_;
  bool showPlayPauseControl_ = false, showTopGradient_ = false;
  double airplayLabelOffset_ = 0, airplayLabelFontSize_ = 0, routingLabelOffset_ = 0, routingLabelFontSize_ = 0;
  std::string appleTVImageResource_;
  double controlsContainerBottomOffset_ = 0;
};
