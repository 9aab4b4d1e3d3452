#include "cast/ui/ChromecastCell.h"

#include "cast/core/ChromecastDevice.h"
#include "cast/core/ChromecastMedia.h"
#include "cast/ui/ChromecastMenuDataSource.h"
#include "platform/foundation/Bundle.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/ConstraintMaker.h"
#include "shell/ZelvorColors.h"
#include "shell/ZelvorFonts.h"

namespace {
constexpr const char* kFallbackImage = "castmenu-fallback-image";
}

ChromecastCastingCell::ChromecastCastingCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ChromecastCell(style, reuseIdentifier) {
  setupViews();
}

std::shared_ptr<ChromecastCastingCell> ChromecastCastingCell::initWithStyleReuseIdentifier(
    ui::TableViewCellStyle style, const std::string& reuseIdentifier) {
  return std::make_shared<ChromecastCastingCell>(style, reuseIdentifier);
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
  setNeedsUpdateConstraints();
}

void ChromecastCastingCell::updateConstraints() {
  if (!constraintsMade_) {
    constraintsMade_ = true;
    auto cell = contentView();
    auto image = castImageView_;
    auto button = playButton_;
    auto container = labelContainerView_;
    auto title = titleLabel_;
    ui::ConstraintMaker::makeConstraints(image, [&](ui::ConstraintMaker& m) {
      m.left().equalTo(cell).offset(17);
      m.centerY().equalTo(cell);
      m.size().equalTo(ui::Size{82, 82});
    });
    ui::ConstraintMaker::makeConstraints(button, [&](ui::ConstraintMaker& m) {
      m.right().equalTo(cell);
      m.centerY().equalTo(cell);
      m.size().equalTo(ui::Size{50, 50});
    });
    ui::ConstraintMaker::makeConstraints(container, [&](ui::ConstraintMaker& m) {
      m.left().equalTo(ui::LayoutAnchor::right(image)).offset(9);
      m.right().equalTo(ui::LayoutAnchor::left(button)).offset(-5);
      m.height().equalTo(50);
      m.centerY().equalTo(cell);
    });
    ui::ConstraintMaker::makeConstraints(title, [&](ui::ConstraintMaker& m) {
      m.left().right().equalTo(container);
      m.bottom().equalTo(ui::LayoutAnchor::centerY(container)).offset(-2);
    });
    ui::ConstraintMaker::makeConstraints(subTitleLabel_, [&](ui::ConstraintMaker& m) {
      m.left().right().equalTo(title);
      m.top().equalTo(ui::LayoutAnchor::bottom(title)).offset(2);
    });
  }
  if (!actionAdded_) {
    // Added here rather than in the constructor: the action needs the cell's shared owner.
    actionAdded_ = true;
    std::weak_ptr<ChromecastCastingCell> weak = std::static_pointer_cast<ChromecastCastingCell>(shared_from_this());
    playButton_->addTargetActionForControlEvents(
        this,
        [weak](ui::Control&) {
          if (auto self = weak.lock()) self->onControlButtonPressed();
        },
        ui::ControlEventTouchUpInside);
  }
  ChromecastCell::updateConstraints();
}

void ChromecastCastingCell::prepareForReuse() {
  ChromecastCell::prepareForReuse();
  titleLabel_->setText("");
  subTitleLabel_->setText("");
  net::ImageLoader::sharedLoader()->cancelImageLoadForOwner(castImageView_.get());
  castImageView_->setImage(ui::Image::imageNamed(kFallbackImage));
}

void ChromecastCastingCell::updateMedia(const std::shared_ptr<ChromecastMedia>& media) {
  currentMedia_ = media;
  titleLabel_->setText(media && media->title ? *media->title : "");
  subTitleLabel_->setText(media && media->subTitle ? *media->subTitle : "");
  setImageToImageViewFromURL(castImageView_, media ? media->imageURL : std::nullopt);
  // Again with the same state: the button shows stop or pause by whether the new media is live.
  updateState(currentState_);
}

void ChromecastCastingCell::updateState(ChromecastPlayerState state) {
  const char* image = nullptr;
  if (state == ChromecastPlayerStateStopped || state == ChromecastPlayerStatePaused)
    image = "ChromecastMenuPlay";
  else if (state == ChromecastPlayerStatePlaying || state == ChromecastPlayerStateResumed)
    image = currentMedia_ && currentMedia_->isLiveStream() ? "ChromecastMenuStop" : "ChromecastMenuPause";
  if (image) playButton_->setImageForState(ui::Image::imageNamed(image), ui::ControlStateNormal);
  currentState_ = state;
}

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
  auto keep = shared_from_this();
  if (auto d = delegate()) d->chromecastCellDidChangePlayerState(*this, requested);
}

void ChromecastCastingCell::setImageToImageViewFromURL(const std::shared_ptr<ui::ImageView>& imageView,
                                                       const std::optional<std::string>& url) {
  if (!imageView || !url || url->empty()) return;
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
    : ChromecastCell(ui::TableViewCellStyle::Default, reuseIdentifier) {
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  auto label = textLabel();
  label->setFont(ZelvorFonts::chromecastIdleCellLabelFont());
  label->setTextColor(ui::Color::colorWithWhiteAlpha(0.6, 1));
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setText(platform::Bundle::mainBundle()->localizedStringForKeyValueTable("Chromecast_Device_list_empty_state_en", ""));
}

ChromecastDeviceCell::ChromecastDeviceCell(ui::TableViewCellStyle, const std::string& reuseIdentifier)
    : ChromecastCell(ui::TableViewCellStyle::Subtitle, reuseIdentifier) {
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  textLabel()->setFont(ZelvorFonts::chromecastDeviceCellTitleFont());
  if (auto brand = ZelvorColors::defaultBrandColor()) textLabel()->setTextColor(*brand);
  detailTextLabel()->setFont(ZelvorFonts::chromecastDeviceCellDetailFont());
  detailTextLabel()->setTextColor(ChromecastColors::chromecastGrayCell());
}

void ChromecastDeviceCell::updateDevice(const std::shared_ptr<ChromecastDevice>& device) {
  textLabel()->setText(device ? device->deviceName() : "");
  detailTextLabel()->setText(device ? device->deviceType() : "");
}
