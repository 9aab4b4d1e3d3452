#pragma once
// One entry of the live schedule strip: its air time in a white band over the show's artwork, the title on a
// colour square where no artwork shows. The artwork is the entry's image of the quality the viewer chose for
// the current connection.

#include "config/ScheduleTileData.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>
#include <vector>

class LiveScheduleViewCell : public ui::CollectionViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "reusableLiveCell";
  using ui::CollectionViewCell::CollectionViewCell;
  ~LiveScheduleViewCell() override;
  std::string className() const override { return "LiveScheduleViewCell"; }

  std::shared_ptr<ui::Label> airTimeLabel();
  std::shared_ptr<ui::ImageView> showImageView();
  std::shared_ptr<ui::View> timeHolderView();
  std::shared_ptr<ui::Label> showTitleLabel();
  std::shared_ptr<ui::View> backgroundColorView();

  void updateCellWithDataDateFormatter(const std::shared_ptr<ScheduleTileData>& data,
                                       const platform::DateFormatter& formatter);
  void prepareForReuse() override;
  void layoutSubviews() override;

  // The image chosen for a wanted quality (0 low, 1 medium, 2 high): the first of that quality, else the
  // first; nullptr for no images.
  static std::shared_ptr<ImageDataModel> imageForQuality(const std::vector<std::shared_ptr<ImageDataModel>>& images,
                                                         long quality);
  // The artwork address the cell asked for last; empty when it shows none.
  const std::string& artworkURL() const { return artworkURL_; }

 private:
  void buildIfNeeded();
  std::shared_ptr<ui::Label> airTimeLabel_, showTitleLabel_;
  std::shared_ptr<ui::ImageView> showImageView_;
  std::shared_ptr<ui::View> timeHolderView_, backgroundColorView_;
  std::string artworkURL_;
  bool built_ = false;
};
