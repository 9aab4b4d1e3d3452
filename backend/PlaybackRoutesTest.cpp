// The play manifest of the external television route: its stream has the ads the device plays locally
// stitched in at the video's cues, and its ad list says where, in that stream's time.
#include "backend/Services.h"
#include "platform/foundation/Value.h"
#include "testing/BackendFixture.h"

#include <httplib.h>

#include <cmath>
#include <sstream>
#include <tuple>

namespace {

using platform::Value;

constexpr const char* kVideo = "v-1001-101";

class PlaybackRoutesTest : public BackendTest {
 protected:
  httplib::Client client() {
    httplib::Client c(baseUrl());
    c.set_read_timeout(5, 0);
    return c;
  }
  Value post(const std::string& path, const std::string& body) {
    auto c = client();
    auto r = c.Post(path, body, kForm);
    return r && r->status == 200 ? platform::parseJson(r->body).value_or(Value()) : Value();
  }
  // The manifest as the on-demand chain asks for it on the external route (the device's own code).
  Value routeManifest(const std::string& device) {
    return post("/entitlement/playmanifest",
                "brand=004&device=" + device + "&video_type=lf&prefBitrate=5&video_id=" + std::string(kVideo));
  }
  static double number(const Value& v) { return v.is_number() ? v.get<double>() : std::nan(""); }
};

TEST_F(PlaybackRoutesTest, RouteStreamCarriesTheDevicesAdsAtTheVideosCues) {
  for (const char* device : {"003_1", "002"}) {
    SCOPED_TRACE(device);
    Value manifest = routeManifest(device);
    const Value* breaks = platform::findPath(manifest, "playmanifest.adlist.adbreak");
    ASSERT_TRUE(breaks && breaks->is_array() && !breaks->empty()) << manifest.dump();
    const Value& video = manifest["playmanifest"]["video"];

    // What the ads service gives the device for the same video, break by break: the same creatives in the
    // same order, for the same durations, at the same cues (content seconds).
    const std::string key = std::string(device) == "002" ? "c0d3a71f5e9b24c86a0f3d7e1b5c9a42"
                                                         : "3k9d0e7b1f5a2c8m4e6d9b0a7c1f3e2w";
    Value local = post("/ads?brand=004&device=" + std::string(device),
                       "video=" + std::string(kVideo) + "&mvpd=&adid=&affiliate=&key=" + key);
    ASSERT_TRUE(local["adbreak"].is_array());
    ASSERT_EQ(breaks->size(), local["adbreak"].size());

    double adTime = 0;  // ad seconds before the current break
    for (size_t i = 0; i < breaks->size(); ++i) {
      SCOPED_TRACE(i);
      const Value& b = (*breaks)[i];
      const Value& l = local["adbreak"][i];
      const double start = number(b["start"]), end = number(b["end"]);
      EXPECT_EQ(b["@type"], l["type"]);
      EXPECT_DOUBLE_EQ(start - adTime, std::stod(l["timePosition"].get<std::string>()));  // its cue
      const Value& groups = b["adgroup"];
      const Value& ads = l["adgroup"][0]["ad"];
      ASSERT_TRUE(groups.is_array());
      ASSERT_EQ(groups.size(), ads.size());
      double at = start;
      for (size_t g = 0; g < groups.size(); ++g) {
        const Value& creative = groups[g]["creative"];
        EXPECT_EQ(std::to_string(creative["@id"].get<long>()), ads[g]["id"]);
        EXPECT_DOUBLE_EQ(number(creative["duration"]), std::stod(ads[g]["duration"].get<std::string>()));
        // The creatives follow one another without a gap, and fill their break.
        EXPECT_DOUBLE_EQ(number(creative["start"]), at);
        at = number(creative["end"]);
        EXPECT_DOUBLE_EQ(at - number(creative["start"]), number(creative["duration"]));
      }
      EXPECT_DOUBLE_EQ(at, end);
      adTime += end - start;
    }
    // The stream is the content with all its ads.
    auto record = client().Get(std::string("/videos?brand=004&device=") + device + "&video=" + kVideo);
    ASSERT_TRUE(record);
    const Value content = platform::parseJson(record->body).value_or(Value())["video"][0]["duration"]["value"];
    const double duration = std::stod(video["duration"]["$"].get<std::string>());
    EXPECT_DOUBLE_EQ(duration, std::stod(content.get<std::string>()) + adTime);

    // That stream is served under the manifest's session, and lasts what the manifest says.
    const std::string url = video["assets"]["asset"]["$"];
    ASSERT_EQ(url.rfind(baseUrl() + "/media/vod/route/index.m3u8?pbs=", 0), 0u) << url;
    auto playlist = client().Get(url.substr(baseUrl().size()));
    ASSERT_TRUE(playlist && playlist->status == 200);
    double listed = 0;
    std::string firstSegment;
    std::istringstream lines(playlist->body);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("#EXTINF:", 0) == 0) listed += std::stod(line.substr(8));
      else if (firstSegment.empty() && !line.empty() && line[0] != '#') firstSegment = line;
    }
    EXPECT_NEAR(listed, duration, 0.05);
    auto segment = client().Get("/media/vod/route/" + firstSegment);
    ASSERT_TRUE(segment);
    EXPECT_EQ(segment->status, 200);
    EXPECT_EQ(client().Get("/media/vod/route/" + firstSegment.substr(0, firstSegment.find('?')))->status, 403);
  }
}

