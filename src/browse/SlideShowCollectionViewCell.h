#pragma once
// One page of a slideshow: the slide's picture in the image quality the viewer chose for the current
// network, a dark gradient behind the texts, the sponsor logo of the slide's advertiser and, by brand and
// style, the text block. Cells in the detail style listen to their slide for a sponsor logo that arrives
// after they were configured.

#include "browse/CellDetailsView.h"
#include "config/SlideDataModel.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "shell/GradientView.h"

#include <memory>
#include <optional>
#include <string>

class SlideShowCollectionViewCell : public ui::CollectionViewCell, public SlideDataModelDelegate {
 public:
  static constexpr double kImageFadeDuration = 0.5;

  explicit SlideShowCollectionViewCell(const ui::Rect& frame);
  ~SlideShowCollectionViewCell() override;
  static std::string identifier() { return "SlideShowCollectionViewCell"; }
  std::string className() const override { return "SlideShowCollectionViewCell"; }

  const std::shared_ptr<SlideDataModel>& slideDataModel() const { return slideDataModel_; }
  virtual void setSlideDataModel(std::shared_ptr<SlideDataModel> slide);
  const std::optional<std::string>& backgroundURL() const { return backgroundURL_; }
  long style() const { return style_; }
  void setStyle(long style) { style_ = style; }

  void updateUI();
  bool shouldDisplayCellDetailsView() const;
  bool slideDataModelHasLabelsToShow() const;
  unsigned long getCurrentImageQualitySetting() const;
  void updateBackgroundImageWithQuality(unsigned long quality);
  void requestSponsorLogo();
  void setImageToImageViewFromURL(const std::shared_ptr<ui::ImageView>& imageView, const std::optional<std::string>& url);
  void hideLabels();

  // Sent by the slideshow: the host refreshes the current slide, or the cell left the screen.
  virtual void updateCell() {}
  virtual void cellDidDisappear() {}

  // SlideDataModelDelegate
  void slideDataModelLoadedSlideSponsorDataModel(const std::shared_ptr<SlideDataModel>& slide,
                                                 const std::shared_ptr<SlideSponsorDataModel>& sponsor) override;

  std::shared_ptr<GradientView> gradientView();
  std::shared_ptr<ui::ImageView> backgroundImageView();
  std::shared_ptr<ui::ImageView> sponsorLogoImageView();
  std::shared_ptr<CellDetailsView> cellDetailView();
  std::shared_ptr<ui::View> overlayView();

  void prepareForReuse() override;
  void layoutSubviews() override;

 private:
  std::shared_ptr<SlideDataModel> slideDataModel_;
  std::optional<std::string> backgroundURL_;
  long style_ = 0;
  std::shared_ptr<GradientView> gradientView_;
  std::shared_ptr<ui::ImageView> backgroundImageView_;
  std::shared_ptr<ui::ImageView> sponsorLogoImageView_;
  std::shared_ptr<CellDetailsView> cellDetailView_;
  std::shared_ptr<ui::View> overlayView_;
};
