/*
 * Fills a tile from the show record attached to its tile data model. Setting the model lets the
 * base class do its part and then picks one of two label layouts by cell type and brand; the grid
 * layout may hold the name back until artworkSettled() reveals it. A missing show record is
 * allowed throughout and yields empty texts, absent dates or no pictures.
 */
#include "browse/ShowTileCell.h"

#include "config/ServiceCallDM.h"

#include <cctype>

namespace {

// Works byte by byte. The cast matters because toupper() is undefined for a negative char value.
std::string upper(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

void ShowTileCell::setTileDataModelCellType(std::shared_ptr<TileDataModel> tile, long cellType) {
  TileCell::setTileDataModelCellType(std::move(tile), cellType);
  long brand = ServiceCallDM::getBrand();
  const auto& show = tileDataModel() ? tileDataModel()->showDataModel() : nullptr;
  std::string name = show ? show->title() : "";
  // Brand 2 uses the grid form in the home trays too.
  bool gridForm = cellType == CellScreenTypeShowTileGrid || (cellType == CellScreenTypeHomeTrays && brand == 2);
  auto container = containerView();
  if (gridForm) {
    container->sendSubviewToBack(secondaryLabel());
    container->sendSubviewToBack(mainLabel());
    mainLabel()->setText(name);
    // The name behind the artwork stands in for a tile without a picture: while a picture loads and fades
    // in it read through it as a faint second title, so it waits until the picture is whole (or failed).
    mainLabel()->setHidden(imageURLForTileDataModel().has_value());
    secondaryLabel()->setHidden(true);
    setTitleAlignment(brand == 0 ? 0 : 1);
  } else {
    mainLabel()->setHidden(false);
    secondaryLabel()->setHidden(false);
    secondaryLabel()->setText(upper(name));
    mainLabel()->setText("");
    setTitleAlignment(1);
  }
}

// Harmless in the tray form, where this label is already visible with an empty text.
void ShowTileCell::artworkSettled() { mainLabel()->setHidden(false); }

void ShowTileCell::updateLockState() { lockImageView()->setHidden(true); }

void ShowTileCell::updateFlagLabelState() {
  // Returns before the dates are looked at, so these tiles carry no flag however recent the show's
  // episodes are.
  if (cellType() == CellScreenTypeHomeTrays ||
      (ServiceCallDM::getBrand() == 2 && cellType() == CellScreenTypeShowTileGrid)) {
    flagView()->setHidden(true);
    return;
  }
  const auto& show = tileDataModel() ? tileDataModel()->showDataModel() : nullptr;
  checkIfVideoIsNewWithClipDate(show ? show->latestEpisodeAirDate() : std::nullopt,
                                show ? show->latestClipAirDate() : std::nullopt);
}

// The tile's own pictures win; the show's are used only when the tile has none.
std::vector<std::shared_ptr<ImageDataModel>> ShowTileCell::tileDataModelImages() {
  if (tileDataModel() && tileDataModel()->images() && !tileDataModel()->images()->empty()) {
    return *tileDataModel()->images();
  }
  const auto& show = tileDataModel() ? tileDataModel()->showDataModel() : nullptr;
  if (show && show->images() && !show->images()->empty()) return *show->images();
  return {};
}

void ShowTileCell::updateAccessibilityFields() {
  TileCell::updateAccessibilityFields();
  setAccessibilityLabel("Show");
  const auto& show = tileDataModel() ? tileDataModel()->showDataModel() : nullptr;
  setAccessibilityValue(show ? show->title() : "");
}
