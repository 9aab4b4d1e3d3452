// Tiles, their pictures and links: parse over small replies, the type table, the archive with its keys,
// and the copy rules.

#include "config/ContentRecordArchive.h"
#include "config/TileDataModel.h"
#include "platform/foundation/PropertyList.h"
#include "testing/ZelvorTest.h"
#include "testing/JsonText.h"

#include <stdexcept>

namespace {

using platform::Value;

class TileDataModelTest : public ZelvorTest {};

// Known kinds map to their numbers. Wrong case, unknown texts, an empty text, null and a number
// all leave the default 0, the same number as for "video", so the result cannot tell an
// unrecognised type from a video.
TEST_F(TileDataModelTest, TypeTableAndUnknownKinds) {
  struct Case {
    const char* reply;
    long type;
  } cases[] = {
      {R"({"type":"collection"})", 7}, {R"({"type":"video"})", 0}, {R"({"type":"show"})", 4},
      {R"({"type":"game"})", 1},       {R"({"type":"clip"})", 3},  {R"({"type":"link"})", 6},
      {R"({"type":"games"})", 2},      {R"({"type":"shows"})", 5}, {R"({"type":"Show"})", 0},
      {R"({"type":"podcast"})", 0},    {R"({"type":""})", 0},      {R"({"type":null})", 0},
      {R"({"type":4})", 0},            {R"({})", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TileDataModel::initWithDictionary(json(c.reply))->type(), c.type) << c.reply;
}

// Numbers may come as text or as a boolean. "12ab" yields its leading digits, 12, and "abc" yields
// 0; empty and null values count as absent and leave the default 0.
TEST_F(TileDataModelTest, ParsesNumbersByPresenceAndIntegerReading) {
  struct Case {
    const char* reply;
    unsigned long id, accessLevel;
  } cases[] = {
      {R"({"id":123,"accesslevel":1})", 123, 1},
      {R"({"id":"123","accesslevel":"1"})", 123, 1},
      {R"({"id":"12ab","accesslevel":true})", 12, 1},
      {R"({"id":"","accesslevel":null})", 0, 0},
      {R"({"id":"abc","accesslevel":0})", 0, 0},
  };
  for (const auto& c : cases) {
    auto tile = TileDataModel::initWithDictionary(json(c.reply));
    EXPECT_EQ(tile->tileId(), c.id) << c.reply;
    EXPECT_EQ(tile->accessLevel(), c.accessLevel) << c.reply;
  }
  // An empty reply gives an empty image list, never a null one, while the child records stay null
  // because their keys are absent.
  auto empty = TileDataModel::initWithDictionary(json("{}"));
  ASSERT_TRUE(empty->images());
  EXPECT_TRUE(empty->images()->empty());
  EXPECT_FALSE(empty->linkDataModel());
  EXPECT_FALSE(empty->videoData());
  EXPECT_FALSE(empty->showDataModel());
}

// The link record is built from the tile's dictionary, so its id is the tile's 77 and its title is
// the tile's "T" rather than its own "inner". The number 42 and the flag true become the texts
// "42" and "1".
TEST_F(TileDataModelTest, LinkTakesTheTileIdAndTitle) {
  auto tile = TileDataModel::initWithDictionary(json(
      R"({"id":77,"title":"T","link":{"value":42,"type":"link","target":"_blank","external":true,"title":"inner"}})"));
  EXPECT_EQ(tile->linkValue(), "42");
  EXPECT_EQ(tile->linkType(), "link");
  EXPECT_EQ(tile->linkExternal(), "1");
  auto link = tile->linkDataModel();
  ASSERT_TRUE(link);
  EXPECT_EQ(link->target(), "_blank");
  EXPECT_EQ(link->external(), "1");
  EXPECT_EQ(link->title(), "T");
  EXPECT_EQ(link->linkId(), "77");
  EXPECT_EQ(link->value(), "42");

  // A null tile title does not override, so the link keeps "inner". Without a tile id the link's
  // id is an empty text, not "0".
  auto untitled = TileDataModel::initWithDictionary(json(R"({"title":null,"link":{"title":"inner","external":false}})"));
  EXPECT_EQ(untitled->linkDataModel()->title(), "inner");
  EXPECT_EQ(untitled->linkDataModel()->external(), "0");
  EXPECT_EQ(untitled->linkDataModel()->linkId(), "");
}

// The tile's title replaces those of the video and the game, but goes into the description of the
// show record. The reply has both a show and a collection to fix which one wins.
TEST_F(TileDataModelTest, ChildRecordsTakeTheTileTitle) {
  auto tile = TileDataModel::initWithDictionary(json(R"({"type":"collection","title":"Tile title",
      "show":{"id":"s1","title":"Show"},"collection":{"id":"c1","title":"Coll"},
      "video":{"id":"v1","title":"ignored","type":"sf"},"game":{"id":"g1","title":"ignored"}})"));
  EXPECT_EQ(tile->type(), 7);
  ASSERT_TRUE(tile->showDataModel());
  EXPECT_EQ(tile->showDataModel()->showId(), "c1") << "the collection replaces the show";
  EXPECT_EQ(tile->showDataModel()->descriptionText(), "Tile title");
  EXPECT_EQ(tile->videoData()->videoTitle(), "Tile title");
  EXPECT_EQ(tile->videoData()->videoType(), 1);
  EXPECT_EQ(tile->gameDataModel()->title(), "Tile title");
  EXPECT_EQ(tile->gameDataModel()->gameId(), "g1");
}

// Image numbers are accepted as text or number. The second picture has an empty quality and the
// third has none of the optional keys, where the height must default to 0.
TEST_F(TileDataModelTest, ImagesInReplyOrderWithQualityNeverAbsent) {
  auto tile = TileDataModel::initWithDictionary(json(R"({"images":{"image":[
      {"height":"360","width":640,"value":"https://a/1.jpg","type":"thumb","quality":"high"},
      {"value":"https://a/2.jpg","quality":""},
      {"value":"https://a/3.jpg"}]}})"));
  // A reference is enough here, since the tile owns the list and outlives it.
  const auto& images = *tile->images();
  ASSERT_EQ(images.size(), 3u);
  EXPECT_EQ(images[0]->imageheight(), 360u);
  EXPECT_EQ(images[0]->imagewidth(), 640u);
  EXPECT_EQ(images[0]->imageURL(), "https://a/1.jpg");
  EXPECT_EQ(images[0]->imageType(), "thumb");
  EXPECT_EQ(images[0]->imageQuality(), "high");
  EXPECT_EQ(images[1]->imageQuality(), "");
  EXPECT_EQ(images[2]->imageheight(), 0u);
  EXPECT_EQ(images[2]->imageURL(), "https://a/3.jpg");
}

