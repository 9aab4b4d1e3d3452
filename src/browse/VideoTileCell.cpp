/*
 * Shows one video in a tile: titles, duration, flag, share seen and a description that folds out.
 * Setting the tile copies the record's texts into the subviews and asks for layout;
 * prepareForReuse() clears them and folds the description in. A tap reports the new state through
 * the callback, then descriptionExpanded_ decides how far the title is lifted. layoutSubviews()
 * places the duration and description around the title's frame, so the base class's layout has to
 * come first.
 */
#include "browse/VideoTileCell.h"

#include "config/AppSettings.h"
#include "config/ServiceCallDM.h"
#include "shell/DateFormatterUtility.h"
#include "shell/StringUtility.h"
#include "shell/ZelvorColors.h"
#include "shell/ZelvorFonts.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <sstream>
#include <vector>

using namespace ui;

namespace {

constexpr double kFoldDuration = 0.3;

std::string upper(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The duration text of a record: whole milliseconds as decimal digits; anything else reads as 0.
double milliseconds(const std::string& text) {
  if (text.empty()) return 0;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  // The number must use up the whole text: "720000" is accepted, while "12 min" stops at the space
  // and gives 0. The finite check turns away "inf" and "nan", which strtod() reads as numbers.
  return (end && *end == '\0' && std::isfinite(v)) ? v : 0;
}

}  // namespace

void VideoTileCell::addSubviews() {
  TileCell::addSubviews();
  auto container = containerView();
  videoDurationLabel_ = std::make_shared<Label>();
  videoDurationLabel_->setTextColor(Color::whiteColor());
  videoDurationLabel_->setFont(ZelvorFonts::tileSecondaryLabelFont());
  container->addSubview(videoDurationLabel_);

  videoProgressView_ = std::make_shared<VideoProgressView>();
  if (auto c = ZelvorColors::videoProgressIndicatorColor()) videoProgressView_->setProgressTintColor(*c);
  videoProgressView_->setTrackTintColor(Color::colorWithWhiteAlpha(1, 0.25));
  videoProgressView_->setProgress(0);
  container->addSubview(videoProgressView_);

  expandDescriptionButton_ = std::make_shared<Button>();
  expandDescriptionButton_->setImageForState(Image::imageNamed("chevron"), ControlStateNormal);
  // The cell owns the button and the button owns this action, so a strong pointer here would keep
  // the cell alive forever. shared_from_this() needs the cell to be held by a shared_ptr already.
  std::weak_ptr<VideoTileCell> weak = std::static_pointer_cast<VideoTileCell>(shared_from_this());
  expandDescriptionButton_->addTargetActionForControlEvents(
      this,
      [weak](Control&) {
        if (auto self = weak.lock()) self->expandDescriptionButtonTapped();
      },
      ControlEventTouchUpInside);
  container->addSubview(expandDescriptionButton_);

  videoDescriptionLabel_ = std::make_shared<AutoHeightLabel>();
  videoDescriptionLabel_->setTextColor(Color::whiteColor());
  videoDescriptionLabel_->setFont(ZelvorFonts::regularFontWithSize(12));
  videoDescriptionLabel_->setNumberOfLines(2);
  videoDescriptionLabel_->setHidden(true);
  container->addSubview(videoDescriptionLabel_);
}

// Each getter creates the subviews first if necessary, so callers may use it before the cell has
// been filled. Code that uses the members directly has to make sure of that itself.
#define VIDEO_CELL_VIEW(Type, name)            \
  std::shared_ptr<Type> VideoTileCell::name() { \
    ensureSubviews();                           \
    return name##_;                             \
  }
VIDEO_CELL_VIEW(Label, videoDurationLabel)
VIDEO_CELL_VIEW(VideoProgressView, videoProgressView)
VIDEO_CELL_VIEW(Button, expandDescriptionButton)
VIDEO_CELL_VIEW(AutoHeightLabel, videoDescriptionLabel)
#undef VIDEO_CELL_VIEW

void VideoTileCell::setTileDataModelCellType(std::shared_ptr<TileDataModel> tile, long cellType) {
  // The tile is moved away here, so everything below reads it back through tileDataModel().
  TileCell::setTileDataModelCellType(std::move(tile), cellType);
  // The home trays and brand 2 offer no fold-out description. Hiding the button also gives its
  // space back to the title, see mainLabelTrailingOffset().
  if (cellType == CellScreenTypeHomeTrays || ServiceCallDM::getBrand() == 2) {
    expandDescriptionButton_->setHidden(true);
    videoDescriptionLabel_->setHidden(true);
  }
  secondaryLabel()->setHidden(cellType == CellScreenTypeShowPage);
  // Without a tile or video this is null, and the texts below become empty. The conditional yields
  // a temporary pointer, which the const reference keeps alive to the end of the method.
  const auto& video = tileDataModel() ? tileDataModel()->videoData() : nullptr;
  mainLabel()->setText(video ? video->videoTitle() : "");
  secondaryLabel()->setText(video ? upper(video->videoShowTitle()) : "");
  videoDurationLabel_->setText(DateFormatterUtility::formatTimeInterval(milliseconds(video ? video->durationValue() : "")));
  videoDescriptionLabel_->setText(video ? video->videoDescription() : "");
  updateVideoProgress();
  setNeedsLayout();
}

void VideoTileCell::updateData() {
  TileCell::updateData();
  updateVideoProgress();
}

void VideoTileCell::prepareForReuse() {
  TileCell::prepareForReuse();
  videoDurationLabel_->setText("");
  videoProgressView_->setProgress(0);
  videoDescriptionLabel_->setText("");
  videoDescriptionLabel_->setHidden(true);
  // Goes past the callback on purpose of state: folding in a recycled cell is not a tap, so the
  // video stays recorded as open and can be shown open again elsewhere.
  setDescriptionExpandedAnimated(false, false);
}

// The button is 30 wide and ends 5 before the edge, so 40 leaves a gap of 5 to the title. The null
// check covers calls made while the base class is still adding its own subviews, before the button
// exists.
double VideoTileCell::mainLabelTrailingOffset() {
  return expandDescriptionButton_ && !expandDescriptionButton_->isHidden() ? -40 : TileCell::mainLabelTrailingOffset();
}

std::shared_ptr<Image> VideoTileCell::tileCellTypeIcon() {
  const auto& video = tileDataModel() ? tileDataModel()->videoData() : nullptr;
  return Image::imageNamed(video && video->videoType() == VideoTypeShortForm ? "cellTypeShortVideo" : "cellTypeVideo");
}

void VideoTileCell::updateFlagLabelState() {
  if (cellType() == CellScreenTypeHomeTrays) {
    flagView()->setHidden(true);
    return;
  }
  const auto& video = tileDataModel() ? tileDataModel()->videoData() : nullptr;
  // A new video keeps that flag; expiry is looked at only when the video is not new.
  if (checkIfVideoIsNewWithClipDate(video ? video->airTime() : std::nullopt, std::nullopt)) return;
  checkIfVideoWillExpireSoon();
}

bool VideoTileCell::checkIfVideoWillExpireSoon() {
  auto flag = flagView();
  const auto& video = tileDataModel() ? tileDataModel()->videoData() : nullptr;
  if (!video || !video->expireDate()) {
    flag->setHidden(true);
    return false;
  }
  // Days still to come count as negative: -7 shows no flag, -6 gives "EXPIRES IN 6 DAYS" and 0
  // gives "EXPIRES TODAY".
  long days = DateFormatterUtility::daysSinceDate(*video->expireDate());
  if (days < -6) {
    flag->setHidden(true);
    return false;
  }
  flag->setText(days < 0 ? "EXPIRES IN " + std::to_string(-days) + " DAYS" : "EXPIRES TODAY");
  flag->setHidden(false);
  return true;
}

void VideoTileCell::updateVideoProgress() {
  auto bar = videoProgressView();
  const auto& video = tileDataModel() ? tileDataModel()->videoData() : nullptr;
  if (!video) {
    bar->setProgress(0);
    return;
  }
  double seen = static_cast<double>(AppSettings::getProgressForVideo(video->videoId()));
  // Whole seconds, to match the unit of the stored progress: 90500 ms becomes 90, and 45 seconds
  // seen fill half the bar.
  double seconds = std::floor(static_cast<float>(milliseconds(video->durationValue())) / 1000.0f);
  // A video shorter than a second (or without a duration) has no meaningful share seen.
  bar->setProgress(seconds >= 1 ? seen / seconds : 0);
}

// Parts are not padded and leading zero units are left out: 3725000 gives "1:2:5", 65000 gives
// "1:5", 9000 gives "9". getVideoDurationForAccessibility() takes this form apart again.
std::string VideoTileCell::colonDurationFromMilliseconds(const std::string& durationValue) {
  long total = static_cast<long>(milliseconds(durationValue) / 1000);
  if (total < 0) total = 0;
  long hours = total / 3600, minutes = (total / 60) % 60, seconds = total % 60;
  if (hours > 0) return std::to_string(hours) + ":" + std::to_string(minutes) + ":" + std::to_string(seconds);
  if (minutes > 0) return std::to_string(minutes) + ":" + std::to_string(seconds);
  return std::to_string(seconds);
}

std::optional<std::string> VideoTileCell::getVideoDurationForAccessibility(const std::string& duration) {
  std::vector<std::string> parts;
  std::stringstream in(duration);
  for (std::string part; std::getline(in, part, ':');) parts.push_back(part);
  // getline() yields no last part after a closing colon, so "5:" would look like 5 seconds; the
  // added empty part makes it 5 minutes and 0 seconds.
  if (!duration.empty() && duration.back() == ':') parts.emplace_back();
  static const char* kUnits[] = {"hour", "minute", "second"};
  size_t first;
  // The number of parts decides the unit of the first: "2:5" has two, so it starts at minutes. An
  // empty text or more than three parts has no spoken form.
  switch (parts.size()) {
    case 3: first = 0; break;
    case 2: first = 1; break;
    case 1: first = 2; break;
    default: return std::nullopt;
  }
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    long value = std::strtol(parts[i].c_str(), nullptr, 10);
    // The space in front of each unit also separates the first one from "Duration:" in the
    // accessibility value.
    out += " " + StringUtility::getDurationStringForTimeUnitValue(kUnits[first + i], value);
  }
  return out;
}

