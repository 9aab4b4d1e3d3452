#pragma once
// The radio's panel: its logo, then a loading animation, the song's artist and title, or the text that the
// radio is unavailable. It listens to the radio player, and while the radio plays it takes the system's
// play and pause commands (the desktop's media keys and panel).

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "radio/RadioPlayer.h"

#include <memory>

class RadioView;

class RadioViewDelegate {
 public:
  virtual ~RadioViewDelegate() = default;
  virtual void radioViewDidUpdated(RadioView& radioView) = 0;
};

class RadioView : public ui::View, public RadioPlayerDelegate {
 public:
  static constexpr const char* kErrorText = "Radio Zelvor is Currently Unavailable";

  RadioView();
  ~RadioView() override;
  std::string className() const override { return "RadioView"; }

  std::shared_ptr<ui::Label> artistLabel();
  std::shared_ptr<ui::Label> titleLabel();
  std::shared_ptr<ui::Label> errorLabel();
  std::shared_ptr<ui::ImageView> iconImageView();
  std::shared_ptr<ui::ImageView> loadingImageView();
  std::shared_ptr<RadioMusic> radioMusic() const { return radioMusic_; }
  std::shared_ptr<RadioViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<RadioViewDelegate> d) { delegate_ = std::move(d); }

  void showLoading();
  void showMusic();
  void showError();
  void hideInformation();

  // RadioPlayerDelegate (offline and pause notices are not the panel's).
  void radioPlayerDidStartLoading(RadioPlayer& player) override { showLoading(); }
  void radioPlayerDidStartPlayingMusic(RadioPlayer& player, const std::shared_ptr<RadioMusic>& music) override;
  void radioPlayerError(RadioPlayer& player) override { showError(); }
  void radioPlayerDidStart(RadioPlayer& player) override { registerForNowPlaying(); }
  void radioPlayerDidStop(RadioPlayer& player) override { unregisterFromNowPlaying(); }

  void registerForNowPlaying();
  void unregisterFromNowPlaying();
  bool isRegisteredForNowPlaying() const { return registered_; }

 private:
  void build();
  void askSuperviewForLayout();
  bool built_ = false;
  bool registered_ = false;
  std::shared_ptr<ui::Label> artistLabel_, titleLabel_, errorLabel_;
  std::shared_ptr<ui::ImageView> iconImageView_, loadingImageView_;
  std::shared_ptr<RadioMusic> radioMusic_;
  std::weak_ptr<RadioViewDelegate> delegate_;
};
