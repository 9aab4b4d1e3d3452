// The cast request model's play-manifest form and its "X-Forwarded-For" value, and its chain against the
// stand-in back end: every way it can end without a manifest reaches the delegate's failure path, and a show
// list that cannot be read costs only the pictures.

#include "cast/core/ChromecastDataModel.h"
#include "cast/ui/ChromecastVideoLoader.h"
#include "config/VideoDataModel.h"
#include "platform/foundation/Singletons.h"
#include "playback/PlaybackTest.h"
#include "playback/VideoManager.h"
#include "testing/ZelvorTest.h"

namespace {

// The tests on this fixture call the model's functions directly and send no request, so they need
// no back end; the chain has its own fixture below.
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
  // The token and resource are set for the free rows as well, so those rows also show that a form
  // of kind 9 leaves the authorisation fields out.
  auto video = VideoManager::instance();
  video->setAdobeAuthToken("tok");
  video->setAdobeResource("res");
  // The form takes its type code from the tile's video data: 0 gives "lf", 1 "sf", 2 "mp" and 3
  // "es".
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
    // The live flag sits in the shared VideoManager, so each row sets it before the form is built.
    // In the live row it yields "lv" with no tile and no video id.
    video->setIsLiveVideo(c.live);
    auto model = ChromecastDataModel::init();
    model->setTileDataModel(c.live ? nullptr : tile(c.videoType));
    auto form = model->playManifestParameters(c.kind, c.videoId);
    EXPECT_EQ(form["device"], "013");
    EXPECT_EQ(form["cdn"], "ec");
    EXPECT_EQ(form["prefBitrate"], "8");
    EXPECT_TRUE(form.contains("brand"));
    for (auto& [k, v] : c.expected.items()) EXPECT_EQ(form[k], v) << k;
    // The size check catches fields that the row does not list. The free rows expect 2 + 4 = 6
    // fields, the locked video 8 + 4 = 12 and the live channel 7 + 4 = 11.
    EXPECT_EQ(form.size(), c.expected.size() + 4);
  }
}

// Runs the chain as the on-demand screen and the tile dispatcher do, and records how it ends.
struct ChainRecorder : ChromecastDataModelDelegate {
  // The recorder owns the model while the model holds its delegate weakly, so there is no
  // ownership cycle, but the test must keep the recorder alive until the chain ends.
  std::shared_ptr<ChromecastDataModel> model;
  bool showlist = false, manifest = false, failed = false, told = false;
  platform::Error error;
  void onVideoReady(const platform::Value& reply) override {
    model->getShowlistRequest(ChromecastVideoLoader::showIdOfRecord(ChromecastVideoLoader::adoptVideoRecordOfReply(reply)));
  }
  // This callback carries no reply, so the video id comes from the record held by VideoManager.
  void onShowlistReady() override {
    showlist = true;
    const auto& record = VideoManager::instance()->videoOnDemandModel();
    model->getPlayManifestWithVideoId(ChromecastDataModel::kPlayManifestRequest, ChromecastVideoLoader::videoIdOfRecord(record));
  }
  void onPlayManifestReady(const platform::Value&) override { manifest = true; }
  // The default handler would run `tell` at once; here it is not run, and `told` records only
  // whether one was supplied.
  void onChromecastDataFailed(const platform::Error& e, std::function<void()> tell) override {
    failed = true;
    error = e;
    told = static_cast<bool>(tell);
  }
};

class ChromecastDataChainTest : public PlaybackTest {
 protected:
  // The singletons are reset before the base fixture is torn down, so state such as the live flag
  // is cleared while the fixture still stands.
  void TearDown() override {
    platform::Singletons::resetForTesting();
    PlaybackTest::TearDown();
  }
};