void VideoTileCell::updateAccessibilityFields() {
  TileCell::updateAccessibilityFields();
  setAccessibilityLabel("Video");
  const auto& video = tileDataModel() ? tileDataModel()->videoData() : nullptr;
  if (!video) {
    setAccessibilityValue("");
    return;
  }
  // The spoken form reads hours, minutes and seconds: hand it the duration in that form, not the tile's
  // "12 min" text.
  auto spoken = getVideoDurationForAccessibility(colonDurationFromMilliseconds(video->durationValue()));
  setAccessibilityValue(video->videoShowTitle() + " - " + video->videoTitle() + " - Duration:" + spoken.value_or(""));
}

void VideoTileCell::setShouldAddProgressViewLeadingOffset(bool v) {
  progressLeadingOffset_ = v;
  setNeedsLayout();
  layoutIfNeeded();
}

void VideoTileCell::expandDescriptionButtonTapped() {
  bool expanded = !descriptionExpanded_;
  // The listener gets the new state before the cell itself changes.
  if (onDescriptionTapped_) onDescriptionTapped_(expanded);
  setDescriptionExpandedAnimated(expanded, true);
}

void VideoTileCell::setDescriptionExpandedAnimated(bool expanded, bool animated) {
  descriptionExpanded_ = expanded;
  toogleDescriptionButtonStateAnimated(animated);
}

