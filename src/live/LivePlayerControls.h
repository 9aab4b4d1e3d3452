#pragma once
// The control bar of the live player: a "LIVE" label at the top left; the full-screen, caption, cast and
// external-display buttons at the top right; a resume button in the middle while the stream is paused. A
// double tap outside full screen enters it.

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "playback/QRNVideoPlayerControls.h"

#include <memory>

class LivePlayerControls;

class LivePlayerControlsDelegate : public virtual QRNVideoPlayerControlsDelegate {
 public:
  virtual void playerControlsDidTapFullScreenButton(LivePlayerControls& controls,
                                                    const std::shared_ptr<ui::Button>& button) = 0;
  virtual void playerControlsDidTapResumeButton(LivePlayerControls& controls,
                                                const std::shared_ptr<ui::Button>& button) = 0;
  virtual void playerControlsDidHideLoadingIndicator(LivePlayerControls& controls) = 0;
};

class LivePlayerControls : public QRNVideoPlayerControls {
 public:
  static constexpr double kTopBarHeight = 52;
  static constexpr double kTabletFullScreenTopBarHeight = 104;

  std::string className() const override { return "LivePlayerControls"; }
  std::shared_ptr<LivePlayerControlsDelegate> liveDelegate() const {
    return std::dynamic_pointer_cast<LivePlayerControlsDelegate>(delegate());
  }

  std::shared_ptr<ui::Label> liveLabel();
  std::shared_ptr<ui::Button> fullScreenButton();
  std::shared_ptr<ui::Button> resumeButton();
  Items& controlsItemsTopLeft();
  // The top bar's current height (52, or 104 on tablets in full screen).
  double topBarHeight() const { return topBarHeight_; }

  void setupView() override;
  void updateConstraints() override;
  Items createControlsItemsTopRight() override;
  long getChromecastButtonIndex() const override { return 2; }
  void doubleTapGestureRecognized() override;
  void hideLoadingIndicator() override;

  void fullScreeButtonTapped(const std::shared_ptr<ui::Button>& button);
  void resumeButtonTapped(const std::shared_ptr<ui::Button>& button);

 private:
  std::shared_ptr<LivePlayerControls> self() {
    return std::static_pointer_cast<LivePlayerControls>(shared_from_this());
  }
  std::shared_ptr<ui::Label> liveLabel_;
  std::shared_ptr<ui::Button> fullScreenButton_, resumeButton_;
  std::optional<Items> topLeft_;
  double topBarHeight_ = kTopBarHeight;
};