// Each reply puts one value of the wrong kind where a dictionary or list is required, and the
// whole parse must fail rather than return a half-filled tile. This reaches down into the images:
// a null height inside a picture throws, although a null number on the tile itself is merely
// ignored.
TEST_F(TileDataModelTest, WrongKindsWhereDictionariesOrListsBelongFailTheParse) {
  for (const char* reply : {
           R"({"images":{"image":{"value":"single"}}})",
           R"({"images":{"image":["not a dictionary"]}})",
           R"({"images":{"image":[{"height":null}]}})",
           R"({"images":[1]})",
           R"({"link":"https://a"})",
           R"({"show":"name"})",
           R"({"collection":[1]})",
           R"({"video":"v"})",
           R"({"game":5})",
           R"([1,2])",
       }) {
    EXPECT_THROW(TileDataModel::initWithDictionary(json(reply)), std::invalid_argument) << reply;
  }
  // Absent values by the presence test leave the fields alone.
  EXPECT_NO_THROW(TileDataModel::initWithDictionary(json(R"({"link":"","show":null,"video":{},"game":[]})")));
}

// Archives a fully filled tile, checks the stored keys, and then compares the decoded tile field
// by field.
TEST_F(TileDataModelTest, ArchiveKeepsTheArchivedFieldsOnly) {
  auto tile = TileDataModel::initWithDictionary(json(R"({"id":9,"type":"clip","accesslevel":1,"height":2,"width":3,
      "title":"T","link":{"value":"v9","type":"video","external":1},
      "images":{"image":[{"value":"https://a/1.jpg","height":1,"width":2,"type":"t","quality":"q"}]},
      "video":{"id":"v9","type":"sf","tvrating":"TV-Y"},"show":{"id":"s9"},"game":{"id":"g9","updaterequired":"Y"}})"));
  // These values do not come from the reply, so they are set by hand. The expiry date and playlist
  // id must survive the archive; the collection, group and position values are there to show that
  // they do not.
  tile->setExpiryDate(platform::Date{kStartDate});
  tile->setPlayListId("pl");
  tile->setCollectionId("c");
  tile->setCollectionName("cn");
  tile->setTileGroupType("tilegroup");
  tile->setTileGroupName("Group");
  tile->setTileGroupPosition(2);
  tile->setTilePosition(3);
  auto data = ContentRecordArchive::archivedTile(tile);
  ASSERT_TRUE(data);

  // The stored keys are those favourites written by earlier builds read back.
  auto plist = platform::PropertyList::read(*data);
  ASSERT_TRUE(plist);
  // Looks at the root object's raw fields instead of decoding them. A key renamed in both the
  // writer and the reader would pass a round trip but fail here.
  const Value* fields = platform::findPath(*plist, "$top.root.$fields");
  ASSERT_TRUE(fields);
  for (const char* key : {"expiryDate", "accessLevel", "height", "width", "tileId", "linkValue", "linkType", "type",
                          "images", "videoData", "showDataModel", "gameDataModel", "linkDataModel", "playListId"})
    EXPECT_TRUE(platform::find(*fields, key)) << key;
  // Also lists keys that must be absent, so that storing a further one of these fields is noticed.
  for (const char* key : {"linkExternal", "collectionId", "tilePosition", "tileGroupName"})
    EXPECT_FALSE(platform::find(*fields, key)) << key;

  auto back = ContentRecordArchive::unarchivedTile(*data);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->tileId(), 9u);
  EXPECT_EQ(back->type(), 3);
  EXPECT_EQ(back->accessLevel(), 1u);
  EXPECT_EQ(back->height(), 2u);
  EXPECT_EQ(back->width(), 3u);
  EXPECT_EQ(back->expiryDate(), platform::Date{kStartDate});
  EXPECT_EQ(back->linkValue(), "v9");
  EXPECT_EQ(back->linkType(), "video");
  EXPECT_EQ(back->playListId(), "pl");
  // The fields from here to the group position were set or parsed before archiving, so their empty
  // texts and zeros show they were left out rather than never filled. The playlist id just above
  // is the exception that is kept.
  EXPECT_EQ(back->linkExternal(), "");
  EXPECT_EQ(back->collectionId(), "");
  EXPECT_EQ(back->collectionName(), "");
  EXPECT_EQ(back->tileGroupName(), "");
  EXPECT_EQ(back->tilePosition(), 0u);
  EXPECT_EQ(back->tileGroupPosition(), 0u);
  ASSERT_TRUE(back->images());
  ASSERT_EQ(back->images()->size(), 1u);
  EXPECT_EQ((*back->images())[0]->imageQuality(), "q");
  EXPECT_EQ((*back->images())[0]->imagewidth(), 2u);
  EXPECT_EQ(back->videoData()->videoId(), "v9");
  EXPECT_EQ(back->videoData()->videoType(), 1);
  // The video's title is the tile's "T", which was written into the record during parsing and so
  // is stored with it.
  EXPECT_EQ(back->videoData()->videoTitle(), "T");
  EXPECT_EQ(back->videoData()->rating(), "") << "the rating is not stored";
  EXPECT_EQ(back->showDataModel()->showId(), "s9");
  EXPECT_EQ(back->gameDataModel()->gameId(), "g9");
  EXPECT_TRUE(back->gameDataModel()->updateRequired());
  EXPECT_EQ(back->linkDataModel()->linkId(), "9");
  // The external flag is lost on the tile but kept by its link record, so after decoding the two
  // differ: "" against "1".
  EXPECT_EQ(back->linkDataModel()->external(), "1");

  // The second tile has no child records and no images, which checks that null records and an
  // empty list survive archiving.
  auto list = ContentRecordArchive::archivedTiles({tile, TileDataModel::initWithDictionary(json("{}"))});
  ASSERT_TRUE(list);
  auto tiles = ContentRecordArchive::unarchivedTiles(*list);
  ASSERT_TRUE(tiles);
  EXPECT_EQ(tiles->size(), 2u);
}

