/*
 * Shows one of four states of the radio panel (loading, song, error or no information) by setting
 * the hidden flags of subviews that are made once. The show methods and hideInformation() build
 * those subviews if needed and set all four state views, so the states can follow one another in
 * any order. The radio player's callbacks drive the changes: a new song is kept in radioMusic_ and
 * its texts are copied to the labels. Separately, the player's start and stop notices add and
 * remove the panel's play and pause targets, with registered_ recording whether they are in place.
 */
#include "radio/RadioView.h"

#include "config/ServiceCallDM.h"
#include "platform/media/RemoteCommandCenter.h"
#include "platform/ui/Application.h"
#include "shell/Animations.h"
#include "shell/Utilities.h"
#include "shell/ZelvorColors.h"
#include "shell/ZelvorFonts.h"

using namespace ui;

RadioView::RadioView() = default;

RadioView::~RadioView() {
  // The targets were added under this pointer, so they are removed before it stops being valid.
  if (registered_) {
    auto center = media::RemoteCommandCenter::sharedCommandCenter();
    center->playCommand().removeTarget(this);
    center->pauseCommand().removeTarget(this);
  }
}

void RadioView::build() {
  // Made on first use, once the panel is owned: a view made in the constructor could not be added to it.
  if (built_) return;
  built_ = true;
  auto label = [](long lines, const std::shared_ptr<Font>& font, const std::optional<Color>& color) {
    auto l = std::make_shared<Label>();
    l->setText("");
    l->setTextAlignment(TextAlignment::Left);
    l->setNumberOfLines(lines);
    if (font) l->setFont(font);
    if (color) l->setTextColor(*color);
    // Each label starts hidden, so a newly built panel shows its icon alone until a state is
    // chosen.
    l->setHidden(true);
    return l;
  };
  iconImageView_ = std::make_shared<ImageView>();
  iconImageView_->setImage(Image::imageNamed("LogoRadio"));
  iconImageView_->setContentMode(ViewContentMode::Center);
  artistLabel_ = label(1, ZelvorFonts::radioTitleLabelFont(), ZelvorColors::radioTitleFontColor());
  titleLabel_ = label(2, ZelvorFonts::radioDescriptionMusicLabelFont(), ZelvorColors::radioDescriptionFontColor());
  titleLabel_->setLineBreakMode(LineBreakMode::TruncateTail);
  errorLabel_ = label(2, ZelvorFonts::radioErrorLabelFont(), ZelvorColors::radioErrorFontColor());
  errorLabel_->setText(kErrorText);
  loadingImageView_ = std::make_shared<ImageView>();
  loadingImageView_->setContentMode(ViewContentMode::ScaleAspectFit);
  // Frame names count from 1 (radioLoading_1, radioLoading_2), and at 3 frames a second each one
  // stays for a third of a second.
  Animations::setupAnimationWithImagesFpsRepeatCount(
      *loadingImageView_, Utilities::imagesWithPatternStartIndexCacheImage("radioLoading_%i", 1, true), 3, 0);
  loadingImageView_->setHidden(true);
  // The list's type is spelled out because labels and image views have different pointer types,
  // from which a bare braced list could not deduce one.
  for (const std::shared_ptr<View>& v : std::initializer_list<std::shared_ptr<View>>{
           iconImageView_, artistLabel_, titleLabel_, errorLabel_, loadingImageView_})
    addSubview(v);
}

std::shared_ptr<Label> RadioView::artistLabel() { build(); return artistLabel_; }
std::shared_ptr<Label> RadioView::titleLabel() { build(); return titleLabel_; }
std::shared_ptr<Label> RadioView::errorLabel() { build(); return errorLabel_; }
std::shared_ptr<ImageView> RadioView::iconImageView() { build(); return iconImageView_; }
std::shared_ptr<ImageView> RadioView::loadingImageView() { build(); return loadingImageView_; }

void RadioView::askSuperviewForLayout() {
  // Whoever holds the panel places its subviews, so the request goes to the superview; without
  // one, nothing happens.
  if (auto s = superview()) s->setNeedsUpdateConstraints();
}

void RadioView::showLoading() {
  build();
  // Each of the other three states stops the animation again, so it does not keep running while
  // hidden.
  loadingImageView_->startAnimating();
  loadingImageView_->setHidden(false);
  titleLabel_->setHidden(true);
  artistLabel_->setHidden(true);
  errorLabel_->setHidden(true);
  askSuperviewForLayout();
}

void RadioView::showMusic() {
  build();
  // A missing song, artist or title becomes empty text. RadioViewCell reads an empty title as no
  // song yet and shows loading instead.
  artistLabel_->setText(radioMusic_ ? radioMusic_->artist().value_or("") : "");
  titleLabel_->setText(radioMusic_ ? radioMusic_->title().value_or("") : "");
  artistLabel_->setHidden(false);
  titleLabel_->setHidden(false);
  errorLabel_->setHidden(true);
  loadingImageView_->setHidden(true);
  loadingImageView_->stopAnimating();
  if (auto d = delegate()) d->radioViewDidUpdated(*this);
}

void RadioView::showError() {
  build();
  errorLabel_->setHidden(false);
  titleLabel_->setHidden(true);
  artistLabel_->setHidden(true);
  loadingImageView_->setHidden(true);
  loadingImageView_->stopAnimating();
  askSuperviewForLayout();
  if (auto d = delegate()) d->radioViewDidUpdated(*this);
}

void RadioView::hideInformation() {
  build();
  // Only visibility changes: radioMusic_ and the label texts stay, so showMusic() can bring the
  // same song back.
  loadingImageView_->setHidden(true);
  loadingImageView_->stopAnimating();
  artistLabel_->setHidden(true);
  titleLabel_->setHidden(true);
  errorLabel_->setHidden(true);
}

void RadioView::radioPlayerDidStartPlayingMusic(RadioPlayer&, const std::shared_ptr<RadioMusic>& music) {
  // Only a new title changes what is shown; the same title with another artist is the same song.
  if (radioMusic_ && music && radioMusic_->title() == music->title()) return;
  // A null song gets this far too, and showMusic() then empties both labels.
  radioMusic_ = music;
  showMusic();
}

void RadioView::registerForNowPlaying() {
  Application::sharedApplication()->beginReceivingRemoteControlEvents();
  // A repeated start stops here, so each command keeps a single target for this panel.
  if (registered_) return;
  registered_ = true;
  auto center = media::RemoteCommandCenter::sharedCommandCenter();
  // Play resumes only a radio that was paused to be resumed, pause pauses only a playing one; the toggle,
  // skip and seek commands are not the radio's.
  center->playCommand().addTargetWithHandler(this, [](const media::RemoteCommandEvent&) {
    // The handler reaches the player through its shared instance and captures nothing of the
    // panel. Success is reported whether or not playback resumed.
    RadioPlayer::sharedInstance()->playRadioIfNeeded();
    return media::RemoteCommandHandlerStatus::Success;
  });
  center->pauseCommand().addTargetWithHandler(this, [](const media::RemoteCommandEvent&) {
    RadioPlayer::sharedInstance()->pauseRadioIfNeeded();
    return media::RemoteCommandHandlerStatus::Success;
  });
}

void RadioView::unregisterFromNowPlaying() {
  Application::sharedApplication()->endReceivingRemoteControlEvents();
  if (!registered_) return;
  registered_ = false;
  auto center = media::RemoteCommandCenter::sharedCommandCenter();
  center->playCommand().removeTarget(this);
  center->pauseCommand().removeTarget(this);
}
