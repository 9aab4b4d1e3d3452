// The back end's tile groups, read by the tile records: every brand serves every kind of tile and link the
// application knows, and every tile parses.

#include "config/TileDataModel.h"
#include "platform/net/HttpSessionManager.h"
#include "testing/BackendFixture.h"

#include <set>

class ServedTilesTest : public BackendTest {};

// Reads two modules per brand and collects the tile and link types over both, so a type may be
// served by either one. Both sets start afresh for each brand, so one brand cannot make up for a
// gap in another.
TEST_F(ServedTilesTest, EveryBrandServesEveryTileAndLinkType) {
  const std::set<long> allTypes = {TileTypeVideo, TileTypeGame,  TileTypeGames, TileTypeClip,
                                   TileTypeShow,  TileTypeShows, TileTypeLink,  TileTypeCollection};
  for (const char* brand : {"004", "009", "008"}) {
    SCOPED_TRACE(brand);
    std::set<long> tileTypes, linkTypes;
    for (const char* module : {"featured-new", "featured-shows"}) {
      bool done = false;
      platform::Value reply;
      auto session = net::HttpSessionManager::manager();
      // Both handlers set done, so a failed request ends the wait too; reply then stays null and
      // the check on the tiles names the module. They write to locals of this loop, which is why
      // the wait comes before anything else.
      session->GET(baseUrl() + "/module/" + module, {{"brand", brand}, {"device", "003_1"}, {"authlevel", "1"}},
                   [&](const auto&, const net::ResponseObject& r) {
                     if (r.json()) reply = *r.json();
                     done = true;
                   },
                   [&](const auto&, const platform::Error&) { done = true; });
      ASSERT_TRUE(runUntil([&] { return done; }, 10));
      const platform::Value* tiles = platform::findPath(reply, "tilegroup.tiles.tile");
      ASSERT_TRUE(tiles && tiles->is_array()) << module;
      for (const auto& t : *tiles) {
        auto tile = TileDataModel::initWithDictionary(t);
        ASSERT_TRUE(tile);
        tileTypes.insert(tile->type());
        // A link type the application does not know is left out of the set.
        if (auto linkType = TileDataModel::tileTypeForString(tile->linkType())) linkTypes.insert(*linkType);
      }
    }
    EXPECT_EQ(tileTypes, allTypes);
    EXPECT_EQ(linkTypes, allTypes);
  }
}
