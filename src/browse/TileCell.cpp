/*
 * Builds one browsing tile, fills it from a tile model and lays it out by frames. The views are
 * made once, by ensureSubviews, and the setters and getters call it before they touch them.
 * Binding stores the tile and screen type first, then runs the hooks for accessibility, artwork,
 * lock, flag and icon, which read those two fields. Artwork arrives later through a loader that
 * knows the cell as the owner of the load, so a new binding without a URL, reuse and destruction
 * each cancel it. The image view's alpha is shared state: it tells the load callback whether
 * artwork is already showing.
 */
#include "browse/TileCell.h"

#include "config/ServiceCallDM.h"
#include "config/ServiceCallManager.h"
#include "platform/net/ImageLoader.h"
#include "platform/net/Reachability.h"
#include "playback/VideoManager.h"
#include "shell/CompositeRoundCorners.h"
#include "shell/DateFormatterUtility.h"
#include "shell/ZelvorColors.h"
#include "shell/ZelvorFonts.h"

#include <cstdio>

using namespace ui;

namespace {

constexpr double kTileGradientHeight = 87;
constexpr double kFadeInDuration = 0.5;

}  // namespace

TileCell::TileCell(const Rect& frame) : CollectionViewCell(frame) {}

// The loader is keyed by this cell's address, so the load is called off before that address stops
// being valid. The callbacks hold weak pointers only and do nothing once the cell is gone.
TileCell::~TileCell() { net::ImageLoader::sharedLoader()->cancelImageLoadForOwner(this); }

// Runs the build on first use and not in the constructor, where a virtual call to addSubviews
// would not reach a subclass's override.
void TileCell::ensureSubviews() {
  if (built_) return;
  // Set before the build, not after: applyDefaultAppearance calls setTitleAlignment and setLocked,
  // which come back into ensureSubviews and would otherwise recurse without end.
  built_ = true;
  addSubviews();
  applyDefaultAppearance();
}

// The order of adding is the stacking order: artwork lowest, then the overlay with its gradient,
// then the labels, icon and lock. The flag goes into the content view, beside the container,
// because layoutSubviews lets it reach past the right edge on brands 1 and 2.
void TileCell::addSubviews() {
  auto content = contentView();
  containerView_ = std::make_shared<View>();
  content->addSubview(containerView_);

  imageView_ = std::make_shared<ImageView>();
  imageView_->setContentMode(ViewContentMode::ScaleAspectFill);
  imageView_->setClipsToBounds(true);
  // Starts invisible. The load callback takes alpha 0 to mean that no artwork shows yet, then
  // fades the picture in and raises the overlay.
  imageView_->setAlpha(0);
  containerView_->addSubview(imageView_);

  overlayView_ = std::make_shared<View>();
  overlayView_->setBackgroundColor(ZelvorColors::defaultOverlayColor());
  gradientView_ = std::make_shared<GradientView>();
  gradientView_->setColors({Color::colorWithRedGreenBlueAlpha(85 / 255.0, 85 / 255.0, 85 / 255.0, 0),
                            Color::colorWithRedGreenBlueAlpha(29 / 255.0, 29 / 255.0, 29 / 255.0, 0.78)});
  overlayView_->addSubview(gradientView_);
  containerView_->addSubview(overlayView_);

  mainLabel_ = std::make_shared<Label>();
  containerView_->addSubview(mainLabel_);
  secondaryLabel_ = std::make_shared<Label>();
  containerView_->addSubview(secondaryLabel_);

  // On other brands this view stays null, so each use of cellTypeImageView_ has to check it.
  if (shouldUseTileIcon()) {
    cellTypeImageView_ = std::make_shared<ImageView>();
    cellTypeImageView_->setContentMode(ViewContentMode::ScaleAspectFit);
    containerView_->addSubview(cellTypeImageView_);
  }

  lockImageView_ = std::make_shared<ImageView>(Image::imageNamed("lock-thumbnail"));
  containerView_->addSubview(lockImageView_);

  long brand = ServiceCallDM::getBrand();
  flagView_ = CellFlagView::initWithBackgroundImageName(brand == 1 ? std::optional<std::string>("new-flag-background")
                                                                   : std::nullopt);
  content->addSubview(flagView_);
  if (brand == 2) CompositeRoundCorners::roundCornersWithRadius(*flagView_, CompositeRoundCorners::CompositeCornerAll, 6);
}

