#pragma once
// The controls the live screen lays over its video area while the live channel plays on a cast receiver: a
// "LIVE" label, the captions and cast buttons in the top bar, "Casting to <receiver>", the programme on air
// (show, episode and rating, on tablets), a background picture, a stop button in the centre and the
// receiver's volume. A live stream has no position and no pause: it is only stopped or left running.
//
// The view never talks to the receiver. Taps and volume changes go to its delegate, the texts and the volume
// come from its data source; both are the live screen, which also decides when the controls show.

#include "cast/ui/VolumeSlider.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "playback/QRNVideoPlayerControls.h"

#include <memory>
#include <optional>
#include <string>

class ChromecastLivePlayerControls;

class ChromecastLivePlayerControlsDataSource : public virtual QRNVideoPlayerControlsDataSource {
 public:
  virtual std::optional<std::string> showNameForChromecastPlayerControls(ChromecastLivePlayerControls&) = 0;
  virtual std::optional<std::string> episodeDescriptionForChromecastPlayerControls(ChromecastLivePlayerControls&) = 0;
  virtual std::optional<std::string> currentRatingForChromecastPlayerControls(ChromecastLivePlayerControls&) = 0;
  virtual std::string castingScreenForChromecastPlayerControls(ChromecastLivePlayerControls&) = 0;
  // The background picture's address; none for no picture.
  virtual std::optional<std::string> showImageURLForChromecastPlayerControls(ChromecastLivePlayerControls&) = 0;
  // 0 to 1.
  virtual double currentVolumeForChromecastPlayerControls(ChromecastLivePlayerControls&) = 0;
};

class ChromecastLivePlayerControlsDelegate : public virtual QRNVideoPlayerControlsDelegate {
 public:
  // At the end of the volume slider's show (true) and hide (false) animations.
  virtual void chromecastPlayerControlsDidChangeVolumeVisibility(ChromecastLivePlayerControls&, bool visible) = 0;
  // While the volume slider is dragged, and when the finger leaves it.
  virtual void chromecastPlayerControlsDidChangeVolumeValue(ChromecastLivePlayerControls&, double value) = 0;
  virtual void chromecastPlayerControlsDidTapStopButton(ChromecastLivePlayerControls&) = 0;
};

class ChromecastLivePlayerControls : public QRNVideoPlayerControls {
 public:
  static constexpr double kTopBarHeight = 52;
  static constexpr double kVolumeAnimationDuration = 0.3;
  static constexpr const char* kFallbackBackgroundImage = "ChromecastExpandedLiveBackground";

  ~ChromecastLivePlayerControls() override;
  std::string className() const override { return "ChromecastLivePlayerControls"; }

  std::shared_ptr<ChromecastLivePlayerControlsDelegate> liveDelegate() const {
    return std::dynamic_pointer_cast<ChromecastLivePlayerControlsDelegate>(delegate());
  }
  std::shared_ptr<ChromecastLivePlayerControlsDataSource> liveDataSource() const {
    return std::dynamic_pointer_cast<ChromecastLivePlayerControlsDataSource>(dataSource());
  }

  // Parts, made on first use.
  std::shared_ptr<ui::ImageView> backgroundImage();
  std::shared_ptr<ui::View> backgroundImageOpacity();
  std::shared_ptr<ui::Button> stopButton();
  std::shared_ptr<ui::Label> showNameLabel();
  std::shared_ptr<ui::Label> showDetailsLabel();
  std::shared_ptr<ui::Label> castingLabel();
  std::shared_ptr<ui::Label> liveLabel();
  std::shared_ptr<ui::Button> volumeButton();
  std::shared_ptr<VolumeSlider> volumeSlider();
  std::shared_ptr<ui::View> volumeContainerView();
  Items& controlsItemsTopLeft();

  void setupView() override;
  Items createControlsItemsTopRight() override;
  long getChromecastButtonIndex() const override { return 1; }

  void updateMediaInformation();
  void setupBackgroundImage();
  void showLoadingIndicator() override;
  void hideLoadingIndicator() override;
  void showVolumeSlider();
  void hideVolumeSlider();
  void volumeButtonTapped();
  void volumeSliderValueChanged();
  void stopButtonTapped();

  // The details line: "<episode> | <rating>", or whichever of the two there is.
  static std::string detailsText(const std::optional<std::string>& episode, const std::optional<std::string>& rating);

 private:
  std::weak_ptr<ChromecastLivePlayerControls> weakLive() {
    return std::static_pointer_cast<ChromecastLivePlayerControls>(shared_from_this());
  }
  void showFallbackBackground();
  std::string castingText();

  std::shared_ptr<ui::ImageView> backgroundImage_;
  std::shared_ptr<ui::View> backgroundImageOpacity_, volumeContainerView_;
  std::shared_ptr<ui::Button> stopButton_, volumeButton_;
  std::shared_ptr<ui::Label> showNameLabel_, showDetailsLabel_, castingLabel_, liveLabel_;
  std::shared_ptr<VolumeSlider> volumeSlider_;
  std::optional<Items> topLeft_;
};
