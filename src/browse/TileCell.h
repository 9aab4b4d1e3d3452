#pragma once
// The base cell of every tile on the browsing surfaces: the artwork chosen by image quality and size type, a
// title and subtitle over a dark gradient, a lock on sign-in tiles while signed out, a flag badge that
// subclasses fill, and on the third brand a small icon of the tile's kind.
//
// Subclasses (video, show, link, view-more, game, end-card cells) override the hooks below and call the base
// first. The views are made on first use, once the cell is owned; layout is by frames in layoutSubviews, with
// the title's bottom offset kept in mainLabelYConstraintOffset so that a subclass can move the title.

#include "browse/CellFlagView.h"
#include "config/TileDataModel.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/GradientView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Which screen a tile data source and its cells serve.
enum CellScreenType : long {
  CellScreenTypeHomeTrays = 0,
  CellScreenTypeShowTileGrid = 1,
  CellScreenTypeGamesGrid = 2,
  CellScreenTypeShowPage = 3,
  CellScreenTypeCollectionPage = 4,
  CellScreenTypeFavorites = 5,
  CellScreenTypeEspanolGrid = 6,
};

class TileCell : public ui::CollectionViewCell {
 public:
  explicit TileCell(const ui::Rect& frame);
  ~TileCell() override;
  std::string className() const override { return "TileCell"; }

  // Binding: the tile (may be null, as for the view-more cell) and the screen it is shown on.
  virtual void setTileDataModelCellType(std::shared_ptr<TileDataModel> tile, long cellType);
  // Lock and flag again (screens send it when they reappear and when the sign-in changes).
  virtual void updateData();
  void prepareForReuse() override;
  void setBackgroundColor(const std::optional<ui::Color>& color) override;
  void layoutSubviews() override;

  const std::shared_ptr<TileDataModel>& tileDataModel() const { return tileDataModel_; }
  long cellType() const { return cellType_; }
  long titleAlignment() const { return titleAlignment_; }
  void setTitleAlignment(long alignment);
  bool isLocked() const { return locked_; }
  void setLocked(bool locked);
  double mainLabelYConstraintOffset() const { return mainLabelYConstraintOffset_; }
  void setMainLabelYConstraintOffset(double offset);
  bool shouldUseTileIcon() const;

  std::shared_ptr<ui::View> containerView();
  std::shared_ptr<ui::ImageView> imageView();
  std::shared_ptr<ui::View> overlayView();
  std::shared_ptr<GradientView> gradientView();
  std::shared_ptr<ui::Label> mainLabel();
  std::shared_ptr<ui::Label> secondaryLabel();
  std::shared_ptr<ui::ImageView> lockImageView();
  std::shared_ptr<CellFlagView> flagView();
  // Null unless the icon was wanted when the views were made (third brand).
  std::shared_ptr<ui::ImageView> cellTypeImageView();

  // Helpers for subclasses.
  bool checkIfVideoIsNewWithClipDate(const std::optional<platform::Date>& airDate,
                                     const std::optional<platform::Date>& clipDate);
  long newVideoDaysInterval() const;
  double getBrandOffset() const;
  void handleOverlayViewVisibility();
  std::optional<std::string> imageURLForTileDataModel();
  void setImageForTile();
  void updateCellTypeImageView();
  // "low" 0, "medium" 1, "high" 2, anything else -1.
  static long qualityTypeFromString(const std::string& quality);

  // Hooks.
  virtual void updateAccessibilityFields();
  virtual double mainLabelTrailingOffset();
  virtual void updateLockState();
  virtual std::shared_ptr<ui::Image> tileCellTypeIcon();
  virtual void updateFlagLabelState();
  // The artwork's load has ended: its picture shows at full strength, or there is none to show.
  virtual void artworkSettled() {}
  virtual std::vector<std::shared_ptr<ImageDataModel>> tileDataModelImages();
  virtual std::string tileDataModelImageDefaultType();

 protected:
  // Makes the views once; subclasses add theirs after calling the base.
  virtual void addSubviews();
  void ensureSubviews();
  // The title's frame in the container for the current alignment and offset.
  ui::Rect mainLabelFrame();

 private:
  void applyDefaultAppearance();

  bool built_ = false;
  std::shared_ptr<TileDataModel> tileDataModel_;
  long cellType_ = CellScreenTypeHomeTrays;
  std::shared_ptr<ui::View> containerView_;
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<ui::View> overlayView_;
  std::shared_ptr<GradientView> gradientView_;
  std::shared_ptr<ui::Label> mainLabel_;
  std::shared_ptr<ui::Label> secondaryLabel_;
  std::shared_ptr<ui::ImageView> lockImageView_;
  std::shared_ptr<CellFlagView> flagView_;
  std::shared_ptr<ui::ImageView> cellTypeImageView_;
  long titleAlignment_ = 1;
  double mainLabelYConstraintOffset_ = -10;
  bool locked_ = false;
};
