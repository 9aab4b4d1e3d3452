#pragma once
// The tile of one episode or clip: duration, a bar of the part already seen, a flag for a new video or one
// about to leave the catalogue, and a description that folds out under the title with a chevron button.

#include "browse/TileCell.h"
#include "browse/VideoProgressView.h"
#include "platform/ui/Button.h"
#include "shell/AutoHeightLabel.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class VideoTileCell : public TileCell {
 public:
  using TileCell::TileCell;
  std::string className() const override { return "VideoTileCell"; }

  void setTileDataModelCellType(std::shared_ptr<TileDataModel> tile, long cellType) override;
  void updateData() override;
  void prepareForReuse() override;
  void layoutSubviews() override;

  double mainLabelTrailingOffset() override;
  void updateFlagLabelState() override;
  std::shared_ptr<ui::Image> tileCellTypeIcon() override;
  void updateAccessibilityFields() override;

  // Shows the expiry flag when the video leaves within a week; the answer says whether it shows.
  bool checkIfVideoWillExpireSoon();
  void updateVideoProgress();
  // Spoken form of "h:m:s", "m:s" or "s" ("1 hour 5 minutes 30 seconds", after a leading blank); nullopt
  // for any other number of parts.
  static std::optional<std::string> getVideoDurationForAccessibility(const std::string& duration);
  // The colon form of a duration in milliseconds that the spoken form reads.
  static std::string colonDurationFromMilliseconds(const std::string& durationValue);

  void expandDescriptionButtonTapped();
  void setDescriptionExpandedAnimated(bool expanded, bool animated);
  bool isDescriptionExpanded() const { return descriptionExpanded_; }
  bool shouldAddProgressViewLeadingOffset() const { return progressLeadingOffset_; }
  void setShouldAddProgressViewLeadingOffset(bool v);
  void setOnDescriptionButtonTappedBlock(std::function<void(bool)> block) { onDescriptionTapped_ = std::move(block); }

  std::shared_ptr<ui::Label> videoDurationLabel();
  std::shared_ptr<VideoProgressView> videoProgressView();
  std::shared_ptr<ui::Button> expandDescriptionButton();
  std::shared_ptr<AutoHeightLabel> videoDescriptionLabel();

 protected:
  void addSubviews() override;

 private:
  void toogleDescriptionButtonStateAnimated(bool animated);
  double descriptionHeight();

  std::shared_ptr<ui::Label> videoDurationLabel_;
  std::shared_ptr<VideoProgressView> videoProgressView_;
  std::shared_ptr<ui::Button> expandDescriptionButton_;
  std::shared_ptr<AutoHeightLabel> videoDescriptionLabel_;
  bool progressLeadingOffset_ = false;
  bool descriptionExpanded_ = false;
  std::function<void(bool)> onDescriptionTapped_;
};
