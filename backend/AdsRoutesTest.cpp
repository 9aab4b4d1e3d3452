// The ads service, its beacons and the asset information of the stand-in back end.
#include "backend/Services.h"
#include "platform/foundation/Value.h"
#include "testing/BackendFixture.h"

#include <httplib.h>

#include <set>

namespace {

using platform::Value;

// The ads route compares a video form's "key" with the brand's keys.phone or keys.tablet in
// ads.json, so these two change together with that data.
constexpr const char* kPhoneKey = "3k9d0e7b1f5a2c8m4e6d9b0a7c1f3e2w";
constexpr const char* kTabletKey = "c0d3a71f5e9b24c86a0f3d7e1b5c9a42";

class AdsRoutesTest : public BackendTest {
 protected:
  httplib::Client client() {
    // A reply that stalls past five seconds gives a null result, so a hung route fails the test
    // instead of blocking it.
    httplib::Client c(baseUrl());
    c.set_read_timeout(5, 0);
    return c;
  }
  // Status and reply of an ads request with that form.
  std::pair<int, Value> ads(const std::string& body, const std::string& query = "brand=004&device=003_1") {
    auto c = client();
    auto r = c.Post("/ads?" + query, body, kForm);
    if (!r) return {0, Value()};
    return {r->status, platform::parseJson(r->body).value_or(Value())};
  }
};

// The route checks brand, device, subject, id and then key, so each refused case is valid up to
// the check it aims at. "device=002" with the phone key gets 403 because the tablet key is
// expected; "game=g-7" without "type=game" counts as no game, and "..%2Fx" decodes to "../x",
// whose dots no id may hold.
TEST_F(AdsRoutesTest, RequestsAreCheckedForBrandDeviceSubjectAndKey) {
  struct Case {
    std::string query, body;
    int status;
  } cases[] = {
      {"brand=004&device=003_1", "game=g-7&type=game", 200},
      {"brand=004&device=003_1", std::string("video=v-1&key=") + kPhoneKey, 200},
      {"brand=009&device=002_2", std::string("video=v-1&key=") + kTabletKey, 200},
      {"brand=004&device=003_1", std::string("video=v-1&key=") + kTabletKey, 403},
      {"brand=004&device=002", std::string("video=v-1&key=") + kPhoneKey, 403},
      {"brand=004&device=003_1", "video=v-1", 403},
      {"brand=123&device=003_1", "game=g-7&type=game", 404},
      {"brand=004&device=001", "game=g-7&type=game", 400},
      {"brand=004&device=003_1", "game=g-7", 400},
      {"brand=004&device=003_1", "game=..%2Fx&type=game", 400},
      {"brand=004&device=003_1", "mvpd=&affiliate=", 400},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ads(c.body, c.query).first, c.status) << c.query << " " << c.body;
  }
}

TEST_F(AdsRoutesTest, AGameGetsOnePreRollWhoseMediaAndBeaconsAreServed) {
  // A bumper, then the ad.
  auto [status, reply] = ads("brand=004&device=003_1&game=g-7&type=game");
  ASSERT_EQ(status, 200);
  const Value& breaks = reply["adbreak"];
  ASSERT_TRUE(breaks.is_array());
  ASSERT_EQ(breaks.size(), 1u);
  EXPECT_EQ(breaks[0]["type"], "bb:ad");
  EXPECT_EQ(breaks[0]["timePosition"], "0");
  // The route skips a slot whose creative is absent from the data, so a count of two also shows
  // that both slots were resolved.
  ASSERT_EQ(breaks[0]["adgroup"][0]["ad"].size(), 2u);
  EXPECT_EQ(breaks[0]["adgroup"][0]["ad"][0]["placement"], "bumper");
  const Value& ad = breaks[0]["adgroup"][0]["ad"][1];
  std::string asset = ad["asset"].get<std::string>();
  ASSERT_EQ(asset.rfind(baseUrl() + "/media/ads/", 0), 0u) << asset;

  auto c = client();
  // The client already holds the host, so the base address is cut off and only the path is
  // requested.
  auto playlist = c.Get(asset.substr(baseUrl().size()));
  ASSERT_TRUE(playlist);
  EXPECT_EQ(playlist->status, 200);
  EXPECT_EQ(playlist->body.rfind("#EXTM3U", 0), 0u) << "the creative is an HLS playlist made at build time";

  std::string start = ad["analytics"]["tracker"][0]["starts"][0].get<std::string>();
  EXPECT_NE(start.find("game=g-7"), std::string::npos) << start;
  // Drops the ads and playlist requests made above, leaving the beacon as the single entry
  // expected below.
  services().clearRequests();
  // The beacon address already has a query ("?game=g-7&break=1..."), so the extra field joins with
  // "&".
  auto fired = c.Get(start.substr(baseUrl().size()) + "&rand=123");
  ASSERT_TRUE(fired);
  EXPECT_EQ(fired->status, 204);
  auto log = services().requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].path, "/beacon/adstart");
  EXPECT_EQ(log[0].query.find("rand")->second, "123");
}