void TileCell::applyDefaultAppearance() {
  containerView_->setBackgroundColor(ZelvorColors::tileBackgroundColor());
  overlayView_->setAlpha(0);
  if (auto border = ZelvorColors::tileBorderColor()) {
    containerView_->layer()->setBorderWidth(3);
    containerView_->layer()->setBorderColor(*border);
  }
  mainLabel_->setFont(ZelvorFonts::tileMainLabelFont());
  mainLabel_->setTextColor(Color::whiteColor());
  // A title too long for its line ends in an ellipsis: cutting its middle leaves fragments of words
  // ("Pip and the…pisode 101") that read as neither.
  mainLabel_->setLineBreakMode(LineBreakMode::TruncateTail);
  secondaryLabel_->setFont(ZelvorFonts::tileSecondaryLabelFont());
  if (auto c = ZelvorColors::tileSecondaryLabelColor()) secondaryLabel_->setTextColor(*c);
  setTitleAlignment(1);
  setLocked(false);
}

#define TILE_CELL_VIEW(Type, name)              \
  std::shared_ptr<Type> TileCell::name() {      \
    ensureSubviews();                           \
    return name##_;                             \
  }
// Each getter builds the views first, so callers get them even before the cell is bound. Code that
// reads a member with the trailing underscore directly must know that ensureSubviews has run.
TILE_CELL_VIEW(View, containerView)
TILE_CELL_VIEW(ImageView, imageView)
TILE_CELL_VIEW(View, overlayView)
TILE_CELL_VIEW(GradientView, gradientView)
TILE_CELL_VIEW(Label, mainLabel)
TILE_CELL_VIEW(Label, secondaryLabel)
TILE_CELL_VIEW(ImageView, lockImageView)
TILE_CELL_VIEW(CellFlagView, flagView)
TILE_CELL_VIEW(ImageView, cellTypeImageView)
#undef TILE_CELL_VIEW

void TileCell::setTileDataModelCellType(std::shared_ptr<TileDataModel> tile, long cellType) {
  ensureSubviews();
  // Both fields are stored before the hooks below run, since the hooks choose image, lock and icon
  // from them.
  tileDataModel_ = std::move(tile);
  cellType_ = cellType;
  updateAccessibilityFields();
  setImageForTile();
  // The lock comes before the icon: updateCellTypeImageView reads isLocked and sets no icon on a
  // locked tile.
  updateLockState();
  updateFlagLabelState();
  updateCellTypeImageView();
  if (ServiceCallDM::getBrand() == 2 && cellType_ != CellScreenTypeFavorites) {
    CompositeRoundCorners::roundCornersWithRadius(*this, CompositeRoundCorners::CompositeCornerAll, 13);
  }
  setNeedsLayout();
}

// Refreshes only what sign-in or time can change. The artwork is not loaded again, so a screen
// that reappears does not fade its pictures in anew.
void TileCell::updateData() {
  ensureSubviews();
  updateLockState();
  updateFlagLabelState();
}

void TileCell::prepareForReuse() {
  CollectionViewCell::prepareForReuse();
  ensureSubviews();
  // A load still on its way belongs to the tile this cell showed before.
  net::ImageLoader::sharedLoader()->cancelImageLoadForOwner(this);
  overlayView_->setAlpha(0);
  imageView_->setImage(nullptr);
  // Back to 0 so that the next tile's artwork fades in, even when it comes from the cache and
  // brings no response.
  imageView_->setAlpha(0);
  mainLabel_->setText("");
  secondaryLabel_->setText("");
  flagView_->setHidden(true);
  setLocked(false);
  if (cellTypeImageView_) cellTypeImageView_->setImage(nullptr);
  // A subclass may have moved the title for the last tile; -10 is the same start value the header
  // gives.
  mainLabelYConstraintOffset_ = -10;
  setNeedsLayout();
}

// No colour means the tile's own background colour, not a clear background.
void TileCell::setBackgroundColor(const std::optional<Color>& color) {
  CollectionViewCell::setBackgroundColor(color ? color : ZelvorColors::tileBackgroundColor());
}

// 0 centres the text; any other value aligns it left. The same value decides in mainLabelFrame
// whether the title sits in the middle or near the bottom, hence the new layout.
void TileCell::setTitleAlignment(long alignment) {
  ensureSubviews();
  titleAlignment_ = alignment;
  mainLabel_->setTextAlignment(alignment == 0 ? TextAlignment::Center : TextAlignment::Left);
  secondaryLabel_->setTextAlignment(mainLabel_->textAlignment());
  setNeedsLayout();
}

void TileCell::setLocked(bool locked) {
  ensureSubviews();
  locked_ = locked;
  lockImageView_->setHidden(!locked);
}

void TileCell::setMainLabelYConstraintOffset(double offset) {
  mainLabelYConstraintOffset_ = offset;
  setNeedsLayout();
  // This setter does not build the views, so the container may still be null here.
  if (containerView_) containerView_->setNeedsLayout();
}

bool TileCell::shouldUseTileIcon() const {
  return ServiceCallDM::getBrand() == 2 && cellType_ != CellScreenTypeGamesGrid;
}

