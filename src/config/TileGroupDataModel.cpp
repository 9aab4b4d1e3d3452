/*
 * Turns a module dictionary, or a ready list of tiles, into one group whose tiles repeat the
 * group's own data. Parsing runs from the module's text fields down through the nested
 * dictionaries, checking the kind of each before looking inside it. Each tile is then built from
 * its own element and stamped with the group's fields, so those must be filled in before the tile
 * loop runs. The list path skips parsing and takes its total from the list.
 */
#include "config/TileGroupDataModel.h"

#include "config/RecordValues.h"
#include "config/ValueReading.h"
#include "shell/MoreColors.h"

namespace {
using platform::Value;

void copyPresentText(const Value* d, const char* key, std::string& field) {
  if (!d) return;
  // An absent key leaves the field as it was, so defaults and earlier values survive.
  if (const Value* v = ValueReading::present(*d, key)) field = RecordValues::textOf(v);
}

std::optional<ui::Color> hexColor(const Value* v) {
  if (!v || !v->is_string()) return std::nullopt;
  return MoreColors::colorWithHexStringWithAlpha(v->get_ref<const std::string&>(), 1);
}
}  // namespace

std::shared_ptr<TileGroupDataModel> TileGroupDataModel::initWithDictionaryAtPosition(const platform::Value& dictionary,
                                                                                     long position) {
  RecordValues::requireDictionary(dictionary, "module");
  auto group = std::make_shared<TileGroupDataModel>();
  group->tileGroupPosition_ = position;
  group->storeDictionary(dictionary);
  return group;
}

std::shared_ptr<TileGroupDataModel> TileGroupDataModel::initWithArray(std::shared_ptr<Tiles> tiles) {
  auto group = std::make_shared<TileGroupDataModel>();
  // A null list becomes an empty one, so the size can be read on the next line.
  group->tiles_ = tiles ? std::move(tiles) : std::make_shared<Tiles>();
  // The total is a snapshot: tiles added to the shared list later do not change it.
  group->tilesTotal_ = group->tiles_->size();
  return group;
}

void TileGroupDataModel::storeDictionary(const platform::Value& d) {
  copyPresentText(&d, "id", moduleId_);
  copyPresentText(&d, "title", title_);
  copyPresentText(&d, "type", type_);
  copyPresentText(&d, "description", tileGroupDescription_);
  const Value* group = ValueReading::present(d, "tilegroup");
  if (group && !group->is_object()) RecordValues::requireDictionary(*group, "tilegroup");
  copyPresentText(group, "title", tileGroupTitle_);
  if (group) {
    // A colour that is present but not readable clears the field, while an absent one leaves it
    // alone.
    if (const Value* v = ValueReading::present(*group, "backgroundcolor")) tileGroupTitleBackgroundColor_ = hexColor(v);
    if (const Value* v = ValueReading::present(*group, "fontcolor")) tileGroupTitleFontColor_ = hexColor(v);
    if (const Value* v = ValueReading::present(*group, "accesslevel"))
      accessLevel_ = static_cast<unsigned long>(ValueReading::integerValue(v));
  }
  copyPresentText(group, "template", tileGroupTemplate_);
  copyPresentText(group, "tileflow", tileflow_);

  // The total comes from the reply and is not counted from the tiles: a reply with three tiles and
  // no total gives 0.
  tilesTotal_ = 0;
  const Value* tiles = group ? ValueReading::present(*group, "tiles") : nullptr;
  if (tiles && !tiles->is_object()) RecordValues::requireDictionary(*tiles, "tilegroup.tiles");
  if (tiles) {
    if (const Value* total = ValueReading::present(*tiles, "total"))
      tilesTotal_ = static_cast<unsigned long>(ValueReading::integerValue(total));
  }

  const Value* titleImages = group ? ValueReading::present(*group, "titleimages") : nullptr;
  if (titleImages) {
    RecordValues::requireDictionary(*titleImages, "tilegroup.titleimages");
    if (const Value* list = ValueReading::present(*titleImages, "image")) {
      if (!list->is_array()) RecordValues::listOrNull(*titleImages, "image");  // throws: not a list
      // Built aside and moved in at the end, so an element that throws leaves the earlier title
      // images in place.
      std::vector<std::shared_ptr<ImageDataModel>> images;
      for (const auto& element : *list) images.push_back(ImageDataModel::initWithDictionary(element));
      titleImages_ = std::move(images);
    }
  }

  const Value* list = tiles ? RecordValues::listOrNull(*tiles, "tile") : nullptr;
  if (!list) return;
  // A tile list can only have come from inside the group, so group is not null here.
  const Value* playlistId = ValueReading::present(*group, "playlistid");
  const Value* moduleType = ValueReading::present(d, "type");
  // Positions count from 1 in list order.
  unsigned long position = 1;
  for (const auto& element : *list) {
    auto tile = TileDataModel::initWithDictionary(element);
    if (playlistId) tile->setPlayListId(RecordValues::textOf(playlistId));
    if (const Value* collection = RecordValues::at(element, "collection")) {
      if (const Value* id = ValueReading::present(*collection, "id")) tile->setCollectionId(RecordValues::textOf(id));
    }
    if (moduleType) tile->setTileGroupType(RecordValues::textOf(moduleType));
    tile->setTilePosition(position++);
    tile->setTileGroupPosition(static_cast<unsigned long>(tileGroupPosition_));
    // Tiles get the module's title, not the one shown from the tilegroup dictionary.
    tile->setTileGroupName(title_);
    tiles_->push_back(std::move(tile));
  }
}
