#pragma once
// One tray or grid section of tiles, from a "tilegroup" module of a layout, module or next-page reply, or
// from a ready list of tiles. It holds the tiles loaded so far and the number the service holds; the
// screens page through the rest themselves.

#include "config/ImageDataModel.h"
#include "config/TileDataModel.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Color.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TileGroupDataModel {
 public:
  using Tiles = std::vector<std::shared_ptr<TileDataModel>>;

  // Throws std::invalid_argument where a list or dictionary of the module is of the wrong kind.
  static std::shared_ptr<TileGroupDataModel> initWithDictionaryAtPosition(const platform::Value& dictionary,
                                                                         long position);
  void storeDictionary(const platform::Value& dictionary);
  // The group shares the given list: tiles appended to it later are in the group.
  static std::shared_ptr<TileGroupDataModel> initWithArray(std::shared_ptr<Tiles> tiles);

#define ZELVOR_TEXT_FIELD(name, Setter)                      \
  const std::string& name() const { return name##_; }        \
  void set##Setter(std::string v) { name##_ = std::move(v); }
  ZELVOR_TEXT_FIELD(moduleId, ModuleId)
  ZELVOR_TEXT_FIELD(title, Title)
  ZELVOR_TEXT_FIELD(tileGroupDescription, TileGroupDescription)
  ZELVOR_TEXT_FIELD(tileGroupTitle, TileGroupTitle)
  ZELVOR_TEXT_FIELD(tileGroupTemplate, TileGroupTemplate)
  ZELVOR_TEXT_FIELD(tileflow, Tileflow)
  ZELVOR_TEXT_FIELD(type, Type)
#undef ZELVOR_TEXT_FIELD
  const std::optional<std::vector<std::shared_ptr<ImageDataModel>>>& titleImages() const { return titleImages_; }
  void setTitleImages(std::optional<std::vector<std::shared_ptr<ImageDataModel>>> v) { titleImages_ = std::move(v); }
  const std::optional<ui::Color>& tileGroupTitleBackgroundColor() const { return tileGroupTitleBackgroundColor_; }
  void setTileGroupTitleBackgroundColor(std::optional<ui::Color> v) { tileGroupTitleBackgroundColor_ = v; }
  const std::optional<ui::Color>& tileGroupTitleFontColor() const { return tileGroupTitleFontColor_; }
  void setTileGroupTitleFontColor(std::optional<ui::Color> v) { tileGroupTitleFontColor_ = v; }
  unsigned long tileType() const { return tileType_; }
  void setTileType(unsigned long v) { tileType_ = v; }
  unsigned long accessLevel() const { return accessLevel_; }
  void setAccessLevel(unsigned long v) { accessLevel_ = v; }
  const std::shared_ptr<Tiles>& tiles() const { return tiles_; }
  void setTiles(std::shared_ptr<Tiles> v) { tiles_ = std::move(v); }
  unsigned long tilesTotal() const { return tilesTotal_; }
  void setTilesTotal(unsigned long v) { tilesTotal_ = v; }
  long tileGroupPosition() const { return tileGroupPosition_; }
  void setTileGroupPosition(long v) { tileGroupPosition_ = v; }

 private:
  std::string moduleId_, title_;
  std::optional<std::vector<std::shared_ptr<ImageDataModel>>> titleImages_;
  std::string tileGroupDescription_;
  std::optional<ui::Color> tileGroupTitleBackgroundColor_;
  std::optional<ui::Color> tileGroupTitleFontColor_;
  std::string tileGroupTitle_;
  unsigned long tileType_ = 0;
  unsigned long accessLevel_ = 0;
  std::string tileGroupTemplate_;
  std::shared_ptr<Tiles> tiles_ = std::make_shared<Tiles>();
  unsigned long tilesTotal_ = 0;
  std::string tileflow_;
  long tileGroupPosition_ = 0;
  std::string type_;
};
