#pragma once
// The control bar of on-demand videos: the clip bar plus a top bar with the close, caption, cast and AirPlay
// buttons, the TV-rating badge shown for 15 seconds when the content starts, ad-cue ticks on the slider that
// are hidden once played, a slider that stops following playback while the viewer drags it, and an AirPlay
// mode.

#include "platform/ui/ImageView.h"
#include "playback/IntroPlayerControls.h"

#include <memory>
#include <optional>
#include <string>

class VODPlayerControls : public IntroPlayerControls {
 public:
  static constexpr double kRatingDuration = 15;

  std::string className() const override { return "VODPlayerControls"; }

  bool autoUpdateSliderEnabled() const { return autoUpdateSliderEnabled_; }
  void setAutoUpdateSliderEnabled(bool v) { autoUpdateSliderEnabled_ = v; }
  bool ccOptionAvailable() const { return ccOptionAvailable_; }
  std::shared_ptr<ui::ImageView> ratingIcon();

  void setupView() override;
  void updateConstraints() override;
  Items createControlsItemsTopRight() override;
  void setAirplayMode(bool v) override;
  long getChromecastButtonIndex() const override;
  void setupProgressBar() override;
  void updateProgressSliderFromTimer() override;
  void progressSliderTouchBegan() override;
  void progressSliderTouchEnded() override;
  void layoutSubviews() override;

  void updateAirplayControls();
  // The badge's image for a rating text; null for a text outside the table.
  static std::optional<std::string> ratingImageNameForRating(const std::string& rating);
  void changeRatingIconImageForRating(const std::string& rating);
  void showRatingIconWithRating(const std::string& rating);
  void hideRatingOverlay();
  void hideAdCueWithTime(long seconds);
  void setCCAvailability(bool available);

 private:
  bool autoUpdateSliderEnabled_ = true;
  bool ccOptionAvailable_ = false;
  std::shared_ptr<ui::ImageView> ratingIcon_;
  std::shared_ptr<platform::Timer> ratingTimer_;
  std::shared_ptr<ControlsItem> closeItem_, airPlayItem_;
};