// Expected breaks are computed from the record the back end itself serves, so its cue times can
// change without touching this test.
TEST_F(AdsRoutesTest, AVideosBreaksStandAtItsCues) {
  auto c = client();
  auto videos = c.Get("/videos?brand=004&device=003_1&video=v-1001-101");
  ASSERT_TRUE(videos);
  auto record = platform::parseJson(videos->body).value_or(Value());
  const Value* cues = platform::findPath(record["video"][0], "cues.cue");
  ASSERT_TRUE(cues && cues->is_array()) << videos->body;

  auto [status, reply] = ads(std::string("video=v-1001-101&mvpd=&adid=&affiliate=&key=") + kPhoneKey);
  ASSERT_EQ(status, 200);
  const Value& breaks = reply["adbreak"];
  ASSERT_TRUE(breaks.is_array());
  std::vector<std::pair<std::string, std::string>> expected, got;
  for (const auto& cue : *cues) {
    std::string type = cue["type"].get<std::string>();
    // An "ec" cue plays no break, and the route leaves it out.
    if (type == "ec") continue;
    // A cue's value is milliseconds, as text or number; integer division matches the route's
    // rounding down, so 12500 gives "12".
    long ms = cue["value"].is_string() ? std::stol(cue["value"].get<std::string>()) : cue["value"].get<long>();
    expected.emplace_back(type == "bb" ? "bb:ad" : type, std::to_string(ms / 1000));
  }
  for (const auto& b : breaks) got.emplace_back(b["type"].get<std::string>(), b["timePosition"].get<std::string>());
  EXPECT_EQ(got, expected);
  // Two empty lists would also compare equal, so this demands that the record really has all three
  // kinds of cue.
  std::set<std::string> kinds;
  for (const auto& [type, time] : got) kinds.insert(type);
  EXPECT_EQ(kinds, (std::set<std::string>{"bb:ad", "ad", "pr"})) << "a pre-roll, a mid-roll and a post-roll";
  for (const auto& b : breaks) {
    EXPECT_FALSE(b["adgroup"][0]["ad"].empty());
    // A break's tracker is a single object, while an ad's is an array.
    std::string start = b["analytics"]["tracker"]["starts"][0].get<std::string>();
    EXPECT_NE(start.find("video=v-1001-101&break=" + b["num"].get<std::string>()), std::string::npos) << start;
  }
}

// The key is checked before the record is looked up, so it must be right to reach this reply,
// which has no "adbreak" member at all.
TEST_F(AdsRoutesTest, AVideoWithoutARecordHasNoBreaks) {
  auto [status, reply] = ads(std::string("video=no-such-video&key=") + kPhoneKey);
  EXPECT_EQ(status, 200);
  EXPECT_EQ(reply, Value::object());
}

TEST_F(AdsRoutesTest, AssetInformation) {
  auto c = client();
  // The mixed-case id shows that the route lowers the case before its lookup.
  auto known = c.Get("/uplynk/player/assetinfo/FEDCBA9876543210fedcba9876543210.json");
  ASSERT_TRUE(known);
  ASSERT_EQ(known->status, 200);
  auto info = platform::parseJson(known->body).value_or(Value());
  EXPECT_EQ(info["asset"], "fedcba9876543210fedcba9876543210");
  EXPECT_EQ(info["tv_rating"], 2);
  EXPECT_EQ(info["rating_flags"], 4);

  auto unknown = c.Get("/uplynk/player/assetinfo/00000000000000000000000000000000.json");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(platform::parseJson(unknown->body).value_or(Value())["error"], 1);
  // Neither path has exactly 32 hex digits before ".json", so the route's pattern does not match
  // and the answer is a plain 404, unlike the error object for an unknown id.
  for (const char* bad : {"/uplynk/player/assetinfo/0123.json", "/uplynk/player/assetinfo/..%2Fads.json"}) {
    auto r = c.Get(bad);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404) << bad;
  }
}

}  // namespace
