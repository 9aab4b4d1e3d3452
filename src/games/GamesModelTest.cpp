// The games tab's model: which module replies hold games, how module answers are counted into one ending
// per layout (failures included), the game reply's forms, and the deep-link game tile.

#include "config/ServiceCallManager.h"
#include "config/TileDataModel.h"
#include "games/DeepLinkGameModel.h"
#include "games/GamesModel.h"
#include "platform/clients/RMQConfiguration.h"
#include "testing/BackendFixture.h"
#include "testing/JsonText.h"

#include <string>
#include <vector>

namespace {

using platform::Value;

// What a delegate heard, in order: "layout:N", "all:<ids with games>", "none", "game:<id>" or "game:-".
struct Recorder : GameModelDelegate, DeepLinkGameModelDelegate {
  std::vector<std::string> heard;
  void layoutDataReady(const Value& modules) override { heard.push_back("layout:" + std::to_string(modules.size())); }
  void onAllModuleComponentsReady(const Value& modules) override {
    std::string ids;
    for (const auto& m : modules)
      if (GamesModel::moduleHasAvailableGames(m)) ids += (ids.empty() ? "" : ",") + m.value("id", "");
    heard.push_back("all:" + ids);
  }
  void onNoAvailableGames() override { heard.push_back("none"); }
  void gameDataReady(const std::shared_ptr<GameDataModel>& g) override { heard.push_back("game:" + (g ? g->gameId() : "-")); }
  void onLaunchGame() override { heard.push_back("launch"); }
};

Value layoutOf(std::initializer_list<const char*> ids) {
  Value modules = Value::array();
  for (const char* id : ids) modules.push_back({{"id", id}, {"type", "tilegroup"}});
  modules.push_back({{"id", "slides"}, {"type", "slideshow"}});
  return {{"type", "games"}, {"modules", modules}};
}

Value moduleWithGames(const char* id) { return json(std::string(R"({"id":")") + id + R"(","tilegroup":{"tiles":{"tile":[{"game":{"id":"g1"}}]}}})"); }
Value moduleWithout(const char* id) { return json(std::string(R"({"id":")") + id + R"(","tilegroup":{"tiles":{"tile":[]}}})"); }

class GamesModelTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    fresh();
  }
  void fresh() {
    recorder_ = std::make_shared<Recorder>();
    model_ = GamesModel::init();
    model_->setGameModelDelegate(recorder_);
  }
  void reply(const Value& v, ServiceRequestId id) { model_->onDataReadyResponseRequestId(net::ResponseObject::json(v), std::nullopt, id); }
  void fail(ServiceRequestId id) { model_->onRequestFailedWithRequestId(platform::Error::make("test", -1011), id); }
  std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
  std::shared_ptr<GamesModel> model_;
};

TEST_F(GamesModelTest, WhichModuleRepliesHoldGames) {
  struct Case {
    const char* module;
    bool games;
  } cases[] = {
      {R"({"tilegroup":{"tiles":{"tile":[{"game":{"id":"g"}}]}}})", true},
      {R"({"tilegroup":{"tiles":{"tile":{"game":{"id":"g"}}}}})", true},
      {R"({"tilegroup":{"tiles":{"tile":[{"title":"a"},{"game":{"id":"g"}}]}}})", true},
      {R"({"tilegroup":{"tiles":{"tile":[{"game":7}]}}})", true},
      // Tiles whose games are all missing or empty hold no game.
      {R"({"tilegroup":{"tiles":{"tile":[{"title":"a"},{"title":"b"}]}}})", false},
      {R"({"tilegroup":{"tiles":{"tile":[{"game":null},{"game":""},{"game":[]},{"game":{}}]}}})", false},
      {R"({"tilegroup":{"tiles":{"tile":[]}}})", false},
      {R"({"id":"m"})", false},
      {R"([])", false},
  };
  for (const auto& c : cases) EXPECT_EQ(GamesModel::moduleHasAvailableGames(json(c.module)), c.games) << c.module;
}

TEST_F(GamesModelTest, EachLayoutEndsOnceWhenEveryModuleAnswered) {
  // Steps: L<ids> a layout, +id a module with games, -id one without, !  a failed module request.
  struct Case {
    std::vector<std::string> steps;
    std::vector<std::string> heard;
  } cases[] = {
      {{"L", "-a", "-b", "-c"}, {"layout:3", "none"}},
      {{"L", "-a", "+b", "-c"}, {"layout:3", "all:b"}},
      // A failed module still counts: the round ends.
      {{"L", "+a", "!", "-c"}, {"layout:3", "all:a"}},
      {{"L", "!", "!", "!"}, {"layout:3", "none"}},
      // A new layout starts a new round: answers of the earlier one do not end it early, and its games do
      // not make the new round's modules count as holding games.
      {{"L", "+a", "L", "-a", "-b", "-c"}, {"layout:3", "layout:3", "none"}},
      // A reply that names a module the layout does not list still answers its request: the round ends, and
      // its games are shown nowhere.
      {{"L", "-a", "+x", "+c"}, {"layout:3", "all:c"}},
      {{"L", "+x", "-b", "-c"}, {"layout:3", "none"}},
  };
  for (const auto& c : cases) {
    fresh();
    for (const auto& s : c.steps) {
      if (s == "L") reply(layoutOf({"a", "b", "c"}), RequestId::kLayout);
      else if (s == "!") fail(RequestId::kModule);
      else if (s[0] == '+') reply(moduleWithGames(s.c_str() + 1), RequestId::kModule);
      else reply(moduleWithout(s.c_str() + 1), RequestId::kModule);
    }
    EXPECT_EQ(recorder_->heard, c.heard) << ::testing::PrintToString(c.steps);
  }
}

TEST_F(GamesModelTest, ALayoutWithoutTileGroupsEndsAtOnce) {
  reply(json(R"({"type":"games","modules":[{"id":"s","type":"slideshow"}]})"), RequestId::kLayout);
  EXPECT_EQ(recorder_->heard, (std::vector<std::string>{"layout:0", "none"}));
}

TEST_F(GamesModelTest, GameReplies) {
  struct Case {
    const char* reply;
    const char* heard;
  } cases[] = {
      {R"({"games":{"game":{"@id":"g1"}}})", "game:g1"},
      {R"({"games":{"game":[{"id":"g2"},{"id":"g3"}]}})", "game:g2"},
      {R"({"games":{"game":[]}})", "game:-"},
      {R"({"games":{}})", "game:-"},
      {R"({"other":1})", "game:-"},
  };
  for (const auto& c : cases) {
    recorder_->heard.clear();
    reply(json(c.reply), RequestId::kGame);
    EXPECT_EQ(recorder_->heard, std::vector<std::string>{c.heard}) << c.reply;
  }
  EXPECT_EQ(model_->gameData()->gameId(), "g2") << "the last record received stays";
  recorder_->heard.clear();
  fail(RequestId::kGame);
  EXPECT_EQ(recorder_->heard, std::vector<std::string>{"game:-"}) << "a failed game request is answered as no game";
}

TEST_F(GamesModelTest, ADeepLinkedGameBecomesALaunchTileFromTheService) {
  ServiceCallManager::instance()->setConfig(clients::RMQConfiguration::fromDocument(servedConfiguration("004")));
  auto link = DeepLinkGameModel::init();
  link->setDelegate(recorder_);
  link->getGameData("g004catch");
  ASSERT_TRUE(runUntil([&] { return !recorder_->heard.empty(); }));
  EXPECT_EQ(recorder_->heard, std::vector<std::string>{"launch"});
  auto tile = link->tileData();
  EXPECT_EQ(tile->type(), TileTypeGame);
  EXPECT_EQ(tile->linkType(), "game");
  EXPECT_EQ(tile->linkValue(), "g004catch");
  EXPECT_EQ(tile->accessLevel(), 0u);
  EXPECT_EQ(tile->gameDataModel()->orientation(), "landscape");
  EXPECT_NE(tile->gameDataModel()->gameUrl().find("/web/games/catch.html"), std::string::npos);
  auto sent = requestsTo("/games");
  ASSERT_EQ(sent.size(), 1u);

  // A game the service does not know is dropped without a word.
  recorder_->heard.clear();
  link->getGameData("g-none");
  ASSERT_TRUE(runUntil([&] { return requestsTo("/games").size() == 2; }));
  runUntil([] { return false; }, 0.2);
  EXPECT_TRUE(recorder_->heard.empty());
}

}  // namespace
