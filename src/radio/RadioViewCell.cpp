#include "radio/RadioViewCell.h"

#include "platform/foundation/Log.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/LayoutAnchor.h"

#include <algorithm>
#include <cmath>

using namespace ui;

RadioViewCell::RadioViewCell(TableViewCellStyle style, const std::string& reuseIdentifier)
    : TabBarMoreCell(style, reuseIdentifier) {}

std::shared_ptr<RadioView> RadioViewCell::radioView() {
  if (!radioView_) {
    radioView_ = std::make_shared<RadioView>();
    // The panel only shows: a tap anywhere on the row is the row's.
    radioView_->setUserInteractionEnabled(false);
    contentView()->addSubview(radioView_);
    radioView_->hideInformation();
    setNeedsUpdateConstraints();
  }
  return radioView_;
}

bool RadioViewCell::isRadioPlaying() { return textLabel()->isHidden(); }

void RadioViewCell::togglePlay() {
  auto radio = RadioPlayer::sharedInstance();
  if (isRadioPlaying()) {
    radio->removeAllDelegate();
    radioView()->hideInformation();
  } else {
    // No second tap until the radio says how the start went.
    setUserInteractionEnabled(false);
    radio->addDelegate(radioView());
    radio->addDelegate(std::dynamic_pointer_cast<RadioPlayerDelegate>(shared_from_this()));
    radioView()->showLoading();
  }
  textLabel()->setHidden(!textLabel()->isHidden());
  platform::Log::line("TogglePLay cell");
  setImageBasedOnRadioState();
}

void RadioViewCell::setImageBasedOnRadioState() {
  if (isRadioPlaying()) {
    imageView()->setImage(Image::imageNamed("more-icon-radio-stop"));
    if (radioView()->titleLabel()->text().empty()) radioView()->showLoading();
    else radioView()->showMusic();
  } else {
    imageView()->setImage(Image::imageNamed("more-icon-radio"));
  }
  setNeedsLayout();
}

void RadioViewCell::setDefaultScreen() {
  radioView()->hideInformation();
  textLabel()->setHidden(false);
  setImageBasedOnRadioState();
}

void RadioViewCell::radioPlayerOffline(RadioPlayer&) {
  setDefaultScreen();
  setUserInteractionEnabled(true);
}

void RadioViewCell::radioPlayerError(RadioPlayer&) {
  setDefaultScreen();
  setUserInteractionEnabled(true);
}

void RadioViewCell::radioPlayerDidStop(RadioPlayer&) {
  setDefaultScreen();
  setUserInteractionEnabled(true);
}

void RadioViewCell::radioPlayerDidStartPlayingMusic(RadioPlayer&, const std::shared_ptr<RadioMusic>&) {
  setUserInteractionEnabled(true);
}

void RadioViewCell::layoutSubviews() {
  // A brand whose rows are a centred icon alone has it where the song is written while the radio plays:
  // then the icon takes the row's leading place, as the other brands' rows have it, and the song sits
  // beside it.
  if (isRadioPlaying()) TableViewCell::layoutSubviews();
  else TabBarMoreCell::layoutSubviews();
}

void RadioViewCell::updateConstraints() {
  layoutView();
  TabBarMoreCell::updateConstraints();
}

void RadioViewCell::layoutView() {
  auto panel = radioView();
  auto cell = contentView();
  ConstraintMaker::updateConstraints(panel, [&](ConstraintMaker& m) {
    m.left().equalTo(LayoutAnchor::left(textLabel()));
    m.top().bottom().equalTo(cell);
    m.right().equalTo(cell).offset(-12);
  });
  auto icon = panel->iconImageView();
  ConstraintMaker::updateConstraints(icon, [&](ConstraintMaker& m) {
    m.centerY().equalTo(panel);
    m.width().equalTo(87.0);
    m.height().equalTo(25.0);
    m.right().equalTo(panel);
  });
  auto title = panel->titleLabel();
  // The artist's line is 15 points high, or as high as its font's line where that is taller (a brand with
  // no font of its own): with a gap of 2 then, and the pair kept centred, so that the lines never touch.
  auto artistFont = panel->artistLabel()->font();
  const double artistHeight = std::max(15.0, artistFont ? std::ceil(artistFont->lineHeight()) : 15.0);
  const double gap = artistHeight > 15 ? 2 : 0;
  ConstraintMaker::updateConstraints(panel->artistLabel(), [&](ConstraintMaker& m) {
    m.left().equalTo(panel);
    m.right().equalTo(LayoutAnchor::left(icon));
    m.height().equalTo(artistHeight);
    m.bottom().equalTo(LayoutAnchor::top(title)).offset(-gap);
  });
  ConstraintMaker::updateConstraints(title, [&](ConstraintMaker& m) {
    m.left().equalTo(panel);
    m.centerY().equalTo(icon).offset(5 + (artistHeight - 15 + gap) / 2);
    m.right().equalTo(LayoutAnchor::left(icon));
  });
  ConstraintMaker::updateConstraints(panel->errorLabel(), [&](ConstraintMaker& m) {
    m.top().left().bottom().equalTo(panel);
    m.right().equalTo(LayoutAnchor::left(icon)).offset(-10);
  });
  ConstraintMaker::updateConstraints(panel->loadingImageView(), [&](ConstraintMaker& m) {
    m.centerY().equalTo(panel);
    m.left().equalTo(panel);
    m.height().equalTo(10.0);
    m.width().equalTo(33.0);
  });
}