// Decoding gives nothing at all for bad data, never a partly filled tile. The cases are cut-off
// bytes, empty input, bytes that are no archive, a foreign class, a text in place of a record, and
// a list archive.
TEST_F(TileDataModelTest, DamagedOrForeignArchivesDecodeToNothing) {
  auto tile = TileDataModel::initWithDictionary(json(R"({"id":1,"video":{"id":"v"}})"));
  auto data = *ContentRecordArchive::archivedTile(tile);
  // Keeps the first half of the bytes, so the beginning is still genuine and the archive breaks
  // off in the middle.
  platform::Bytes truncated(data.begin(), data.begin() + static_cast<long>(data.size() / 2));
  EXPECT_FALSE(ContentRecordArchive::unarchivedTile(truncated));
  EXPECT_FALSE(ContentRecordArchive::unarchivedTile(platform::Bytes{}));
  EXPECT_FALSE(ContentRecordArchive::unarchivedTiles(platform::Bytes{'x'}));

  // A class outside the allow-list, or a string where a record belongs, rejects the whole archive.
  auto plist = *platform::PropertyList::read(data);
  Value foreign = plist;
  // Only the class name of the nested video is changed; the tile around it stays valid, and still
  // the whole archive has to be refused.
  foreign["$top"]["root"]["$fields"]["videoData"]["$class"] = "SomethingElse";
  EXPECT_FALSE(ContentRecordArchive::unarchivedTile(*platform::PropertyList::writeBinary(foreign)));
  Value wrongKind = plist;
  wrongKind["$top"]["root"]["$fields"]["videoData"] = "text";
  EXPECT_FALSE(ContentRecordArchive::unarchivedTile(*platform::PropertyList::writeBinary(wrongKind)));
  // An archive of a list is not a tile.
  EXPECT_FALSE(ContentRecordArchive::unarchivedTile(*ContentRecordArchive::archivedTiles({tile})));
}

