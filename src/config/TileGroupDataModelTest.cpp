// Tile groups from module replies and from lists of tiles; end-card entries.

#include "config/EndCardDataModel.h"
#include "config/TileGroupDataModel.h"
#include "testing/ZelvorTest.h"
#include "testing/JsonText.h"

#include <stdexcept>

namespace {

using platform::Value;

class TileGroupDataModelTest : public ZelvorTest {};

// One full module at position 2, to show which level each value comes from. The module title and
// the tilegroup title differ on purpose, so that a mix-up between them would fail. The three tiles
// cover a collection with an id, no collection, and a collection with an empty id.
TEST_F(TileGroupDataModelTest, TilesTakeTheGroupFields) {
  auto group = TileGroupDataModel::initWithDictionaryAtPosition(json(R"({"id":"m1","title":"Module title",
      "type":"tilegroup","description":"d","tilegroup":{"title":"Shown title","backgroundcolor":"#2C87D5",
      "fontcolor":"red","accesslevel":"1","template":"grid","tileflow":"float","playlistid":"pl-1",
      "titleimages":{"image":[{"value":"t1"}]},
      "tiles":{"tile":[{"id":1,"collection":{"id":"c-1"}},{"id":2},{"id":3,"collection":{"id":""}}]}}})"), 2);
  EXPECT_EQ(group->moduleId(), "m1");
  EXPECT_EQ(group->title(), "Module title");
  EXPECT_EQ(group->tileGroupTitle(), "Shown title");
  EXPECT_EQ(group->type(), "tilegroup");
  EXPECT_EQ(group->tileGroupDescription(), "d");
  EXPECT_EQ(group->accessLevel(), 1u);
  EXPECT_EQ(group->tileGroupTemplate(), "grid");
  EXPECT_EQ(group->tileflow(), "float");
  EXPECT_EQ(group->tileType(), 0u);
  EXPECT_EQ(group->tilesTotal(), 0u) << "no total in the reply, whatever the tiles";
  ASSERT_TRUE(group->tileGroupTitleBackgroundColor());
  EXPECT_EQ(*group->tileGroupTitleBackgroundColor(), ui::Color::fromRgb(0x2C87D5));
  EXPECT_FALSE(group->tileGroupTitleFontColor()) << "a colour word is not hex";
  // Asserted rather than expected, because the next line reads through the optional and would have
  // nothing to read if it were empty.
  ASSERT_TRUE(group->titleImages());
  EXPECT_EQ((*group->titleImages())[0]->imageURL(), "t1");
  ASSERT_EQ(group->tiles()->size(), 3u);
  for (unsigned long i = 0; i < 3; ++i) {
    const auto& tile = (*group->tiles())[i];
    // Index 0 must give position 1, while the group position stays 2 for all three tiles.
    EXPECT_EQ(tile->tilePosition(), i + 1);
    EXPECT_EQ(tile->tileGroupPosition(), 2u);
    EXPECT_EQ(tile->tileGroupName(), "Module title");
    EXPECT_EQ(tile->tileGroupType(), "tilegroup");
    EXPECT_EQ(tile->playListId(), "pl-1");
  }
  EXPECT_EQ((*group->tiles())[0]->collectionId(), "c-1");
  EXPECT_EQ((*group->tiles())[1]->collectionId(), "");
  EXPECT_EQ((*group->tiles())[2]->collectionId(), "");
}

// Each case is the text of a tilegroup dictionary, wrapped in a module before parsing. A total
// given as the text "12" reads as the number 12 although one tile is listed, and a null total
// reads as 0. An image list that is empty, null or missing must leave the title images without a
// value, while one empty image dictionary is enough to set them.
TEST_F(TileGroupDataModelTest, TotalsTitleImagesAndWrongKinds) {
  struct Case {
    const char* tilegroup;
    unsigned long total;
    bool titleImages;
    size_t tiles;
  } cases[] = {
      {R"({"tiles":{"total":"12","tile":[{}]}})", 12, false, 1},
      {R"({"tiles":{"total":null}})", 0, false, 0},
      {R"({"titleimages":{"image":[]}})", 0, false, 0},
      {R"({"titleimages":{"image":null}})", 0, false, 0},
      {R"({"titleimages":{}})", 0, false, 0},
      {R"({"titleimages":{"image":[{}]}})", 0, true, 0},
      {R"({})", 0, false, 0},
  };
  for (const auto& c : cases) {
    auto group =
        TileGroupDataModel::initWithDictionaryAtPosition(json(std::string(R"({"tilegroup":)") + c.tilegroup + "}"), 0);
    EXPECT_EQ(group->tilesTotal(), c.total) << c.tilegroup;
    EXPECT_EQ(group->titleImages().has_value(), c.titleImages) << c.tilegroup;
    EXPECT_EQ(group->tiles()->size(), c.tiles) << c.tilegroup;
  }
  // Each reply has the wrong kind at a different place: the tile list, a single tile, the image
  // list, the tilegroup, the tiles dictionary and the module itself.
  for (const char* bad : {R"({"tilegroup":{"tiles":{"tile":{"id":1}}}})", R"({"tilegroup":{"tiles":{"tile":[3]}}})",
                          R"({"tilegroup":{"titleimages":{"image":{"value":"x"}}}})", R"({"tilegroup":"x"})",
                          R"({"tilegroup":{"tiles":[1]}})", R"("module")"}) {
    EXPECT_THROW(TileGroupDataModel::initWithDictionaryAtPosition(json(bad), 1), std::invalid_argument) << bad;
  }
}

TEST_F(TileGroupDataModelTest, GroupFromAListSharesIt) {
  auto tiles = std::make_shared<TileGroupDataModel::Tiles>(4, nullptr);
  // The list starts as four null pointers, so each is given a tile of its own.
  for (auto& t : *tiles) t = std::make_shared<TileDataModel>();
  auto group = TileGroupDataModel::initWithArray(tiles);
  EXPECT_EQ(group->tilesTotal(), 4u);
  EXPECT_EQ(group->tileType(), 0u);
  // Appended through the caller's pointer after the group was made: the group must then show five
  // tiles, which a copied list would not.
  tiles->push_back(std::make_shared<TileDataModel>());
  EXPECT_EQ(group->tiles()->size(), 5u);
}

TEST_F(TileGroupDataModelTest, EndCardEntryHoldsTileAndGroup) {
  EndCardDataModel entry;
  auto group = std::make_shared<clients::RMQTileGroup>();
  group->id = "end";
  entry.setTileGroup(group);
  entry.setEndCardTile(clients::RMQVideoTile::fromDocument(json(R"({"type":"video","id":3})")));
  EXPECT_EQ(entry.tileGroup()->id, "end");
  // The tile's source document stays reachable through raw, where the id is still a number.
  EXPECT_EQ(entry.endCardTile()->raw["id"], 3);
}

}  // namespace
