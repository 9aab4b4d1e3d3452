/*
 * Shows one programme of the schedule: the air time in a strip at the top and, in a square-height
 * area below it, the artwork or else the title. Subviews are created on first use and attach
 * themselves to their parents; buildIfNeeded fixes the order in which that happens.
 * updateCellWithDataDateFormatter fills in the texts and starts the artwork load, whose callbacks
 * show or hide the image view. Loads are registered under the cell's address, so filling, reusing
 * and destroying the cell each cancel the one under way.
 */
#include "live/LiveScheduleViewCell.h"

#include "platform/foundation/Url.h"
#include "platform/net/ImageLoader.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Image.h"
#include "playback/VideoManager.h"
#include "shell/DateFormatterUtility.h"
#include "shell/DeviceUtility.h"
#include "shell/ZelvorColors.h"
#include "shell/ZelvorFonts.h"

using namespace ui;

// A load still under way must not call into a cell that is gone (its address may be reused).
LiveScheduleViewCell::~LiveScheduleViewCell() { net::ImageLoader::sharedLoader()->cancelImageLoadForOwner(this); }

std::shared_ptr<Label> LiveScheduleViewCell::airTimeLabel() {
  if (!airTimeLabel_) {
    airTimeLabel_ = std::make_shared<Label>();
    airTimeLabel_->setFont(ZelvorFonts::liveAirDateFont());
    airTimeLabel_->setTextColor(ZelvorColors::defaultBrandColor().value_or(Color::blackColor()));
    // Asking for the parent through its accessor creates it when needed, so the label can be
    // requested before the rest is built.
    timeHolderView()->addSubview(airTimeLabel_);
  }
  return airTimeLabel_;
}

std::shared_ptr<ImageView> LiveScheduleViewCell::showImageView() {
  if (!showImageView_) {
    showImageView_ = std::make_shared<ImageView>();
    showImageView_->setBackgroundColor(Color::clearColor());
    // In front of the title: the title shows only where no artwork covers it.
    backgroundColorView()->addSubview(showImageView_);
  }
  return showImageView_;
}

std::shared_ptr<View> LiveScheduleViewCell::timeHolderView() {
  if (!timeHolderView_) {
    timeHolderView_ = std::make_shared<View>();
    timeHolderView_->setBackgroundColor(Color::whiteColor());
    addSubview(timeHolderView_);
  }
  return timeHolderView_;
}

std::shared_ptr<Label> LiveScheduleViewCell::showTitleLabel() {
  if (!showTitleLabel_) {
    showTitleLabel_ = std::make_shared<Label>();
    showTitleLabel_->setTextColor(Color::whiteColor());
    showTitleLabel_->setFont(ZelvorFonts::liveScheduleTileFont());
    showTitleLabel_->setNumberOfLines(2);
    showTitleLabel_->setTextAlignment(TextAlignment::Center);
    backgroundColorView()->addSubview(showTitleLabel_);
  }
  return showTitleLabel_;
}

std::shared_ptr<View> LiveScheduleViewCell::backgroundColorView() {
  if (!backgroundColorView_) {
    backgroundColorView_ = std::make_shared<View>();
    backgroundColorView_->setBackgroundColor(ZelvorColors::liveScreenAltBackgroundColor());
    addSubview(backgroundColorView_);
  }
  return backgroundColorView_;
}

// The title must be created before the image view, because both go into the same parent and the
// later one lies in front. Layout and filling both call this, whichever comes first.
void LiveScheduleViewCell::buildIfNeeded() {
  if (built_) return;
  built_ = true;
  backgroundColorView();
  timeHolderView();
  showTitleLabel();
  showImageView();
  airTimeLabel();
}

void LiveScheduleViewCell::layoutSubviews() {
  CollectionViewCell::layoutSubviews();
  buildIfNeeded();
  Rect b = bounds();
  double square = DeviceUtility::isTablet() ? 135 : 152;
  // The artwork area keeps its height and sits at the bottom; the time strip takes what remains.
  // On a phone, a cell 200 high gives an area starting at 200 - 152 = 48, so the strip is 48 high
  // and a label 20 high sits at y = 14.
  Rect lower{{0, b.size.height - square}, {b.size.width, square}};
  backgroundColorView_->setFrame(lower);
  showImageView_->setFrame({{0, 0}, lower.size});
  timeHolderView_->setFrame({{0, 0}, {b.size.width, lower.origin.y}});
  Size time = airTimeLabel_->intrinsicContentSize();
  // The 12 point margins take 24 from the width; the lower bound of zero keeps a cell narrower
  // than that from getting a negative width.
  airTimeLabel_->setFrame({{12, (lower.origin.y - time.height) / 2}, {std::max(0.0, b.size.width - 24), time.height}});
  double titleWidth = std::max(0.0, b.size.width - 24);
  Size title = showTitleLabel_->sizeThatFits({titleWidth, square});
  showTitleLabel_->setFrame({{12, (square - title.height) / 2}, {titleWidth, title.height}});
}

