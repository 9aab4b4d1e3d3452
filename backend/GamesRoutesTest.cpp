// What each brand's games tab holds as the back end serves it: a games layout of tile-group modules whose game
// tiles the games service knows by id, each record naming one of our game pages (served, with the brand's
// game configuration), one game that needs a newer application version, and no record for an unknown id.

#include "backend/Services.h"
#include "platform/foundation/Value.h"
#include "testing/BackendFixture.h"

#include <functional>
#include <httplib.h>
#include <gtest/gtest.h>

namespace {

using platform::Value;

class GamesRoutesTest : public BackendTest {
 protected:
  std::pair<int, std::string> fetch(const std::string& pathAndQuery) {
    httplib::Client c("127.0.0.1", std::stoi(baseUrl().substr(baseUrl().rfind(':') + 1)));
    auto r = c.Get(pathAndQuery);
    if (!r) return {0, {}};
    return {r->status, r->body};
  }
  Value get(const std::string& pathAndQuery) {
    auto [status, body] = fetch(pathAndQuery);
    EXPECT_EQ(status, 200) << pathAndQuery;
    return platform::parseJson(body).value_or(Value());
  }
  // The path of one of our addresses ("{base}" already replaced).
  std::string pathOf(const std::string& url) {
    EXPECT_EQ(url.rfind(baseUrl(), 0), 0u) << url;
    return url.substr(baseUrl().size());
  }
};

TEST_F(GamesRoutesTest, EveryBrandsGamesTabLeadsToPlayablePages) {
  for (const char* net : {"004", "009", "008"}) {
    SCOPED_TRACE(net);
    std::string who = std::string("brand=") + net + "&device=003_1";
    Value layout = get("/layout?" + who + "&authlevel=0&type=games");
    ASSERT_TRUE(layout["modules"].is_array());
    int games = 0, updates = 0;
    for (const auto& entry : layout["modules"]) {
      EXPECT_EQ(entry.value("type", ""), "tilegroup");
      Value module = get("/module/" + entry.value("id", "") + "?" + who);
      for (const auto& tile : module["tilegroup"]["tiles"]["tile"]) {
        std::string id = tile["game"].value("id", "");
        Value reply = get("/games?" + who + "&game=" + id + "&show=-1");
        const Value& game = reply["games"]["game"];
        ASSERT_TRUE(game.is_object()) << id;
        EXPECT_EQ(game.value("@id", ""), id);
        EXPECT_EQ(game.value("title", ""), tile.value("title", ""));
        std::string page = game["assets"]["asset"][0].value("$", "");
        EXPECT_EQ(fetch(pathOf(page)).first, 200) << page;
        Value config = get(pathOf(game.value("config", "")));
        EXPECT_TRUE(config["colors"]["primary"].is_string());
        ++games;
        if (game.value("updaterequired", false)) ++updates;
      }
    }
    EXPECT_GE(games, 3);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(get("/games?" + who + "&game=g-unknown&show=-1"), (Value{{"games", Value::object()}}));
  }
  EXPECT_EQ(fetch("/web/games/game-common.js").first, 200);
}

// The games a slide or a tile names outside the games tab: every slide, featured tile and show tile that links
// to a game names one the games service knows, so a tap on it plays.
TEST_F(GamesRoutesTest, EveryGameThatASlideOrTileNamesIsKnown) {
  const std::pair<const char*, const char*> brands[] = {{"004", "s-1001"}, {"009", "s-2001"}, {"008", "s-3001"}};
  for (auto [net, show] : brands) {
    SCOPED_TRACE(net);
    std::string who = std::string("brand=") + net + "&device=003_1";
    std::vector<std::string> ids;
    std::function<void(const Value&)> collect = [&](const Value& v) {
      if (v.is_object()) {
        const Value* link = platform::find(v, "link");
        if (link && link->is_object() && link->value("type", "") == "game") ids.push_back(link->value("value", ""));
        const Value* game = platform::find(v, "game");
        if (game && game->is_object()) ids.push_back(game->value("id", ""));
      }
      if (v.is_object() || v.is_array())
        for (const auto& child : v) collect(child);
    };
    for (std::string module : {std::string("featured-slideshow"), std::string("featured-games"),
                               std::string("show-") + show + "-games"})
      collect(get("/module/" + module + "?" + who));
    EXPECT_GE(ids.size(), 2u);
    for (const auto& id : ids) {
      Value reply = get("/games?" + who + "&game=" + id + "&show=-1");
      const Value* game = platform::findPath(reply, "games.game");
      EXPECT_TRUE(game && game->is_object()) << id;
    }
  }
}

}  // namespace
