// The end-card promo request through the content library, and the end-card items of its layout.

#include "config/PromoDataModel.h"
#include "config/ServiceCallManager.h"
#include "platform/clients/RMQConfiguration.h"
#include "testing/BackendFixture.h"

namespace {

using platform::Value;

// Stores each delivery as its own entry, so that a test can tell a call with an empty list from no
// call at all.
struct EndCardRecorder : PromoDataModelDelegate {
  void onEndCardTilesReady(const std::vector<std::shared_ptr<EndCardDataModel>>& items) override {
    calls.push_back(items);
  }
  std::vector<std::vector<std::shared_ptr<EndCardDataModel>>> calls;
};

// Gives each test a fresh model wired to a recorder, and a configuration whose layout service
// points at the test back end.
class PromoDataModelTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    Value doc = {{"webServices", {{"layout", {{"url", baseUrl() + "/layout"}}}}},
                 {"features", {{"featuredPage", {{"params", {{"tileRequestBatchSize", 4}}}}}}}};
    // The manager is reached through instance() and outlives a single model, so its configuration
    // is set again before each test.
    ServiceCallManager::instance()->setConfig(clients::RMQConfiguration::fromDocument(doc));
    model_ = std::make_shared<PromoDataModel>();
    recorder_ = std::make_shared<EndCardRecorder>();
    // The model keeps its delegate weakly. The recorder_ member is the owner that keeps the
    // recorder alive until the reply comes.
    model_->setDelegate(recorder_);
  }
  std::string field(const backend::RequestRecord& r, const std::string& key) {
    auto it = r.query.find(key);
    return it == r.query.end() ? "<none>" : it->second;
  }
  std::shared_ptr<PromoDataModel> model_;
  std::shared_ptr<EndCardRecorder> recorder_;
};

// Follows one request from the tile's ids to the query the back end receives, then back through
// the parsed layout to the delivered items.
TEST_F(PromoDataModelTest, RequestsTheEndCardLayoutOfTheVideo) {
  auto tile = std::make_shared<TileDataModel>();
  tile->setVideoData(std::make_shared<VideoDataModel>());
  tile->videoData()->setVideoId("v-42");
  tile->setPlayListId("pl-3");
  model_->requestPromoForTileDataModel(tile);
  // The reply comes asynchronously. The assertion ends the test if nothing was delivered, before
  // calls[0] is read.
  ASSERT_TRUE(runUntil([&] { return !recorder_->calls.empty(); }));
  auto request = services().requests().back();
  EXPECT_EQ(request.path, "/layout");
  EXPECT_EQ(field(request, "type"), "13");
  EXPECT_EQ(field(request, "playlistid"), "pl-3");
  EXPECT_EQ(field(request, "videoid"), "v-42");
  // The 4 is the tileRequestBatchSize that SetUp puts in the configuration.
  EXPECT_EQ(field(request, "size"), "4");
  ASSERT_EQ(recorder_->calls[0].size(), 4u) << "the back end cuts the group to the batch size";
  for (const auto& item : recorder_->calls[0]) {
    ASSERT_TRUE(item->endCardTile());
    ASSERT_TRUE(item->tileGroup());
    EXPECT_EQ(item->tileGroup()->id, "endcard");
  }

  // The typed fields of the first served tile.
  const auto& group = *recorder_->calls[0][0]->tileGroup();
  EXPECT_EQ(group.title, "Up Next");
  EXPECT_EQ(group.playlistID, "pl-004-new");
  const auto& served = *recorder_->calls[0][0]->endCardTile();
  EXPECT_EQ(served.title, "Pip and the Paper Boats: Episode 101");
  ASSERT_EQ(served.images.size(), 1u);
  EXPECT_EQ(served.images[0].assetURL, baseUrl() + "/media/artwork/004-endcard-v-1001-101.png");
  ASSERT_TRUE(served.video);
  EXPECT_EQ(served.video->id, "v-1001-101");
  EXPECT_EQ(served.video->title, "Episode 101");
  ASSERT_TRUE(served.video->airTime);
  EXPECT_EQ(served.video->airTime->secondsSince1970, 1778878800.0);  // 2026-05-15 21:00:00 UTC
  EXPECT_EQ(served.video->episodeNumber, 101);
  EXPECT_EQ(served.video->duration, 24.0);  // the length of the stream it plays
  ASSERT_TRUE(served.video->show);
  EXPECT_EQ(served.video->show->title, "Pip and the Paper Boats");
  EXPECT_EQ(served.video->show->prefix, "S1");
}

