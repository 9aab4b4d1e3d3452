#pragma once
// The text block of a slide: the slide's title and text and, for locked content while signed out, a lock
// mark above them. Slide cells carry one; on the second brand the featured slideshow carries one over all of
// its slides instead. Touches pass through it to the slide underneath.

#include "config/SlideDataModel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>

// The sponsor logo of a slide on a tablet: its size and the gap the texts keep from it. The logo sits in the
// slide's bottom trailing corner, level with the bottom of the texts, so the texts stop short of it.
inline constexpr double kTabletSponsorLogoWidth = 250;
inline constexpr double kTabletSponsorLogoHeight = 50;
inline constexpr double kTabletSponsorLogoGap = 20;
// The sponsor logo keeps this far from the slide's trailing edge (tablet, phone): flush with it, the badge
// read as cut off by the screen.
inline constexpr double kTabletSponsorLogoInset = 20;
inline constexpr double kPhoneSponsorLogoInset = 10;
// A phone's cast button takes the top trailing corner of the screen (54 x 50 points): a sponsor logo in
// that corner goes below it.
inline constexpr double kPhoneSponsorLogoTop = 50 + 6;

class CellDetailsView : public ui::View {
 public:
  CellDetailsView() = default;
  static std::shared_ptr<CellDetailsView> initWithStyle(long style);
  std::string className() const override { return "CellDetailsView"; }

  void updateWithSlideDataModel(const std::shared_ptr<SlideDataModel>& slide);
  void resetContent();
  void updateLabelsWithSlideDataModel(const std::shared_ptr<SlideDataModel>& slide);
  void updateContentLockVisibilityWithSlideDataModel(const std::shared_ptr<SlideDataModel>& slide);

  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Label>& textLabel() const { return textLabel_; }
  const std::shared_ptr<ui::ImageView>& contentLockImageView() const { return contentLockImageView_; }
  long style() const { return style_; }

  bool pointInside(ui::Point point, const ui::Event* event) const override;
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Label> textLabel_;
  std::shared_ptr<ui::ImageView> contentLockImageView_;
  long style_ = 0;
};
