#pragma once
// The expanded controls of an on-demand video playing on a cast receiver: laid over the whole on-demand screen,
// they show the video's picture, the show and episode, "Casting to" the receiver, the content position with the
// ad breaks marked on the slider, play/pause and the receiver's volume; during an ad break the position row and
// play/pause give way to the ad counter and a stop button; while the receiver loads, the loading dots.
//
// The controls never talk to the receiver: taps and slider moves go to the delegate, the shown values come from
// the data source and the content record, and the owning screen drives the mode from the cast progress reports.

#include "cast/ui/VolumeSlider.h"
#include "config/TileDataModel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "playback/QRNSlider.h"
#include "playback/QRNVideoPlayerControls.h"

#include <memory>
#include <string>

class ChromecastVODPlayerControls;

// Which interface the controls show.
enum ChromecastControlsMode : int {
  ChromecastControlsModeAd = 0,
  ChromecastControlsModeContent = 1,
  ChromecastControlsModeLoading = 2,
  // Left at the end of creation so that the first switch of any kind takes effect.
  ChromecastControlsModeNone = 3,
};

class ChromecastVODPlayerControlsDataSource : public QRNVideoPlayerControlsDataSource {
 public:
  virtual std::string currentRatingForChromecastPlayerControls(ChromecastVODPlayerControls&) = 0;
  virtual std::string castingScreenForChromecastPlayerControls(ChromecastVODPlayerControls&) = 0;
  virtual double currentVolumeForChromecastPlayerControls(ChromecastVODPlayerControls&) = 0;
  // Seconds; decides the time labels' widths and the slider's range while the ad breaks are marked.
  virtual double videoDurationTimeForChromecastPlayerControls(ChromecastVODPlayerControls&) = 0;
};

class ChromecastVODPlayerControlsDelegate : public QRNVideoPlayerControlsDelegate {
 public:
  virtual void chromecastPlayerControlsDidChangeVolumeValue(ChromecastVODPlayerControls&, double value) = 0;
  virtual void chromecastPlayerControlsDidTapPlayPauseButton(ChromecastVODPlayerControls&) = 0;
  virtual void chromecastPlayerControlsDidTapStopButton(ChromecastVODPlayerControls&) = 0;
  virtual void chromecastPlayerControlsProgressSliderTouchBegan(ChromecastVODPlayerControls&,
                                                                const std::shared_ptr<QRNSlider>&) = 0;
  virtual void chromecastPlayerControlsProgressSliderTouchEnded(ChromecastVODPlayerControls&,
                                                                const std::shared_ptr<QRNSlider>&) = 0;
};

class ChromecastVODPlayerControls : public QRNVideoPlayerControls {
 public:
  static constexpr double kVolumeAnimationDuration = 0.3;

  // The data source is kept before the view is built: the position row's widths come from its duration.
  static std::shared_ptr<ChromecastVODPlayerControls> initWithTileDataModelDataSource(
      std::shared_ptr<TileDataModel> tile, std::weak_ptr<ChromecastVODPlayerControlsDataSource> dataSource);
  std::string className() const override { return "ChromecastVODPlayerControls"; }

  std::shared_ptr<ChromecastVODPlayerControlsDelegate> castDelegate() const {
    return std::dynamic_pointer_cast<ChromecastVODPlayerControlsDelegate>(delegate());
  }
  std::shared_ptr<ChromecastVODPlayerControlsDataSource> castDataSource() const {
    return std::dynamic_pointer_cast<ChromecastVODPlayerControlsDataSource>(dataSource());
  }

  bool isPlaying() const { return playing_; }
  void setPlaying(bool playing);
  bool autoUpdateSliderEnabled() const { return autoUpdateSliderEnabled_; }
  ChromecastControlsMode currentControlsMode() const { return currentControlsMode_; }
  const std::shared_ptr<TileDataModel>& tileDataModel() const { return tileDataModel_; }
  long totalAdsPrivate() const { return totalAdsPrivate_; }
  long currentAdIndexPrivate() const { return currentAdIndexPrivate_; }

  // Parts, made on first use.
  std::shared_ptr<ui::ImageView> backgroundImage();
  std::shared_ptr<ui::View> backgroundImageOpacity();
  std::shared_ptr<ui::Button> playPauseButton();
  std::shared_ptr<ui::Button> stopButton();
  std::shared_ptr<ui::Label> showNameLabel();
  std::shared_ptr<ui::Label> showDetailsLabel();
  std::shared_ptr<ui::Label> castingLabel();
  std::shared_ptr<ui::Button> volumeButton();
  std::shared_ptr<ui::View> volumeContainerView();
  std::shared_ptr<VolumeSlider> volumeSlider();
  std::shared_ptr<ui::View> progressBarContainer();
  std::shared_ptr<QRNSlider> progressSlider();
  std::shared_ptr<ui::Label> elapsedTimeLabel();
  std::shared_ptr<ui::Label> remainingTimeLabel();
  std::shared_ptr<ui::Label> adMessageLabel();
  std::shared_ptr<ControlsItem> ccControlItem();

  // Interface switches; a switch to the mode already shown does nothing.
  void switchToLoadingInterface();
  void switchToAdInterface();
  void switchToVODInferface();
  std::optional<std::string> castingLabelText();

  void updateProgressSliderWithCurrentTime(double contentSeconds);
  void updateTimeLabelsWithCurrentTimeAndTotalTime(double current, double total);
  void updateAdCounterLabelWithRemainingAdsFromTotalAds(long remaining, long total);
  void updateAdCuesMarkTime();
  void updateMediaContentWithTitle(const std::shared_ptr<TileDataModel>& tile);
  void setupViewData();
  void setCCAvailability(bool available);
  void updateVolume();
  void showVolumeSlider();
  void hideVolumeSlider();

  // QRNVideoPlayerControls
  void setupView() override;
  Items createControlsItemsTopRight() override;
  long getChromecastButtonIndex() const override { return 2; }

  // The time-label room and inset of the position row for a duration (seconds), phone or tablet.
  struct RowMetrics {
    double labelWidth, inset;
  };
  static RowMetrics rowMetricsForDuration(double seconds, bool tablet);

 private:
  void setupBackgroundImage();
  void placeViews();
  void setAdInterfaceVisibility(bool visible);
  void setVODInterfaceVisibility(bool visible);
  void volumeButtonTapped();
  void volumeSliderChanged();
  void progressSliderValueChanged();
  void progressSliderTouchBegan();
  void progressSliderTouchEnded();
  std::weak_ptr<ChromecastVODPlayerControls> weakControls() {
    return std::static_pointer_cast<ChromecastVODPlayerControls>(shared_from_this());
  }

  bool playing_ = false;
  bool autoUpdateSliderEnabled_ = false;
  ChromecastControlsMode currentControlsMode_ = ChromecastControlsModeNone;
  std::shared_ptr<TileDataModel> tileDataModel_;
  long totalAdsPrivate_ = 0, currentAdIndexPrivate_ = 0;
  std::shared_ptr<ui::ImageView> backgroundImage_;
  std::shared_ptr<ui::View> backgroundImageOpacity_, volumeContainerView_, progressBarContainer_;
  std::shared_ptr<ui::Button> playPauseButton_, stopButton_, volumeButton_;
  std::shared_ptr<ui::Label> showNameLabel_, showDetailsLabel_, castingLabel_, elapsedTimeLabel_, remainingTimeLabel_,
      adMessageLabel_;
  std::shared_ptr<VolumeSlider> volumeSlider_;
  std::shared_ptr<QRNSlider> progressSlider_;
  std::shared_ptr<ControlsItem> ccControlItem_;
};