double VideoTileCell::descriptionHeight() {
  ensureSubviews();
  // Must stay the same width as in layoutSubviews(), from 10 to the title's right edge; otherwise
  // the lines would wrap differently and the title be lifted by the wrong height. The height of
  // 1e6 stands for no limit.
  double width = std::max(0.0, mainLabelFrame().maxX() - 10);
  return videoDescriptionLabel_->sizeThatFits({width, 1e6}).height;
}

void VideoTileCell::toogleDescriptionButtonStateAnimated(bool animated) {
  ensureSubviews();
  AffineTransform transform = descriptionExpanded_ ? AffineTransform::makeRotation(std::numbers::pi) : AffineTransform::identity();
  double offset = -10;
  if (descriptionExpanded_) {
    // Shown but transparent, so that it can fade in. The layout that follows brings the title's
    // frame up to date before the height is measured from it.
    videoDescriptionLabel_->setAlpha(0);
    videoDescriptionLabel_->setHidden(false);
    layoutIfNeeded();
    // A description 30 high lifts the title to -45, against -10 when folded in.
    offset = -(descriptionHeight() + 15);
  }
  setMainLabelYConstraintOffset(offset);
  bool expanded = descriptionExpanded_;
  std::weak_ptr<VideoTileCell> weak = std::static_pointer_cast<VideoTileCell>(shared_from_this());
  auto apply = [weak, expanded, transform] {
    auto self = weak.lock();
    if (!self) return;
    self->videoDescriptionLabel_->setAlpha(expanded ? 1 : 0);
    self->expandDescriptionButton_->setTransform(transform);
    self->setNeedsLayout();
    self->layoutIfNeeded();
  };
  // Hides the label only after it has faded out. The current state is checked too: if the viewer
  // opens the description again during the 0.3 seconds, the older completion must not hide it.
  auto finish = [weak, expanded](bool) {
    auto self = weak.lock();
    if (self && !expanded && !self->descriptionExpanded_) self->videoDescriptionLabel_->setHidden(true);
  };
  if (animated) {
    View::animateWithDurationAnimationsCompletion(kFoldDuration, apply, finish);
  } else {
    apply();
    finish(true);
  }
}

void VideoTileCell::layoutSubviews() {
  TileCell::layoutSubviews();
  Rect c = containerView()->bounds();
  Rect title = mainLabel()->frame();
  auto subtitle = secondaryLabel();
  // The duration stands directly above the show's title, or above the main title where the show's
  // title is hidden, as on show pages.
  double above = subtitle->isHidden() ? title.minY() : subtitle->frame().minY();
  double durationHeight = videoDurationLabel_->intrinsicContentSize().height;
  videoDurationLabel_->setFrame({title.minX(), above - durationHeight, title.width(), durationHeight});

  double leading = progressLeadingOffset_ ? 2 : 0;
  // The bar takes the bottom 8 points and the button sits on top of it: in a container of 300 by
  // 168 the bar starts at y 160 and the button at (265, 130).
  Rect bar{leading, c.height() - 8, std::max(0.0, c.width() - leading), 8};
  videoProgressView_->setFrame(bar);
  expandDescriptionButton_->setFrame({c.width() - 5 - 30, bar.minY() - 30, 30, 30});
  double width = std::max(0.0, title.maxX() - 10);
  double height = videoDescriptionLabel_->sizeThatFits({width, 1e6}).height;
  videoDescriptionLabel_->setFrame({10, title.maxY(), width, height});
}
