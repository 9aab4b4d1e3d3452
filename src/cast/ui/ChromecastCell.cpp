/*
 * Builds the rows of a cast menu and keeps the now-casting row's button in step with playback. A
 * row is set up once by setupViews, then filled through updateDevice, or through updateMedia and
 * updateState. In the now-casting row the stored media and state together choose the button's
 * picture and what a tap asks for. A tap changes the row's own state first and then tells the
 * delegate. Pictures load asynchronously with the image view as owner, so prepareForReuse can
 * cancel a load before the row shows other media.
 */
#include "cast/ui/ChromecastCell.h"

#include "cast/core/ChromecastDevice.h"
#include "cast/core/ChromecastMedia.h"
#include "cast/ui/ChromecastMenuDataSource.h"
#include "platform/foundation/Bundle.h"
#include "platform/net/ImageLoader.h"
#include "shell/ZelvorColors.h"
#include "shell/ZelvorFonts.h"

#include <algorithm>

namespace {
constexpr const char* kFallbackImage = "castmenu-fallback-image";
}

ChromecastCastingCell::ChromecastCastingCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ChromecastCell(style, reuseIdentifier) {}

std::shared_ptr<ChromecastCastingCell> ChromecastCastingCell::initWithStyleReuseIdentifier(
    ui::TableViewCellStyle style, const std::string& reuseIdentifier) {
  // Goes through make rather than the bare constructor, since the views stay null until setupViews
  // has run and the other methods rely on them.
  return make<ChromecastCastingCell>(style, reuseIdentifier);
}

void ChromecastCastingCell::setupViews() {
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  castImageView_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed(kFallbackImage));
  castImageView_->setContentMode(ui::ViewContentMode::ScaleAspectFit);
  titleLabel_ = std::make_shared<ui::Label>();
  titleLabel_->setFont(ZelvorFonts::chromecastCastingCellTitleLabelFont());
  if (auto brand = ZelvorColors::defaultBrandColor()) titleLabel_->setTextColor(*brand);
  subTitleLabel_ = std::make_shared<ui::Label>();
  subTitleLabel_->setFont(ZelvorFonts::chromecastCastingCellSubtitleLabelFont());
  subTitleLabel_->setTextColor(ui::Color::colorWithWhiteAlpha(0.6, 1));
  labelContainerView_ = std::make_shared<ui::View>();
  playButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
  playButton_->setAccessibilityIdentifier("ChromecastMenuControlButton");
  contentView()->addSubview(castImageView_);
  contentView()->addSubview(labelContainerView_);
  labelContainerView_->addSubview(titleLabel_);
  labelContainerView_->addSubview(subTitleLabel_);
  contentView()->addSubview(playButton_);
  // The button lives inside the cell and only the cell owns it, so it never calls a cell that is gone.
  playButton_->addTargetActionForControlEvents(
      this, [this](ui::Control&) { onControlButtonPressed(); }, ui::ControlEventTouchUpInside);
  setNeedsLayout();
}

void ChromecastCastingCell::layoutSubviews() {
  ChromecastCell::layoutSubviews();
  // The picture 17 points in from the left, the button on the right edge, the titles between them (9 points
  // after the picture, 5 before the button), the title ending 2 points above the middle and the subtitle
  // starting 2 points below the title; everything centred on the row.
  const ui::Rect b = contentView()->bounds();
  const double midY = b.height() / 2;
  castImageView_->setFrame(ui::Rect(17, midY - 41, 82, 82));
  playButton_->setFrame(ui::Rect(b.width() - 50, midY - 25, 50, 50));
  // In a row 320 wide and 100 high the picture spans 9 to 91 vertically, left is 108 and right is
  // 265, which gives the titles 157 points.
  const double left = 17 + 82 + 9, right = b.width() - 50 - 5;
  // In a very narrow row right falls below left (95 against 108 at a width of 150); max then gives
  // a width of 0 instead of a negative one.
  labelContainerView_->setFrame(ui::Rect(left, midY - 25, std::max(0.0, right - left), 50));
  const double w = labelContainerView_->bounds().width();
  const double titleH = titleLabel_->sizeThatFits({w, 0}).height;
  // 25 is the middle of the 50 point container. A title 20 high gets y = 3 and ends at 23; the
  // subtitle starts at 25 whatever the title's height.
  titleLabel_->setFrame(ui::Rect(0, 25 - 2 - titleH, w, titleH));
  const double subH = subTitleLabel_->sizeThatFits({w, 0}).height;
  subTitleLabel_->setFrame(ui::Rect(0, 25 - 2 + 2, w, subH));
}

void ChromecastCastingCell::prepareForReuse() {
  ChromecastCell::prepareForReuse();
  titleLabel_->setText("");
  subTitleLabel_->setText("");
  // Cancelled before the fallback goes in, so that a picture still loading for the former media
  // can't replace it later. The key must be the same pointer that setImageToImageViewFromURL
  // passes as owner.
  net::ImageLoader::sharedLoader()->cancelImageLoadForOwner(castImageView_.get());
  castImageView_->setImage(ui::Image::imageNamed(kFallbackImage));
}

