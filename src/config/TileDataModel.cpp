/*
 * Fills tiles from reply dictionaries, writes them to and reads them from keyed archives, and
 * copies them. Parsing goes through storeDictionary, which changes a field only when its key is
 * present and pushes the tile's title down into the child records it builds. The archive methods
 * share one set of key names, so a key must be changed in both together. Archive and copy each
 * carry their own subset of the fields, and a new field has to be added to each by hand.
 */
#include "config/TileDataModel.h"

#include "config/RecordValues.h"
#include "config/ValueReading.h"

#include <array>
#include <utility>

namespace {
using platform::Value;

// Lenient reading: "123" gives 123, "12ab" gives 12, true gives 1 and "abc" gives 0.
unsigned long integerAt(const Value& d, const char* key) {
  return static_cast<unsigned long>(ValueReading::integerValue(ValueReading::present(d, key)));
}

// The tile's own title, when it is there and not null; it names the show, video, game and link records.
std::optional<std::string> tileTitle(const Value& d) {
  // An empty title still counts as a title and overwrites those of the child records; only a
  // missing or null one leaves them alone.
  const Value* title = RecordValues::at(d, "title");
  if (!title || title->is_null()) return std::nullopt;
  return RecordValues::textOf(title);
}
}  // namespace

// Matches exactly and with case, so "Show" is unknown. TileTypeNone and TileTypeOther have no text
// here and cannot come from a reply.
std::optional<TileType> TileDataModel::tileTypeForString(std::string_view text) {
  static constexpr std::array<std::pair<std::string_view, TileType>, 9> kTypes{{
      {"collection", TileTypeCollection},
      {"video", TileTypeVideo},
      {"show", TileTypeShow},
      {"game", TileTypeGame},
      {"clip", TileTypeClip},
      {"link", TileTypeLink},
      {"games", TileTypeGames},
      {"shows", TileTypeShows},
      {"viewmore", TileTypeViewMore},
  }};
  for (const auto& [name, type] : kTypes)
    if (name == text) return type;
  return std::nullopt;
}

std::shared_ptr<TileDataModel> TileDataModel::initWithDictionary(const platform::Value& dictionary) {
  RecordValues::requireDictionary(dictionary, "tile");
  auto tile = std::make_shared<TileDataModel>();
  // Guarantees a list, possibly empty, on each tile built from a dictionary.
  tile->images_ = std::make_shared<Images>();
  tile->storeDictionary(dictionary);
  return tile;
}

void TileDataModel::storeDictionary(const platform::Value& d) {
  if (ValueReading::present(d, "accesslevel")) accessLevel_ = integerAt(d, "accesslevel");
  if (ValueReading::present(d, "height")) height_ = integerAt(d, "height");
  if (ValueReading::present(d, "width")) width_ = integerAt(d, "width");
  if (ValueReading::present(d, "id")) tileId_ = integerAt(d, "id");
  // An unknown or non-text type keeps the current kind, which on a new tile is TileTypeVideo.
  if (const Value* type = ValueReading::present(d, "type"); type && type->is_string()) {
    if (auto kind = tileTypeForString(type->get_ref<const std::string&>())) type_ = *kind;
  }
  const auto title = tileTitle(d);

  if (ValueReading::present(d, "link")) {
    const Value* link = RecordValues::dictionaryOrNull(d, "link");
    linkValue_ = RecordValues::textOf(RecordValues::at(link, "value"));
    linkType_ = RecordValues::textOf(RecordValues::at(link, "type"));
    linkExternal_ = RecordValues::textOf(RecordValues::at(link, "external"));
    // Gets the whole tile dictionary, not just the link, because the link record takes its id from
    // the tile: a tile with id 77 gives link id "77".
    linkDataModel_ = LinkDataModel::initWithDictionary(d);
    if (title) linkDataModel_->setTitle(*title);
  }

  // A tile read from an archive without images has no list yet. An existing list is appended to,
  // not replaced.
  if (!images_) images_ = std::make_shared<Images>();
  if (const Value* images = RecordValues::dictionaryOrNull(d, "images")) {
    if (const Value* list = RecordValues::listOrNull(*images, "image"))
      for (const auto& element : *list) images_->push_back(ImageDataModel::initWithDictionary(element));
  }

  // Both keys fill the same field, so the order matters: when a reply has both, the collection is
  // read last and replaces the show.
  for (const char* key : {"show", "collection"}) {
    if (!ValueReading::present(d, key)) continue;
    // The tile's title becomes the description here, and the show keeps its own title; for video,
    // game and link it replaces the title itself.
    showDataModel_ = ShowDataModel::initWithDictionary(*RecordValues::at(d, key));
    if (title) showDataModel_->setDescriptionText(*title);
  }
  if (ValueReading::present(d, "video")) {
    videoData_ = VideoDataModel::initWithDictionary(RecordValues::requireDictionary(*RecordValues::at(d, "video"), "video"));
    if (title) videoData_->setVideoTitle(*title);
  }
  if (ValueReading::present(d, "game")) {
    gameDataModel_ = GameDataModel::initWithDictionary(RecordValues::requireDictionary(*RecordValues::at(d, "game"), "game"));
    if (title) gameDataModel_->setTitle(*title);
  }
}