// Parses a layout straight from text, without a request. The first tile holds values of the wrong
// kind, the second has no fields beyond its type, and the third has valid ones.
TEST_F(PromoDataModelTest, VideoTileFieldsOfTheWrongKindReadAsAbsent) {
  auto layout = clients::RMQLayout::fromDocument(Value::parse(R"({"modules":[{"type":"tilegroup","tiles":[
      {"type":"video","title":true,"images":[{"assetURL":null},"x",{"assetURL":"http://i/1.jpg"}],
       "video":{"id":42,"airTime":"yesterday","episodeNumber":"twelve","duration":"long","show":"none"}},
      {"type":"video"},
      {"type":"video","video":{"airTime":"2026-05-15T23:00:00+02:00","episodeNumber":3.0,"duration":90.5}}]}]})"));
  ASSERT_TRUE(layout && layout->modules && layout->modules->size() == 1u);
  auto group = std::dynamic_pointer_cast<clients::RMQTileGroup>(layout->modules->front());
  ASSERT_TRUE(group);
  ASSERT_EQ(group->tiles.size(), 3u);
  auto first = std::dynamic_pointer_cast<clients::RMQVideoTile>(group->tiles[0]);
  ASSERT_TRUE(first && first->video);
  EXPECT_EQ(first->title, std::nullopt);
  // Of the three entries only the text "x" is dropped. The object with a null assetURL stays as an
  // image without a URL, so the valid one is at index 1.
  ASSERT_EQ(first->images.size(), 2u) << "image entries that are not objects are skipped";
  EXPECT_EQ(first->images[0].assetURL, std::nullopt);
  EXPECT_EQ(first->images[1].assetURL, "http://i/1.jpg");
  // An id given as a number is read as its text, unlike the title, where a boolean counts as
  // absent.
  EXPECT_EQ(first->video->id, "42");
  EXPECT_EQ(first->video->airTime, std::nullopt);
  EXPECT_EQ(first->video->episodeNumber, std::nullopt);
  EXPECT_EQ(first->video->duration, std::nullopt);
  EXPECT_EQ(first->video->show, nullptr);
  auto bare = std::dynamic_pointer_cast<clients::RMQVideoTile>(group->tiles[1]);
  ASSERT_TRUE(bare);
  EXPECT_TRUE(bare->images.empty());
  EXPECT_EQ(bare->video, nullptr);
  auto third = std::dynamic_pointer_cast<clients::RMQVideoTile>(group->tiles[2]);
  ASSERT_TRUE(third && third->video && third->video->airTime);
  // 23:00 at +02:00 is 21:00 UTC, the same instant that the served tile carries in the first test.
  EXPECT_EQ(third->video->airTime->secondsSince1970, 1778878800.0);
  // A whole number written with a fraction part, 3.0, still counts as an episode number.
  EXPECT_EQ(third->video->episodeNumber, 3);
  EXPECT_EQ(third->video->duration, 90.5);
}

TEST_F(PromoDataModelTest, TileWithoutPlaylistOrVideo) {
  model_->requestPromoForTileDataModel(std::make_shared<TileDataModel>());
  ASSERT_TRUE(runUntil([&] { return !recorder_->calls.empty(); }));
  auto request = services().requests().back();
  EXPECT_EQ(field(request, "playlistid"), "-1");
  EXPECT_EQ(field(request, "videoid"), "");
}

TEST_F(PromoDataModelTest, OnlyVideoTilesOfTheFirstTileGroup) {
  // Builds "video" tiles as RMQVideoTile and the others as plain RMQTile. handleModules selects by
  // class through a dynamic cast and does not look at the type text.
  auto tile = [](const char* type, int id) -> std::shared_ptr<clients::RMQTile> {
    Value doc = {{"type", type}, {"id", id}};
    if (std::string(type) == "video") return clients::RMQVideoTile::fromDocument(doc);
    auto plain = std::make_shared<clients::RMQTile>();
    plain->type = type;
    plain->raw = doc;
    return plain;
  };
  auto first = std::make_shared<clients::RMQTileGroup>();
  // Tiles 1, 3 and 5 should remain in this order, so index 1 of the delivery is the tile with id
  // 3.
  first->tiles = {tile("video", 1), tile("show", 2), tile("video", 3), tile("game", 4), tile("video", 5)};
  auto second = std::make_shared<clients::RMQTileGroup>();
  second->tiles = {tile("video", 9)};
  // handleModules calls the delegate before it returns, so the results can be checked without
  // runUntil.
  model_->handleModules(std::vector<std::shared_ptr<clients::RMQLayoutModule>>{first, second});
  ASSERT_EQ(recorder_->calls.size(), 1u);
  ASSERT_EQ(recorder_->calls[0].size(), 3u);
  EXPECT_EQ(recorder_->calls[0][1]->endCardTile()->raw["id"], 3);
  EXPECT_EQ(recorder_->calls[0][2]->tileGroup(), first);

  // No modules and an empty module list each add one empty delivery, which takes the count from 1
  // to 3.
  model_->handleModules(std::nullopt);
  model_->handleModules(std::vector<std::shared_ptr<clients::RMQLayoutModule>>{});
  ASSERT_EQ(recorder_->calls.size(), 3u);
  EXPECT_TRUE(recorder_->calls[1].empty());
  EXPECT_TRUE(recorder_->calls[2].empty());
  // The valid group in second place must not be used instead: only the front module counts, and
  // the count stays at 3.
  model_->handleModules(std::vector<std::shared_ptr<clients::RMQLayoutModule>>{
      std::make_shared<clients::RMQLayoutModule>(), first});
  EXPECT_EQ(recorder_->calls.size(), 3u) << "a first module that is not a tile group tells nobody";
}

}  // namespace