void ChromecastCastingCell::updateMedia(const std::shared_ptr<ChromecastMedia>& media) {
  // Stored before the updateState call below, which reads it. Null media is allowed and empties
  // both titles.
  currentMedia_ = media;
  titleLabel_->setText(media && media->title ? *media->title : "");
  subTitleLabel_->setText(media && media->subTitle ? *media->subTitle : "");
  setImageToImageViewFromURL(castImageView_, media ? media->imageURL : std::nullopt);
  // Again with the same state: the button shows stop or pause by whether the new media is live.
  updateState(currentState_);
}

// States without a picture of their own, such as Idle and Finished, leave the button as it was but
// are still stored, because the next tap is judged by currentState_. With no media, Playing counts
// as not live and shows pause.
void ChromecastCastingCell::updateState(ChromecastPlayerState state) {
  const char* image = nullptr;
  if (state == ChromecastPlayerStateStopped || state == ChromecastPlayerStatePaused)
    image = "ChromecastMenuPlay";
  else if (state == ChromecastPlayerStatePlaying || state == ChromecastPlayerStateResumed)
    image = currentMedia_ && currentMedia_->isLiveStream() ? "ChromecastMenuStop" : "ChromecastMenuPause";
  if (image) playButton_->setImageForState(ui::Image::imageNamed(image), ui::ControlStateNormal);
  currentState_ = state;
}

// Works out the next state, applies it to the row at once and then reports it. Media that isn't
// live goes Playing, Paused, Resumed, Paused; a live stream goes from Playing to Stopped, and the
// next tap reports Finished while the button keeps its play picture.
void ChromecastCastingCell::onControlButtonPressed() {
  ChromecastPlayerState requested = ChromecastPlayerStateIdle;
  switch (currentState_) {
    case ChromecastPlayerStatePlaying:
    case ChromecastPlayerStateResumed:
      requested = currentMedia_ && currentMedia_->isLiveStream() ? ChromecastPlayerStateStopped : ChromecastPlayerStatePaused;
      break;
    case ChromecastPlayerStatePaused:
      requested = ChromecastPlayerStateResumed;
      break;
    case ChromecastPlayerStateStopped:
      // The row shows "Play" here, so the tap asks for the media again (the menu turns this into a new load);
      // answering it with a stop would leave the button doing the opposite of what it shows.
      requested = ChromecastPlayerStateFinished;
      break;
    default:
      break;
  }
  updateState(requested);
  // Holds the row through the call, in case the delegate drops the last other reference to it.
  auto keep = shared_from_this();
  if (auto d = delegate()) d->chromecastCellDidChangePlayerState(*this, requested);
}

void ChromecastCastingCell::setImageToImageViewFromURL(const std::shared_ptr<ui::ImageView>& imageView,
                                                       const std::optional<std::string>& url) {
  if (!imageView || !url || url->empty()) return;
  // The callback holds the view weakly, so a running load doesn't keep a removed row's view alive;
  // if the view is gone the result is dropped.
  std::weak_ptr<ui::ImageView> weak = imageView;
  net::ImageLoader::sharedLoader()->loadImageForOwner(
      imageView.get(), net::UrlRequest::requestWithUrl(*url),
      [weak](const std::shared_ptr<const platform::Bitmap>& bitmap, const auto&) {
        auto view = weak.lock();
        if (!view || !bitmap) return;
        auto image = std::make_shared<ui::Image>(bitmap, 1);
        ui::View::animateWithDurationAnimations(0.5, [&] { view->setImage(image); });
      },
      [](const platform::Error&) {});
}

ChromecastIdleCell::ChromecastIdleCell(ui::TableViewCellStyle, const std::string& reuseIdentifier)
    : ChromecastCell(ui::TableViewCellStyle::Default, reuseIdentifier) {}

void ChromecastIdleCell::setupViews() {
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  auto label = textLabel();
  label->setFont(ZelvorFonts::chromecastIdleCellLabelFont());
  label->setTextColor(ui::Color::colorWithWhiteAlpha(0.6, 1));
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setText(platform::Bundle::mainBundle()->localizedStringForKeyValueTable("Chromecast_Device_list_empty_state_en", ""));
}

// The style is fixed because updateDevice writes the device type into detailTextLabel(), the
// second text of a subtitle row.
ChromecastDeviceCell::ChromecastDeviceCell(ui::TableViewCellStyle, const std::string& reuseIdentifier)
    : ChromecastCell(ui::TableViewCellStyle::Subtitle, reuseIdentifier) {}

void ChromecastDeviceCell::setupViews() {
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  textLabel()->setFont(ZelvorFonts::chromecastDeviceCellTitleFont());
  if (auto brand = ZelvorColors::defaultBrandColor()) textLabel()->setTextColor(*brand);
  detailTextLabel()->setFont(ZelvorFonts::chromecastDeviceCellDetailFont());
  detailTextLabel()->setTextColor(ChromecastColors::chromecastGrayCell());
}

void ChromecastDeviceCell::updateDevice(const std::shared_ptr<ChromecastDevice>& device) {
  // Null empties both texts, so a reused row doesn't keep the former device's name.
  textLabel()->setText(device ? device->deviceName() : "");
  detailTextLabel()->setText(device ? device->deviceType() : "");
}