double TileCell::mainLabelTrailingOffset() { return -10; }

std::shared_ptr<Image> TileCell::tileCellTypeIcon() { return nullptr; }

void TileCell::updateFlagLabelState() { flagView()->setHidden(true); }

std::vector<std::shared_ptr<ImageDataModel>> TileCell::tileDataModelImages() {
  if (tileDataModel_ && tileDataModel_->images()) return *tileDataModel_->images();
  return {};
}

// Gives the size type that an image must match exactly: width 16 and height 9 give "16x9". Without
// a tile, or with either number at 0, it is "1x1".
std::string TileCell::tileDataModelImageDefaultType() {
  if (tileDataModel_ && tileDataModel_->width() != 0 && tileDataModel_->height() != 0) {
    return std::to_string(tileDataModel_->width()) + "x" + std::to_string(tileDataModel_->height());
  }
  return "1x1";
}

void TileCell::updateAccessibilityFields() {
  setIsAccessibilityElement(true);
  setAccessibilityHint("Double tap to open");
}

// A signed-in user sees no locks. Signed out, only access level 1 locks the tile; a null tile
// stays unlocked.
void TileCell::updateLockState() {
  if (ServiceCallManager::instance()->isUserAuthenticated()) {
    setLocked(false);
    return;
  }
  setLocked(tileDataModel_ && tileDataModel_->accessLevel() == 1);
}

void TileCell::updateCellTypeImageView() {
  if (ServiceCallDM::getBrand() != 2) return;
  // Lock and icon share the top left corner (10,10 and 12,10 in layoutSubviews), so a locked tile
  // gets no icon.
  if (isLocked() || cellType_ == CellScreenTypeHomeTrays || cellType_ == CellScreenTypeGamesGrid) return;
  if (auto icon = cellTypeImageView()) {
    icon->setImage(tileCellTypeIcon());
    setNeedsLayout();
  }
}

long TileCell::qualityTypeFromString(const std::string& quality) {
  if (quality == "low") return 0;
  if (quality == "medium") return 1;
  if (quality == "high") return 2;
  return -1;
}

// Looks for the first image that has both the quality set for the current network and the wanted
// size type. With quality 1 and type "16x9" that is the first "medium" image typed "16x9". If none
// matches, the first image in the list serves, whatever its size; an empty list or a null first
// entry gives no URL.
std::optional<std::string> TileCell::imageURLForTileDataModel() {
  auto images = tileDataModelImages();
  if (images.empty()) return std::nullopt;
  auto manager = VideoManager::instance();
  long wanted = net::Reachability::sharedManager()->isReachableViaWiFi() ? manager->getImageQualityWifi()
                                                                          : manager->getImageQualityCell();
  std::string type = tileDataModelImageDefaultType();
  for (const auto& image : images) {
    if (image && qualityTypeFromString(image->imageQuality()) == wanted && image->imageType() == type) {
      return image->imageURL();
    }
  }
  if (!images.front()) return std::nullopt;
  return images.front()->imageURL();
}

void TileCell::setImageForTile() {
  auto url = imageURLForTileDataModel();
  auto loader = net::ImageLoader::sharedLoader();
  if (!url || url->empty()) {
    // Without this, a load begun for an earlier tile could still deliver its picture into this
    // cell.
    loader->cancelImageLoadForOwner(this);
    return;
  }
  net::UrlRequest request;
  request.url = *url;
  // Needs the cell to be owned by a shared_ptr already, so this cannot run from a constructor.
  std::weak_ptr<TileCell> weak = std::static_pointer_cast<TileCell>(shared_from_this());
  loader->loadImageForOwner(
      this, request,
      [weak](const std::shared_ptr<const platform::Bitmap>& bitmap, const std::optional<platform::HttpUrlResponse>& response) {
        auto self = weak.lock();
        if (!self) return;
        if (!bitmap) {
          self->artworkSettled();
          return;
        }
        auto image = std::make_shared<Image>(bitmap, 2);
        auto imageView = self->imageView();
        // A download fades in; a picture from the cache on a cell whose artwork already showed stays.
        if (response) imageView->setAlpha(0);
        imageView->setImage(image);
        if (self->tileDataModel_) self->tileDataModel_->setArtwork(image);
        // Artwork that already shows at full strength skips the alpha 0 test in the animation
        // below, so its overlay is set here.
        if (imageView->alpha() == 1) self->handleOverlayViewVisibility();
        View::animateWithDurationAnimationsCompletion(
            kFadeInDuration,
            [weak] {
              auto cell = weak.lock();
              if (!cell) return;
              // Tested before alpha becomes 1; the other way round the overlay would not be raised
              // on a first fade-in.
              if (cell->imageView_->alpha() == 0) cell->handleOverlayViewVisibility();
              cell->imageView_->setAlpha(1);
            },
            [weak](bool) {
              if (auto cell = weak.lock()) cell->artworkSettled();
            });
      },
      [weak](const platform::Error&) {  // a failed download leaves the tile as it is
        if (auto cell = weak.lock()) cell->artworkSettled();
      });
}