std::shared_ptr<ImageDataModel> LiveScheduleViewCell::imageForQuality(
    const std::vector<std::shared_ptr<ImageDataModel>>& images, long quality) {
  // Must come first, since the fallback below takes the front element.
  if (images.empty()) return nullptr;
  static const char* const kWords[] = {"low", "medium", "high"};
  // The range check protects the index into kWords. A quality of 2 looks for "high"; if no image
  // carries that word, or the quality is out of range, the first image is returned, which may
  // itself be null.
  if (quality >= 0 && quality <= 2)
    for (const auto& image : images)
      if (image && image->imageQuality() == kWords[quality]) return image;
  return images.front();
}

void LiveScheduleViewCell::updateCellWithDataDateFormatter(const std::shared_ptr<ScheduleTileData>& data,
                                                           const platform::DateFormatter& formatter) {
  buildIfNeeded();
  if (!data) return;
  airTimeLabel_->setText(data->airTimeDate() ? formatter.stringFromDate(*data->airTimeDate()) : std::string());
  setIsAccessibilityElement(true);
  if (data->airTimeDate())
    setAccessibilityHint("On at " + DateFormatterUtility::dateFormatEM().stringFromDate(*data->airTimeDate()));
  if (!data->showTitle().empty() && !data->episodeTitle().empty())
    setAccessibilityLabel(data->showTitle() + ": " + data->episodeTitle());

  auto manager = VideoManager::instance();
  long quality = net::Reachability::sharedManager()->isReachableViaWiFi() ? manager->getImageQualityWifi()
                                                                           : manager->getImageQualityCell();
  auto image = imageForQuality(data->images(), quality);
  std::string url = image ? image->imageURL() : std::string();
  // An address that does not parse counts as no artwork, so the title shows and no request is
  // made.
  if (!url.empty() && !platform::Url::fromString(url)) url.clear();
  artworkURL_ = url;
  auto loader = net::ImageLoader::sharedLoader();
  // Done even when the new programme has no artwork; otherwise the previous programme's image
  // could still arrive and cover this title.
  loader->cancelImageLoadForOwner(this);
  showImageView_->setHidden(url.empty());
  if (!url.empty()) {
    net::UrlRequest request;
    request.url = url;
    // The loader may hold the callbacks longer than the cell lives, so they lock a weak pointer
    // and do nothing once the cell is gone.
    std::weak_ptr<LiveScheduleViewCell> weak = std::static_pointer_cast<LiveScheduleViewCell>(shared_from_this());
    loader->loadImageForOwner(
        this, request,
        [weak](const std::shared_ptr<const platform::Bitmap>& bitmap, const std::optional<platform::HttpUrlResponse>&) {
          auto self = weak.lock();
          if (!self) return;
          // A load can complete without a bitmap; it is handled like an error, and hiding the
          // image view uncovers the title.
          if (!bitmap) {
            self->showImageView_->setHidden(true);
            return;
          }
          self->showImageView_->setImage(std::make_shared<Image>(bitmap, 2));
          self->showImageView_->setContentMode(ViewContentMode::ScaleAspectFit);
          self->showImageView_->setHidden(false);
        },
        [weak](const platform::Error&) {
          if (auto self = weak.lock()) self->showImageView_->setHidden(true);
        });
  }
  showTitleLabel_->setText(data->showTitle());
  // The title's frame depends on its text height, so new text needs a new layout.
  setNeedsLayout();
}

void LiveScheduleViewCell::prepareForReuse() {
  CollectionViewCell::prepareForReuse();
  net::ImageLoader::sharedLoader()->cancelImageLoadForOwner(this);
  // The subviews may not exist yet if the cell was never laid out or filled. Dropping the old
  // image keeps it from showing while the next one loads.
  if (showImageView_) showImageView_->setImage(nullptr);
  if (showTitleLabel_) showTitleLabel_->setText(std::string());
}