// A cast receiver's manifest, which the phone asks for on its behalf, keeps its own stream.
TEST_F(PlaybackRoutesTest, ReceiverManifestKeepsItsOwnStream) {
  Value manifest = post("/entitlement/playmanifest", "brand=004&device=013&video_type=lf&cdn=ec&prefBitrate=8&video_id=" +
                                                         std::string(kVideo));
  const Value* url = platform::findPath(manifest, "playmanifest.video.assets.asset.$");
  ASSERT_TRUE(url && url->is_string()) << manifest.dump();
  EXPECT_EQ(url->get<std::string>().rfind(baseUrl() + "/media/vod/stitched.m3u8?pbs=", 0), 0u);
}

}  // namespace

namespace {

// A cast video's pictures: the video record names its show, whose show list gives the receiver the show's
// artwork as its two casting pictures; pictures the back end really serves.
TEST_F(PlaybackRoutesTest, AVideosShowListGivesItsCastingPictures) {
  auto c = client();
  auto videos = c.Get("/videos?brand=004&device=003_1&video=" + std::string(kVideo));
  ASSERT_TRUE(videos && videos->status == 200);
  Value record = platform::parseJson(videos->body).value_or(Value());
  std::string show = platform::stringOr(record["video"][0]["show"], "id");
  EXPECT_EQ(show, "s-1001");

  auto list = c.Get("/showlist?brand=004&device=003_1&show=" + show);
  ASSERT_TRUE(list && list->status == 200);
  Value shows = platform::parseJson(list->body).value_or(Value());
  const Value* images = platform::findPath(shows["show"][0], "images.image");
  ASSERT_TRUE(images && images->is_array() && images->size() == 2) << shows.dump();
  for (const auto& [i, type, width] : {std::tuple{0, "casting-thumb", 320}, std::tuple{1, "casting-image", 640}}) {
    const Value& image = (*images)[size_t(i)];
    EXPECT_EQ(platform::stringOr(image, "type"), type);
    EXPECT_EQ(image.value("width", 0), width);
    std::string url = platform::stringOr(image, "value");
    ASSERT_EQ(url.rfind(baseUrl(), 0), 0u) << url;
    auto picture = c.Get(url.substr(baseUrl().size()));
    EXPECT_TRUE(picture && picture->status == 200 && picture->get_header_value("Content-Type") == "image/png") << url;
  }

  for (const char* query : {"show=s-nothing", "show="}) {
    auto missing = c.Get("/showlist?brand=004&device=003_1&" + std::string(query));
    EXPECT_TRUE(missing && missing->status == 404) << query;
  }
}

}  // namespace
