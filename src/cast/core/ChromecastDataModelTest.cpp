// The cast request model's play-manifest form and its "X-Forwarded-For" value.

#include "cast/core/ChromecastDataModel.h"
#include "config/VideoDataModel.h"
#include "playback/VideoManager.h"
#include "testing/ZelvorTest.h"

namespace {

class ChromecastDataModelTest : public ZelvorTest {};

TEST_F(ChromecastDataModelTest, ForwardedForTakesOnlyAnIpLiteral) {
  struct Case {
    std::optional<std::string> reported;
    std::optional<std::string> header;
  } cases[] = {
      {"192.168.1.20", "192.168.1.20"},
      {"fe80::1", "fe80::1"},
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {"tv.example.com", std::nullopt},
      {"10.0.0.1\r\nX-Injected: 1", std::nullopt},
      {"10.0.0.1\n", std::nullopt},
      {" 10.0.0.1", std::nullopt},
      {"10.0.0.1:8009", std::nullopt},
      {"10.0.0.1, 10.0.0.2", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChromecastDataModel::forwardedForValue(c.reported), c.header) << c.reported.value_or("(none)");
}

TEST_F(ChromecastDataModelTest, PlayManifestForm) {
  auto video = VideoManager::instance();
  video->setAdobeAuthToken("tok");
  video->setAdobeResource("res");
  auto tile = [](long type) {
    auto t = std::make_shared<TileDataModel>();
    auto v = std::make_shared<VideoDataModel>();
    v->setVideoType(type);
    t->setVideoData(v);
    return t;
  };
  struct Case {
    const char* name;
    unsigned long kind;
    bool live;
    long videoType;
    std::optional<std::string> videoId;
    platform::Value expected;  // besides brand, device, cdn and prefBitrate
  } cases[] = {
      {"free video", 9, false, 0, "v1", {{"video_type", "lf"}, {"video_id", "v1"}}},
      {"short form", 9, false, 1, "v1", {{"video_type", "sf"}, {"video_id", "v1"}}},
      {"type 3", 9, false, 3, "v1", {{"video_type", "es"}, {"video_id", "v1"}}},
      {"locked video", 10, false, 2, "v1",
       {{"video_type", "mp"}, {"auth_flag", "1"}, {"mvpd", ""}, {"adobe_requestor_id", ""}, {"adobe_resource_id", "res"},
        {"token_type", "ap"}, {"token", "tok"}, {"video_id", "v1"}}},
      {"live channel", 10, true, 0, std::nullopt,
       {{"video_type", "lv"}, {"auth_flag", "1"}, {"mvpd", ""}, {"adobe_requestor_id", ""}, {"adobe_resource_id", "res"},
        {"token_type", "ap"}, {"token", "tok"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    video->setIsLiveVideo(c.live);
    auto model = ChromecastDataModel::init();
    model->setTileDataModel(c.live ? nullptr : tile(c.videoType));
    auto form = model->playManifestParameters(c.kind, c.videoId);
    EXPECT_EQ(form["device"], "013");
    EXPECT_EQ(form["cdn"], "ec");
    EXPECT_EQ(form["prefBitrate"], "8");
    EXPECT_TRUE(form.contains("brand"));
    for (auto& [k, v] : c.expected.items()) EXPECT_EQ(form[k], v) << k;
    EXPECT_EQ(form.size(), c.expected.size() + 4);
  }
}

}  // namespace