TEST_F(ChromecastDataChainTest, EveryEndWithoutAManifestReachesTheFailurePath) {
  using backend::Fault;
  // The code is a string in this reply, yet the delegate must receive it as the number 403, which
  // the last check of the loop confirms.
  const std::string entitlementError =
      R"({"playmanifest":{"entitlement":{"errors":{"error":[{"@code":"403","message":"Not entitled here"}]}}}})";
  struct Case {
    const char* name;
    bool live;  // the live channel's chain (geolocation and authorisation first), else a free video's
    const char* route;
    Fault fault;
    // `failed` also fixes the opposite outcome, as a row that does not fail must deliver a
    // manifest. `told` is false with `failed` true just for the failed geolocation request, where
    // the delegate gets an empty `tell`.
    bool failed, told;
  } cases[] = {
      {"video record request failed", false, "/videos", {.kind = Fault::Status, .status = 500}, true, true},
      {"video record cannot be read", false, "/videos", {.kind = Fault::Malformed}, true, true},
      {"play manifest request failed", false, "/entitlement/playmanifest", {.kind = Fault::Status, .status = 503}, true, true},
      {"play manifest dropped", false, "/entitlement/playmanifest", {.kind = Fault::Drop}, true, true},
      {"entitlement error", false, "/entitlement/playmanifest", {.kind = Fault::Body, .body = entitlementError}, true, true},
      {"entitlement errors without an error", false, "/entitlement/playmanifest",
       {.kind = Fault::Body, .body = R"({"playmanifest":{"entitlement":{"errors":{"error":[]}}}})"}, true, true},
      {"geolocation refused", true, "/geo",
       {.kind = Fault::Body, .body = R"({"user":{"allowed":"false","ip":"127.0.0.1"}})"}, true, true},
      {"geolocation request failed", true, "/geo", {.kind = Fault::Status, .status = 500}, true, false},
      // The show list only gives the receiver its pictures: whatever its reply, the chain goes on.
      {"show list failed", false, "/showlist", {.kind = Fault::Status, .status = 500}, false, false},
      {"show list not JSON", false, "/showlist", {.kind = Fault::Malformed}, false, false},
      {"show list null", false, "/showlist", {.kind = Fault::Body, .body = "null"}, false, false},
      {"show list an array", false, "/showlist", {.kind = Fault::Body, .body = R"([{"show":[]}])"}, false, false},
      {"shows an object", false, "/showlist", {.kind = Fault::Body, .body = R"({"show":{"images":{}}})"}, false, false},
      {"shows null", false, "/showlist", {.kind = Fault::Body, .body = R"({"show":null})"}, false, false},
      {"show an array", false, "/showlist", {.kind = Fault::Body, .body = R"({"show":[[{"images":{}}]]})"}, false, false},
      {"images an object", false, "/showlist", {.kind = Fault::Body, .body = R"({"show":[{"images":{"image":{}}}]})"},
       false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, the fault of an earlier row would stay in force: the 500 on "/videos" from the
    // first row would end the later free-video chains too early.
    services().clearFaults();
    services().setFault(c.route, c.fault);
    auto recorder = std::make_shared<ChainRecorder>();
    recorder->model = ChromecastDataModel::init();
    recorder->model->setChromecastDataModelDelegate(recorder);
    VideoManager::instance()->setIsLiveVideo(c.live);
    // The live chain starts at the manifest call, with the authorised kind and no video id. The
    // other rows start at the video record and reach the manifest through the recorder's
    // callbacks.
    if (c.live) {
      recorder->model->getPlayManifestWithVideoId(ChromecastDataModel::kPlayManifestAuthorized, std::nullopt);
    } else {
      recorder->model->getVideoRequestWithVideoType("v-1001-101", "lf");
    }
    // A chain that reports neither end stops the test here, before the flags of an unfinished run
    // are compared.
    ASSERT_TRUE(runUntil([&] { return recorder->failed || recorder->manifest; }, 10));
    EXPECT_EQ(recorder->failed, c.failed);
    EXPECT_EQ(recorder->manifest, !c.failed);
    EXPECT_EQ(recorder->told, c.told);
    // The route is a C string, so it is wrapped in std::string to compare text and not pointers.
    // For these rows the ready callback must still arrive, with the thumb left null.
    if (std::string(c.route) == "/showlist") {
      EXPECT_TRUE(recorder->showlist);
      EXPECT_TRUE(recorder->model->castingThumb().is_null());
    }
    if (std::string(c.name) == "entitlement error") {
      EXPECT_EQ(recorder->error.code, 403);
      EXPECT_EQ(recorder->error.localizedDescription(), "Not entitled here");
    }
  }
}

}  // namespace
