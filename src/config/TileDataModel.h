#pragma once
// One tile: a video, clip, show, collection, game, list of games or shows, or outside link, as a picture in
// a tray or grid. Built from a tile dictionary of a module reply, or field by field by other features.
// Archivable (favourites keep archived tiles) and copyable (the tap dispatcher hands on a copy).

#include "config/ImageDataModel.h"
#include "config/LinkDataModel.h"
#include "config/ShowDataModel.h"
#include "config/VideoDataModel.h"
#include "games/GameDataModel.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {
class Image;
}

// The kind of a tile. 8 and 10 only come from slides turned into tiles; 9 marks the "view more" tile at the
// end of a row.
enum TileType : long {
  TileTypeVideo = 0,
  TileTypeGame = 1,
  TileTypeGames = 2,
  TileTypeClip = 3,
  TileTypeShow = 4,
  TileTypeShows = 5,
  TileTypeLink = 6,
  TileTypeCollection = 7,
  TileTypeNone = 8,
  TileTypeViewMore = 9,
  TileTypeOther = 10,
};

class TileDataModel : public platform::Coding {
 public:
  using Images = std::vector<std::shared_ptr<ImageDataModel>>;

  // Throws std::invalid_argument for a value of the wrong kind where a dictionary or list is needed.
  static std::shared_ptr<TileDataModel> initWithDictionary(const platform::Value& dictionary);
  void storeDictionary(const platform::Value& dictionary);

  // The tile kind of a reply's "type" text; nullopt when the text is not one of the kinds.
  static std::optional<TileType> tileTypeForString(std::string_view text);

  std::string className() const override { return "TileDataModel"; }
  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  static std::shared_ptr<TileDataModel> initWithCoder(platform::KeyedUnarchiver& coder);
  // Values and the video record copied, the show, game and link records and the expiry date shared,
  // the link's external flag and the positions left at 0.
  std::shared_ptr<TileDataModel> copy() const;

  const std::optional<platform::Date>& expiryDate() const { return expiryDate_; }
  void setExpiryDate(std::optional<platform::Date> v) { expiryDate_ = v; }
#define ZELVOR_NUMBER_FIELD(name, Setter)              \
  unsigned long name() const { return name##_; }       \
  void set##Setter(unsigned long v) { name##_ = v; }
  ZELVOR_NUMBER_FIELD(accessLevel, AccessLevel)
  ZELVOR_NUMBER_FIELD(height, Height)
  ZELVOR_NUMBER_FIELD(width, Width)
  ZELVOR_NUMBER_FIELD(tileId, TileId)
  ZELVOR_NUMBER_FIELD(tileGroupPosition, TileGroupPosition)
  ZELVOR_NUMBER_FIELD(tilePosition, TilePosition)
#undef ZELVOR_NUMBER_FIELD
#define ZELVOR_TEXT_FIELD(name, Setter)                      \
  const std::string& name() const { return name##_; }        \
  void set##Setter(std::string v) { name##_ = std::move(v); }
  ZELVOR_TEXT_FIELD(linkValue, LinkValue)
  ZELVOR_TEXT_FIELD(linkType, LinkType)
  ZELVOR_TEXT_FIELD(linkExternal, LinkExternal)
  ZELVOR_TEXT_FIELD(playListId, PlayListId)
  ZELVOR_TEXT_FIELD(collectionId, CollectionId)
  ZELVOR_TEXT_FIELD(collectionName, CollectionName)
  ZELVOR_TEXT_FIELD(tileGroupType, TileGroupType)
  ZELVOR_TEXT_FIELD(tileGroupName, TileGroupName)
#undef ZELVOR_TEXT_FIELD
  long type() const { return type_; }
  void setType(long v) { type_ = v; }
  // Shared so that a slide turned into a tile and the tile see one list.
  const std::shared_ptr<Images>& images() const { return images_; }
  void setImages(std::shared_ptr<Images> v) { images_ = std::move(v); }
  const std::shared_ptr<ui::Image>& artwork() const { return artwork_; }
  void setArtwork(std::shared_ptr<ui::Image> v) { artwork_ = std::move(v); }
  const std::shared_ptr<VideoDataModel>& videoData() const { return videoData_; }
  void setVideoData(std::shared_ptr<VideoDataModel> v) { videoData_ = std::move(v); }
  const std::shared_ptr<ShowDataModel>& showDataModel() const { return showDataModel_; }
  void setShowDataModel(std::shared_ptr<ShowDataModel> v) { showDataModel_ = std::move(v); }
  const std::shared_ptr<GameDataModel>& gameDataModel() const { return gameDataModel_; }
  void setGameDataModel(std::shared_ptr<GameDataModel> v) { gameDataModel_ = std::move(v); }
  const std::shared_ptr<LinkDataModel>& linkDataModel() const { return linkDataModel_; }
  void setLinkDataModel(std::shared_ptr<LinkDataModel> v) { linkDataModel_ = std::move(v); }

 private:
  std::optional<platform::Date> expiryDate_;
  unsigned long accessLevel_ = 0, height_ = 0, width_ = 0, tileId_ = 0;
  std::string linkValue_, linkType_, linkExternal_;
  long type_ = TileTypeVideo;
  std::shared_ptr<Images> images_;
  std::shared_ptr<ui::Image> artwork_;
  std::shared_ptr<VideoDataModel> videoData_;
  std::shared_ptr<ShowDataModel> showDataModel_;
  std::shared_ptr<GameDataModel> gameDataModel_;
  std::shared_ptr<LinkDataModel> linkDataModel_;
  std::string playListId_, collectionId_, collectionName_, tileGroupType_, tileGroupName_;
  unsigned long tileGroupPosition_ = 0, tilePosition_ = 0;
};
