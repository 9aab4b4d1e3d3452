#pragma once
// A tile of the end card: a video tile showing an up-next entry (title, show, duration, artwork). The first
// tile of the row (type 1) carries the group's name as its flag and the countdown ring.

#include "browse/VideoTileCell.h"
#include "config/EndCardDataModel.h"
#include "platform/ui/ImageView.h"
#include "playback/UpNextCircleView.h"

#include <memory>
#include <string>

class EndCardTileCell : public VideoTileCell {
 public:
  using VideoTileCell::VideoTileCell;
  std::string className() const override { return "EndCardTileCell"; }

  void setEndCardDataModelCellType(std::shared_ptr<EndCardDataModel> item, long type);
  // {"timeLeft": seconds, "totalTime": seconds}; only the up-next tile counts down.
  void updateCellWithTimeInterval(const platform::Value& interval);
  // Loads the artwork at the address for the entry the cell shows now.
  void setImageForTile(const std::string& url);

  const std::shared_ptr<EndCardDataModel>& endCardDataModel() const { return endCardDataModel_; }
  long type() const { return type_; }
  long totalTime() const { return totalTime_; }
  long timeLeft() const { return timeLeft_; }
  std::shared_ptr<UpNextCircleView> circleView();

  void prepareForReuse() override;
  void layoutSubviews() override;
  void updateLockState() override;
  void updateAccessibilityFields() override;

 private:
  std::shared_ptr<EndCardDataModel> endCardDataModel_;
  long type_ = 0;
  long totalTime_ = 0;
  long timeLeft_ = 0;
  std::shared_ptr<UpNextCircleView> circleView_;
};