// Leaves a hidden overlay alone, so hiding it opts a cell out. On the show grid and games grid the
// overlay stays clear; elsewhere it becomes opaque together with the artwork.
void TileCell::handleOverlayViewVisibility() {
  auto overlay = overlayView();
  if (overlay->isHidden()) return;
  overlay->setAlpha(cellType_ == CellScreenTypeShowTileGrid || cellType_ == CellScreenTypeGamesGrid ? 0 : 1);
}

long TileCell::newVideoDaysInterval() const { return ServiceCallManager::instance()->getDaysForNewVideo(); }

// One date inside the window is enough. With a window of 7, an air date 10 days back and a clip
// date 3 days back make the video new. Day 0 and day 7 both count, a negative count does not, and
// with no dates the flag is hidden.
bool TileCell::checkIfVideoIsNewWithClipDate(const std::optional<platform::Date>& airDate,
                                             const std::optional<platform::Date>& clipDate) {
  auto flag = flagView();
  if (!airDate && !clipDate) {
    flag->setHidden(true);
    return false;
  }
  long window = newVideoDaysInterval();
  bool isNew = false;
  for (const auto& date : {airDate, clipDate}) {
    if (!date) continue;
    long days = DateFormatterUtility::daysSinceDate(*date);
    if (days >= 0 && days <= window) {
      isNew = true;
      break;
    }
  }
  flag->setText("NEW VIDEO");
  flag->setHidden(!isNew);
  return isNew;
}

// Moves the subtitle against the title's top edge: -2 leaves a gap of 2 above the title, 3 lets
// the two frames overlap by 3.
double TileCell::getBrandOffset() const {
  switch (ServiceCallDM::getBrand()) {
    case 1: return 0;
    case 2: return -2;
    default: return 3;
  }
}

// In a container of 300 by 170 with a title 20 high, offset -10 and the base trailing offset, the
// frame is x 10, y 170 - 10 - 20 = 140, width 280. Centred, y is (170 - 20) / 2 = 75. The width is
// held at 0 or more for very narrow tiles.
Rect TileCell::mainLabelFrame() {
  Rect c = containerView_->bounds();
  double x = 10;
  double width = std::max(0.0, c.width() + mainLabelTrailingOffset() - x);
  double height = mainLabel_->intrinsicContentSize().height;
  double y = titleAlignment_ != 0 ? c.height() + mainLabelYConstraintOffset_ - height : (c.height() - height) / 2;
  return {x, y, width, height};
}

void TileCell::layoutSubviews() {
  CollectionViewCell::layoutSubviews();
  ensureSubviews();
  auto content = contentView();
  Rect b = content->bounds();
  // The container is sized before the title is placed, because mainLabelFrame reads its bounds.
  containerView_->setFrame(b);
  Rect c{0, 0, b.width(), b.height()};
  overlayView_->setFrame(c);
  // Pinned to the bottom edge: on a tile 170 high it starts at 83.
  gradientView_->setFrame({0, c.height() - kTileGradientHeight, c.width(), kTileGradientHeight});
  imageView_->setFrame(c);

  Rect title = mainLabelFrame();
  mainLabel_->setFrame(title);
  if (cellTypeImageView_) {
    auto icon = tileCellTypeIcon();
    Size size = icon ? icon->size() : Size{};
    cellTypeImageView_->setFrame({12, 10, size.width, size.height});
  }
  double subtitleHeight = secondaryLabel_->intrinsicContentSize().height;
  // Sits above the title: with the title at 140 and a subtitle 15 high, y is 123 on brand 2 and
  // 125 on brand 1.
  secondaryLabel_->setFrame({title.minX(), title.minY() + getBrandOffset() - subtitleHeight, title.width(), subtitleHeight});
  lockImageView_->setFrame({10, 10, 46, 24});

  Size flag = flagView_->preferredSize();
  long brand = ServiceCallDM::getBrand();
  // The flag is placed by its right edge: on brand 2, a cell 300 wide and a flag 80 wide give x =
  // 306 - 80 = 226.
  double flagRight = brand == 2 ? b.width() + 6 : brand == 1 ? b.width() + 5 : b.width();
  double flagY;
  if (cellType_ == CellScreenTypeShowTileGrid && brand == 0) flagY = b.height() - 10 - flag.height;
  else flagY = brand == 1 ? -1 : 10;
  flagView_->setFrame({flagRight - flag.width, flagY, flag.width, flag.height});
}
