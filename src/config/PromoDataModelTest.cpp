// The end-card promo request through the content library, and the end-card items of its layout.

#include "config/PromoDataModel.h"
#include "config/ServiceCallManager.h"
#include "platform/clients/RMQConfiguration.h"
#include "testing/BackendFixture.h"

namespace {

using platform::Value;

struct EndCardRecorder : PromoDataModelDelegate {
  void onEndCardTilesReady(const std::vector<std::shared_ptr<EndCardDataModel>>& items) override {
    calls.push_back(items);
  }
  std::vector<std::vector<std::shared_ptr<EndCardDataModel>>> calls;
};

class PromoDataModelTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    Value doc = {{"webServices", {{"layout", {{"url", baseUrl() + "/layout"}}}}}};
    ServiceCallManager::instance()->setConfig(clients::RMQConfiguration::fromDocument(doc));
    model_ = std::make_shared<PromoDataModel>();
    recorder_ = std::make_shared<EndCardRecorder>();
    model_->setDelegate(recorder_);
  }
  std::string field(const backend::RequestRecord& r, const std::string& key) {
    auto it = r.query.find(key);
    return it == r.query.end() ? "<none>" : it->second;
  }
  std::shared_ptr<PromoDataModel> model_;
  std::shared_ptr<EndCardRecorder> recorder_;
};

TEST_F(PromoDataModelTest, RequestsTheEndCardLayoutOfTheVideo) {
  auto tile = std::make_shared<TileDataModel>();
  tile->setVideoData(std::make_shared<VideoDataModel>());
  tile->videoData()->setVideoId("v-42");
  tile->setPlayListId("pl-3");
  model_->requestPromoForTileDataModel(tile);
  ASSERT_TRUE(runUntil([&] { return !recorder_->calls.empty(); }));
  auto request = services().requests().back();
  EXPECT_EQ(request.path, "/layout");
  EXPECT_EQ(field(request, "type"), "13");
  EXPECT_EQ(field(request, "playlist"), "pl-3");
  EXPECT_EQ(field(request, "video"), "v-42");
  ASSERT_FALSE(recorder_->calls[0].empty());
  for (const auto& item : recorder_->calls[0]) {
    EXPECT_EQ(platform::stringOr(item->endCardTile(), "type"), "video");
    ASSERT_TRUE(item->tileGroup());
    EXPECT_EQ(item->tileGroup()->id, "endcard");
  }
}

TEST_F(PromoDataModelTest, TileWithoutPlaylistOrVideo) {
  model_->requestPromoForTileDataModel(std::make_shared<TileDataModel>());
  ASSERT_TRUE(runUntil([&] { return !recorder_->calls.empty(); }));
  auto request = services().requests().back();
  EXPECT_EQ(field(request, "playlist"), "-1");
  EXPECT_EQ(field(request, "video"), "");
}

TEST_F(PromoDataModelTest, OnlyVideoTilesOfTheFirstTileGroup) {
  auto first = std::make_shared<clients::RMQTileGroup>();
  first->tiles = Value::array({{{"type", "video"}, {"id", 1}}, {{"type", "show"}, {"id", 2}}, {{"type", "video"}, {"id", 3}},
                               {{"type", "game"}, {"id", 4}}, {{"type", "video"}, {"id", 5}}});
  auto second = std::make_shared<clients::RMQTileGroup>();
  second->tiles = Value::array({{{"type", "video"}, {"id", 9}}});
  model_->handleModules(std::vector<std::shared_ptr<clients::RMQLayoutModule>>{first, second});
  ASSERT_EQ(recorder_->calls.size(), 1u);
  ASSERT_EQ(recorder_->calls[0].size(), 3u);
  EXPECT_EQ(recorder_->calls[0][1]->endCardTile()["id"], 3);
  EXPECT_EQ(recorder_->calls[0][2]->tileGroup(), first);

  model_->handleModules(std::nullopt);
  model_->handleModules(std::vector<std::shared_ptr<clients::RMQLayoutModule>>{});
  ASSERT_EQ(recorder_->calls.size(), 3u);
  EXPECT_TRUE(recorder_->calls[1].empty());
  EXPECT_TRUE(recorder_->calls[2].empty());
  model_->handleModules(std::vector<std::shared_ptr<clients::RMQLayoutModule>>{
      std::make_shared<clients::RMQLayoutModule>(), first});
  EXPECT_EQ(recorder_->calls.size(), 3u) << "a first module that is not a tile group tells nobody";
}

}  // namespace