// The tile's external flag, collection, group and position fields are not written. The flag
// survives only inside the link record.
void TileDataModel::encodeWithCoder(platform::KeyedArchiver& c) const {
  if (expiryDate_) c.encodeDateForKey(*expiryDate_, "expiryDate");
  c.encodeIntegerForKey(static_cast<long>(accessLevel_), "accessLevel");
  c.encodeIntegerForKey(static_cast<long>(height_), "height");
  c.encodeIntegerForKey(static_cast<long>(width_), "width");
  c.encodeIntegerForKey(static_cast<long>(tileId_), "tileId");
  c.encodeStringForKey(linkValue_, "linkValue");
  c.encodeStringForKey(linkType_, "linkType");
  c.encodeIntegerForKey(type_, "type");
  if (images_) c.encodeObjectArrayForKey(*images_, "images");
  c.encodeObjectForKey(videoData_, "videoData");
  c.encodeObjectForKey(showDataModel_, "showDataModel");
  c.encodeObjectForKey(gameDataModel_, "gameDataModel");
  c.encodeObjectForKey(linkDataModel_, "linkDataModel");
  c.encodeStringForKey(playListId_, "playListId");
  // The loaded picture is a cache of the picture's address: it is fetched again rather than stored.
}

// Missing texts fall back to empty, and fields the archive does not hold keep their defaults.
std::shared_ptr<TileDataModel> TileDataModel::initWithCoder(platform::KeyedUnarchiver& c) {
  auto tile = std::make_shared<TileDataModel>();
  tile->expiryDate_ = c.decodeDateForKey("expiryDate");
  tile->accessLevel_ = static_cast<unsigned long>(c.decodeIntegerForKey("accessLevel"));
  tile->height_ = static_cast<unsigned long>(c.decodeIntegerForKey("height"));
  tile->width_ = static_cast<unsigned long>(c.decodeIntegerForKey("width"));
  tile->tileId_ = static_cast<unsigned long>(c.decodeIntegerForKey("tileId"));
  tile->linkValue_ = c.decodeStringForKey("linkValue").value_or("");
  tile->linkType_ = c.decodeStringForKey("linkType").value_or("");
  tile->type_ = c.decodeIntegerForKey("type");
  // Without stored images the pointer stays null, unlike after parsing, so callers must check it
  // before use.
  if (auto images = c.decodeObjectArrayOfClassForKey<ImageDataModel>("images"))
    tile->images_ = std::make_shared<Images>(std::move(*images));
  tile->videoData_ = c.decodeObjectOfClassForKey<VideoDataModel>("videoData");
  tile->showDataModel_ = c.decodeObjectOfClassForKey<ShowDataModel>("showDataModel");
  tile->gameDataModel_ = c.decodeObjectOfClassForKey<GameDataModel>("gameDataModel");
  tile->linkDataModel_ = c.decodeObjectOfClassForKey<LinkDataModel>("linkDataModel");
  tile->playListId_ = c.decodeStringForKey("playListId").value_or("");
  return tile;
}

std::shared_ptr<TileDataModel> TileDataModel::copy() const {
  auto t = std::make_shared<TileDataModel>();
  t->accessLevel_ = accessLevel_;
  t->height_ = height_;
  t->width_ = width_;
  t->tileId_ = tileId_;
  t->type_ = type_;
  t->linkValue_ = linkValue_;
  t->linkType_ = linkType_;
  t->playListId_ = playListId_;
  t->collectionName_ = collectionName_;
  t->collectionId_ = collectionId_;
  t->tileGroupType_ = tileGroupType_;
  t->tileGroupName_ = tileGroupName_;
  if (videoData_) t->videoData_ = videoData_->copy();
  // The copy gets its own list, so clearing it leaves the original's intact, but both lists point
  // to the same image records.
  if (images_) t->images_ = std::make_shared<Images>(*images_);
  t->artwork_ = artwork_;
  t->expiryDate_ = expiryDate_;
  // These records are shared: a title set on the copy's show is seen through the original too.
  t->showDataModel_ = showDataModel_;
  t->gameDataModel_ = gameDataModel_;
  t->linkDataModel_ = linkDataModel_;
  return t;
}
