#include "playback/EndCardTileCell.h"

#include "config/ServiceCallDM.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/Image.h"
#include "shell/CompositeRoundCorners.h"
#include "shell/DateFormatterUtility.h"
#include "shell/ZelvorColors.h"

#include <algorithm>
#include <cctype>

using namespace ui;

namespace {
std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return text;
}
long integerOf(const platform::Value& dictionary, const char* key) {
  if (!dictionary.is_object()) return 0;
  auto it = dictionary.find(key);
  if (it == dictionary.end() || !it->is_number()) return 0;
  return it->get<long>();
}
}  // namespace

std::shared_ptr<UpNextCircleView> EndCardTileCell::circleView() {
  if (!circleView_) {
    circleView_ = std::make_shared<UpNextCircleView>();
    circleView_->setHidden(true);
    containerView()->addSubview(circleView_);
  }
  return circleView_;
}

void EndCardTileCell::setEndCardDataModelCellType(std::shared_ptr<EndCardDataModel> item, long type) {
  endCardDataModel_ = std::move(item);
  type_ = type;
  setBackgroundColor(ZelvorColors::backgroundEndCard());
  const auto& tile = endCardDataModel_ ? endCardDataModel_->endCardTile() : nullptr;
  const auto& group = endCardDataModel_ ? endCardDataModel_->tileGroup() : nullptr;
  if (type == 1) {
    flagView()->setText(upper(group && group->title ? *group->title : std::string()));
    flagView()->setHidden(false);
  }
  circleView()->setHidden(type != 1);
  videoProgressView()->setHidden(true);
  expandDescriptionButton()->setHidden(true);
  const auto& video = tile ? tile->video : nullptr;
  mainLabel()->setText(tile && tile->title ? *tile->title : std::string());
  secondaryLabel()->setText(video && video->show && video->show->title ? upper(*video->show->title) : std::string());
  // The record gives the duration in seconds; the formatter reads milliseconds.
  videoDurationLabel()->setText(
      video && video->duration ? DateFormatterUtility::formatTimeInterval(*video->duration * 1000) : std::string());
  if (tile && !tile->images.empty() && tile->images.front().assetURL)
    setImageForTile(*tile->images.front().assetURL);
  if (ServiceCallDM::getBrand() == 2)
    CompositeRoundCorners::roundCornersWithRadius(*this, CompositeRoundCorners::CompositeCornerAll, 6);
  updateAccessibilityFields();
  setNeedsLayout();
}

void EndCardTileCell::setImageForTile(const std::string& url) {
  net::UrlRequest request;
  request.url = url;
  std::weak_ptr<EndCardTileCell> weak = std::static_pointer_cast<EndCardTileCell>(shared_from_this());
  // The load belongs to the entry shown now: a picture arriving after the cell moved on to another entry is
  // dropped rather than shown on the wrong tile.
  std::weak_ptr<EndCardDataModel> entry = endCardDataModel_;
  net::ImageLoader::sharedLoader()->loadImageForOwner(
      this, request,
      [weak, entry](const std::shared_ptr<const platform::Bitmap>& bitmap, const std::optional<platform::HttpUrlResponse>&) {
        auto self = weak.lock();
        if (!self || !bitmap) return;
        auto shown = entry.lock();
        if (!shown || shown != self->endCardDataModel_) return;
        self->imageView()->setImage(std::make_shared<Image>(bitmap, 2));
        self->imageView()->setAlpha(1);
        self->overlayView()->setAlpha(1);
      },
      nullptr);
}

void EndCardTileCell::updateCellWithTimeInterval(const platform::Value& interval) {
  if (type_ != 1) return;
  auto circle = circleView();
  circle->setHidden(false);
  if (totalTime_ == 0) totalTime_ = integerOf(interval, "totalTime");
  timeLeft_ = integerOf(interval, "timeLeft");
  circle->updateTimeLabelWithTotal(timeLeft_, totalTime_);
}

void EndCardTileCell::prepareForReuse() {
  VideoTileCell::prepareForReuse();
  // A reused cell starts a new countdown: the length of the previous entry's countdown is not this one's.
  endCardDataModel_.reset();
  totalTime_ = 0;
  timeLeft_ = 0;
  if (circleView_) {
    circleView_->setHidden(true);
    circleView_->setPercentDone(0);
  }
}

void EndCardTileCell::layoutSubviews() {
  VideoTileCell::layoutSubviews();
  if (!circleView_) return;
  // The ring stands in the picture above the text lines (duration, show name, title): centred on the
  // whole tile it covered the show name of a phone's tile.
  Rect c = containerView()->bounds();
  double textTop = c.maxY();
  for (const auto& label : {videoDurationLabel(), secondaryLabel(), mainLabel()})
    if (!label->isHidden() && !label->text().empty()) textTop = std::min(textTop, label->frame().minY());
  double height = std::max(0.0, textTop - c.minY());
  double outer = UpNextCircleView::outerRadius();
  // The ring keeps to the leading side of the picture, in line with the text lines: the artwork's own
  // title and logo sit in its middle, where the ring hid them.
  double leading = mainLabel()->frame().minX();
  if (leading <= c.minX() || leading > c.midX() - outer) leading = c.minX() + 8;
  Point centre{leading + outer, c.minY() + height / 2};
  // A wide up-next badge at the top right reaches over the picture: the ring then keeps to its left. (The
  // badge and the container share the content view's coordinates.)
  auto flag = flagView();
  if (!flag->isHidden()) {
    Rect badge = flag->frame();
    bool meets = badge.maxY() > centre.y - outer && badge.minX() < centre.x + outer && badge.maxX() > centre.x - outer;
    if (meets) centre.x = std::max(c.minX() + outer, badge.minX() - outer);
  }
  circleView_->setFrame({centre.x - outer, c.minY(), 2 * outer, height});
}

void EndCardTileCell::updateLockState() { lockImageView()->setHidden(true); }

void EndCardTileCell::updateAccessibilityFields() {
  VideoTileCell::updateAccessibilityFields();
  setAccessibilityLabel("Endcard");
  const auto& tile = endCardDataModel_ ? endCardDataModel_->endCardTile() : nullptr;
  const auto& video = tile ? tile->video : nullptr;
  setAccessibilityValue(video && video->show && video->show->title ? *video->show->title : std::string());
}