// Pins down which parts of a copy are independent. Pointer comparisons show what is shared, and
// changes made afterwards show whether they reach the other tile.
TEST_F(TileDataModelTest, CopySharesShowGameAndLinkButNotTheVideo) {
  auto tile = TileDataModel::initWithDictionary(json(R"({"id":5,"type":"show","title":"T",
      "link":{"value":"x","external":true},"show":{"id":"s"},"video":{"id":"v"},"game":{"id":"g"},
      "images":{"image":[{"value":"u"}]}})"));
  // Positions are set to non-zero values so that the zeros expected on the copy mean something;
  // the group and collection names are set because they must be carried over.
  tile->setTilePosition(3);
  tile->setTileGroupPosition(2);
  tile->setTileGroupName("G");
  tile->setCollectionName("C");
  tile->videoData()->setClosedCaptionsEnabled(true);
  auto copy = tile->copy();
  EXPECT_EQ(copy->tileId(), 5u);
  EXPECT_EQ(copy->type(), 4);
  EXPECT_EQ(copy->tileGroupName(), "G");
  EXPECT_EQ(copy->collectionName(), "C");
  EXPECT_EQ(copy->linkValue(), "x");
  EXPECT_EQ(copy->linkExternal(), "");
  EXPECT_EQ(copy->tilePosition(), 0u);
  EXPECT_EQ(copy->tileGroupPosition(), 0u);
  EXPECT_EQ(copy->showDataModel(), tile->showDataModel());
  EXPECT_EQ(copy->gameDataModel(), tile->gameDataModel());
  EXPECT_EQ(copy->linkDataModel(), tile->linkDataModel());
  EXPECT_NE(copy->videoData(), tile->videoData());
  // The video is a new record, but not an exact one: the closed-captions switch set above is back
  // to off in the copy.
  EXPECT_FALSE(copy->videoData()->closedCaptionsEnabled());
  // A change to the copied video must not reach the original, whereas the show's title two lines
  // below must, since both tiles hold the same show record.
  copy->videoData()->setVideoTitle("changed");
  EXPECT_EQ(tile->videoData()->videoTitle(), "T");
  copy->showDataModel()->setTitle("seen by both");
  EXPECT_EQ(tile->showDataModel()->title(), "seen by both");
  EXPECT_NE(copy->images(), tile->images());
  // The lists differ but their elements are the same objects, so changing a picture would show in
  // both tiles, while clearing one list leaves the other at 1.
  EXPECT_EQ((*copy->images())[0], (*tile->images())[0]);
  copy->images()->clear();
  EXPECT_EQ(tile->images()->size(), 1u);
}

}  // namespace
