// The live channel of the stand-in back end: the sliding playlist, the segments made from the loop, the
// schedule module and the asset information, all for one clock set by the test.
#include "backend/LiveSchedule.h"
#include "backend/LiveStream.h"
#include "backend/Services.h"
#include "platform/foundation/Value.h"
#include "testing/BackendFixture.h"
#include "testing/SignInPages.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <functional>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

namespace {

using platform::Value;

// What a transport stream holds, as a demuxer sees it.
struct TsReading {
  std::map<int, std::vector<int>> continuity;       // PID -> counters of its payload packets, in order
  std::map<int, std::vector<uint64_t>> pesTimes;    // PID -> PTS of each PES start, in order
  std::vector<uint64_t> pcr;                         // every PCR base, in order
  std::vector<std::string> id3Values;                // TXXX values of the metadata PID
  size_t packets = 0;
  bool whole = true;                                 // all packets 188 bytes with their sync byte
};

uint64_t stamp(const uint8_t* b) {
  return (uint64_t((b[0] >> 1) & 7) << 30) | (uint64_t(b[1]) << 22) | (uint64_t(b[2] >> 1) << 15) |
         (uint64_t(b[3]) << 7) | (b[4] >> 1);
}

void readTs(const std::string& bytes, TsReading& r) {
  if (bytes.size() % 188) r.whole = false;
  for (size_t at = 0; at + 188 <= bytes.size(); at += 188) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + at);
    ++r.packets;
    if (p[0] != 0x47) r.whole = false;
    int pid = ((p[1] & 0x1F) << 8) | p[2];
    bool payload = p[3] & 0x10, adaptation = p[3] & 0x20;
    if (payload) r.continuity[pid].push_back(p[3] & 0x0F);
    if (adaptation && p[4] >= 7 && (p[5] & 0x10))
      r.pcr.push_back((uint64_t(p[6]) << 25) | (uint64_t(p[7]) << 17) | (uint64_t(p[8]) << 9) | (uint64_t(p[9]) << 1) | (p[10] >> 7));
    size_t off = 4 + (adaptation ? 1 + p[4] : 0);
    if (!payload || !(p[1] & 0x40) || off + 14 > 188 || pid == 0 || pid == 0x1000) continue;
    const uint8_t* pes = p + off;
    if (pes[0] != 0 || pes[1] != 0 || pes[2] != 1 || !(pes[7] & 0x80)) continue;
    r.pesTimes[pid].push_back(stamp(pes + 9));
    if (pid == backend::LiveStream::kId3Pid) {
      // ID3v2.4 tag after the 14-byte PES header: one TXXX frame, UTF-8, empty description.
      std::string tag(reinterpret_cast<const char*>(pes + 14), 188 - off - 14);
      size_t frame = tag.find("TXXX");
      if (tag.rfind("ID3\x04", 0) != 0 || frame == std::string::npos) continue;
      size_t size = (size_t(tag[frame + 4]) << 21) | (size_t(tag[frame + 5]) << 14) | (size_t(tag[frame + 6]) << 7) | size_t(tag[frame + 7]);
      r.id3Values.push_back(tag.substr(frame + 10 + 2, size - 2));
    }
  }
}

class LiveRoutesTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    services().setLiveClock([this] { return clock_.load(); });
    schedule_ = backend::LiveSchedule::fromValue(readJson("live/schedule.json"), 2.0, nullptr);
    ASSERT_TRUE(schedule_);
  }
  httplib::Result get(const std::string& path) {
    httplib::Client c(baseUrl());
    c.set_read_timeout(10, 0);
    return c.Get(path);
  }
  Value getJson(const std::string& path) {
    auto r = get(path);
    EXPECT_TRUE(r && r->status == 200) << path;
    return r ? platform::parseJson(r->body).value_or(Value()) : Value();
  }
  // The stream is served only under a session the live entitlement opened, as the live screen reaches it:
  // path with that session's key.
  std::string live(const std::string& path) {
    if (sessionKey_.empty()) {
      auto address = testing_signin::entitledLiveStream(baseUrl());
      EXPECT_TRUE(address) << "no live session";
      if (address) sessionKey_ = address->substr(address->find('?') + 1);
    }
    return path + "?" + sessionKey_;
  }
  struct Playlist {
    long long sequence = -1;
    std::vector<std::pair<std::string, long long>> segments;  // date-time, segment number
    bool ended = false;
    std::string text;
  };
  Playlist playlist() {
    Playlist p;
    auto r = get(live("/media/live/004/live.m3u8"));
    if (!r || r->status != 200) return p;
    p.text = r->body;
    std::istringstream in(r->body);
    std::string line, date;
    while (std::getline(in, line)) {
      if (line.rfind("#EXT-X-MEDIA-SEQUENCE:", 0) == 0) p.sequence = std::stoll(line.substr(22));
      if (line.rfind("#EXT-X-PROGRAM-DATE-TIME:", 0) == 0) date = line.substr(25);
      if (line == "#EXT-X-ENDLIST") p.ended = true;
      if (!line.empty() && line[0] != '#') {
        // "<n>.ts", with the session carried on.
        EXPECT_EQ(line.substr(line.find('?') + 1), sessionKey_) << line;
        p.segments.push_back({date, std::stoll(line.substr(0, line.find('.')))});
      }
    }
    return p;
  }
  std::string segment(long long n) {
    auto r = get(live("/media/live/004/" + std::to_string(n) + ".ts"));
    EXPECT_TRUE(r && r->status == 200) << n;
    return r && r->status == 200 ? r->body : std::string();
  }

  std::atomic<double> clock_{kStartDate + 0.5};
  std::optional<backend::LiveSchedule> schedule_;
  std::string sessionKey_;
};

TEST_F(LiveRoutesTest, ThePlaylistSlidesWithTheClockAndDatesEverySegment) {
  auto first = playlist();
  ASSERT_EQ(first.segments.size(), 10u) << first.text;
  EXPECT_FALSE(first.ended);
  EXPECT_NE(first.text.find("#EXT-X-TARGETDURATION:2\n"), std::string::npos);
  // The newest segment is the last one the clock has finished: 12:00:00-12:00:02 is not finished at 12:00:00.5.
  const long long newest = static_cast<long long>(kStartDate / 2) - 1;
  EXPECT_EQ(first.segments.back().second, newest);
  EXPECT_EQ(first.sequence, first.segments.front().second);
  for (size_t i = 0; i < first.segments.size(); ++i) {
    EXPECT_EQ(first.segments[i].second, first.sequence + long(i));
  }
  EXPECT_EQ(first.segments.back().first, "2026-06-01T11:59:58.000Z");
  EXPECT_EQ(first.segments.front().first, "2026-06-01T11:59:40.000Z");

  struct Step {
    double advance;
    long long newestAfter;
  } steps[] = {{1.4, newest}, {0.1, newest + 1}, {1.99, newest + 1}, {0.01, newest + 2}, {600, newest + 302}};
  for (const auto& step : steps) {
    clock_ = clock_ + step.advance;
    auto p = playlist();
    ASSERT_EQ(p.segments.size(), 10u);
    EXPECT_EQ(p.segments.back().second, step.newestAfter) << "at " << clock_.load();
    EXPECT_EQ(p.sequence, step.newestAfter - 9);
  }
  // A segment not finished yet does not exist; a past one does.
  EXPECT_EQ(get(live("/media/live/004/" + std::to_string(newest + 303) + ".ts"))->status, 404);
  EXPECT_EQ(get(live("/media/live/004/" + std::to_string(newest) + ".ts"))->status, 200);
  EXPECT_EQ(get("/media/live/123/live.m3u8")->status, 404);
}

TEST_F(LiveRoutesTest, SegmentsRunOnWithoutABreakAcrossTheLoopPoint) {
  // Three segments in a row whose middle one is the first of the loop again (the loop has 8).
  long long n = static_cast<long long>(kStartDate / 2) - 40;
  while ((n + 1) % 8) --n;
  TsReading ts;
  for (long long k = n; k < n + 3; ++k) readTs(segment(k), ts);
  ASSERT_TRUE(ts.whole);
  ASSERT_GT(ts.packets, 100u);

  // Every PID's counters go on by one, across the segment and loop boundaries.
  for (const auto& [pid, counters] : ts.continuity) {
    SCOPED_TRACE(pid);
    for (size_t i = 1; i < counters.size(); ++i) ASSERT_EQ(counters[i], (counters[i - 1] + 1) % 16) << "packet " << i;
  }
  // A picture every 1/25 s without a gap or a step back; sound in whole AAC frames (1024/48000 s, several
  // to a PES) that never step back or leave more than a few frames out; the clock reference only moves
  // forward.
  const auto& pictures = ts.pesTimes[0x100];
  ASSERT_EQ(pictures.size(), 150u);
  for (size_t i = 1; i < pictures.size(); ++i) ASSERT_EQ(pictures[i] - pictures[i - 1], 3600u) << i;
  const auto& sound = ts.pesTimes[0x101];
  ASSERT_GT(sound.size(), 10u);
  for (size_t i = 1; i < sound.size(); ++i) {
    ASSERT_GT(sound[i], sound[i - 1]) << i;
    ASSERT_EQ((sound[i] - sound[i - 1]) % 1920, 0u) << i;
    ASSERT_LE(sound[i] - sound[i - 1], 1920u * 20) << i;
  }
  for (size_t i = 1; i < ts.pcr.size(); ++i) ASSERT_GT(ts.pcr[i], ts.pcr[i - 1]);

  // One metadata tag per segment, at the segment's first picture: 2 s apart, naming what airs then.
  const auto& id3 = ts.pesTimes[backend::LiveStream::kId3Pid];
  ASSERT_EQ(id3.size(), 3u);
  ASSERT_EQ(ts.id3Values.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(id3[i], ts.pesTimes[0x100][0] + i * 180000);
    EXPECT_EQ(ts.id3Values[i], schedule_->metadataValue(n + long(i)));
  }
  // The first picture's time follows the clock: its segment number times 2 s (modulo 2^33) plus the
  // loop's own start, the same for every segment.
  uint64_t start = (ts.pesTimes[0x100][0] + (uint64_t(1) << 33) - (uint64_t(n) * 180000) % (uint64_t(1) << 33)) % (uint64_t(1) << 33);
  EXPECT_LT(start, 3u * 90000);
}

TEST_F(LiveRoutesTest, TheScheduleModuleAndTheStreamsMetadataAgree) {
  const double cycle = 750 * 2.0;  // five programmes of 300 s
  const double base = std::floor(kStartDate / cycle) * cycle;
  const std::vector<std::string> ratings{"TV-Y", "TV-Y", "TV-Y7-FV", "TV-G", "G"};
  // Clocks: the start of the cycle, inside the first ad break, the last second of a slot, the movie slot,
  // and the same place a cycle later.
  for (double at : {0.0, 125.0, 299.5, 1210.0, cycle + 125.0}) {
    SCOPED_TRACE(at);
    clock_ = base + at;
    Value reply = getJson("/module/live-schedule?brand=004&device=003_1&layouttype=live&offset=-0400");
    EXPECT_EQ(reply["type"], "schedule");
    const Value& tiles = reply["tilegroup"]["tiles"]["tile"];
    ASSERT_TRUE(tiles.is_array());
    ASSERT_EQ(tiles.size(), 24u);  // no window asked: the most it lists
    size_t slotIndex = static_cast<size_t>(std::fmod(at, cycle) / 300);
    // The first entry is on air now; each entry follows the one before without a gap.
    double airedAt = base + std::floor(at / 300) * 300;
    for (size_t i = 0; i < 3; ++i) {
      const Value& v = tiles[i]["video"];
      const auto& p = schedule_->programme((slotIndex + i) % 5);
      EXPECT_EQ(v["showtitle"], p.showTitle);
      EXPECT_EQ(v["tvrating"], ratings[(slotIndex + i) % 5]);
      EXPECT_EQ(v["duration"], 300000);
      std::time_t t = static_cast<std::time_t>(airedAt + 300.0 * double(i)) - 4 * 3600;
      std::tm tm{};
      gmtime_r(&t, &tm);
      char expected[64];
      std::strftime(expected, sizeof(expected), "%a, %d %b %Y %H:%M:%S -0400", &tm);
      EXPECT_EQ(v["airtime"], expected) << i;
    }
    // The stream's metadata now names this programme, or an ad of its break; the asset's information
    // gives the rating the schedule shows.
    long long seg = static_cast<long long>(std::floor(clock_.load() / 2));
    std::string value = schedule_->metadataValue(seg);
    std::string asset = value.substr(0, 32);
    Value info = getJson("/uplynk/player/assetinfo/" + asset + ".json");
    const double inSlot = std::fmod(at, 300);  // 120 s, a 20 s ad, 120 s, two 20 s ads
    bool inBreak = (inSlot >= 120 && inSlot < 140) || inSlot >= 260;
    EXPECT_EQ(info["is_ad"], inBreak ? 1 : 0);
    if (!inBreak) {
      EXPECT_EQ(asset, schedule_->programme(slotIndex).asset);
      EXPECT_EQ(backend::LiveSchedule::ratingText(info["tv_rating"].get<long>(), info["movie_rating"].get<long>(),
                                                  info["rating_flags"].get<long>()),
                tiles[0]["video"]["tvrating"].get<std::string>());
      EXPECT_NE(info["desc"].get<std::string>().find(tiles[0]["video"]["showtitle"].get<std::string>()), std::string::npos);
    }
    // The segment of that time, once made, carries the same text.
    clock_ = clock_ + 2;
    TsReading ts;
    readTs(segment(seg), ts);
    ASSERT_EQ(ts.id3Values.size(), 1u);
    EXPECT_EQ(ts.id3Values[0], value);
  }

  // A window ends the list; air times take the asked offset; the brand may be its generic number.
  clock_ = base;
  Value reply = getJson("/module/live-schedule?brand=3&device=002&starttime=20260601-0000&endtime=" +
                        [&] {
                          std::time_t t = static_cast<std::time_t>(base + 1000);  // inside the fourth slot
                          std::tm tm{};
                          gmtime_r(&t, &tm);
                          char text[20];
                          std::strftime(text, sizeof(text), "%Y%m%d-%H%M", &tm);
                          return std::string(text);
                        }() + "&offset=%2B0000");
  const Value& tiles = reply["tilegroup"]["tiles"]["tile"];
  ASSERT_TRUE(tiles.is_array());
  EXPECT_LE(tiles.size(), 4u);
  EXPECT_GE(tiles.size(), 3u);  // the window's end is cut to whole minutes
  EXPECT_NE(tiles[0]["video"]["airtime"].get<std::string>().find("+0000"), std::string::npos);
  EXPECT_EQ(get("/module/live-schedule?brand=777&device=002")->status, 404);
  EXPECT_EQ(get("/module/live-schedule?brand=004&device=nope")->status, 400);
}

// Every brand airs its own channel: no show is on two brands' schedules, and the stream's asset information
// knows each brand's programmes.
TEST_F(LiveRoutesTest, EachBrandHasAScheduleOfItsOwn) {
  std::map<std::string, std::string> owner;  // show title -> the brand whose schedule lists it
  for (const std::string network : {"004", "009", "008"}) {
    SCOPED_TRACE(network);
    Value reply = getJson("/module/live-schedule?brand=" + network + "&device=003_1&layouttype=live&offset=-0400");
    const Value& tiles = reply["tilegroup"]["tiles"]["tile"];
    ASSERT_TRUE(tiles.is_array());
    ASSERT_FALSE(tiles.empty());
    std::set<std::string> shows;
    for (const auto& tile : tiles) {
      shows.insert(tile["video"]["showtitle"].get<std::string>());
      // Each programme's picture, drawn for its show, is there to fill the cell.
      const std::string picture = tile["images"]["image"][0]["value"].get<std::string>();
      ASSERT_EQ(picture.rfind(baseUrl() + "/media/artwork/" + network + "-live-", 0), 0u) << picture;
      auto served = get(picture.substr(baseUrl().size()));
      ASSERT_TRUE(served);
      EXPECT_EQ(served->status, 200) << picture;
      EXPECT_EQ(served->body.substr(1, 3), "PNG") << picture;
    }
    EXPECT_EQ(shows.size(), 5u) << "a cycle of five programmes";
    for (const auto& show : shows) {
      auto [it, fresh] = owner.emplace(show, network);
      EXPECT_TRUE(fresh) << show << " is on the schedules of " << it->second << " and " << network;
    }
    // The first brand airs the shared schedule; the others their own.
    const Value data = readJson(network == "004" ? std::string("live/schedule.json") : network + "/live/schedule.json");
    ASSERT_TRUE(data.contains("programmes"));
    for (const auto& programme : data["programmes"]) {
      Value info = getJson("/uplynk/player/assetinfo/" + programme["asset"].get<std::string>() + ".json");
      EXPECT_EQ(info["desc"], programme["showtitle"].get<std::string>() + ": " + programme["title"].get<std::string>());
    }
  }
}

TEST_F(LiveRoutesTest, EveryAssetOfTheStreamHasItsInformation) {
  std::set<std::string> seen;
  std::set<std::string> ads;
  for (long long seg = 0; seg < schedule_->cycleSegments(); ++seg) {
    std::string value = schedule_->metadataValue(seg);
    // "<32 characters>_<1 character>_<8 characters>", the form the player accepts.
    auto hex = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f'); };
    ASSERT_EQ(value.size(), 43u) << value;
    ASSERT_EQ(value.substr(32, 3), "_a_") << value;
    ASSERT_TRUE(std::all_of(value.begin(), value.begin() + 32, hex) && std::all_of(value.begin() + 35, value.end(), hex)) << value;
    seen.insert(value.substr(0, 32));
  }
  EXPECT_EQ(seen.size(), 5u + 3u);  // five programmes, three ads
  std::set<std::string> ratingsSeen;
  for (const auto& id : seen) {
    SCOPED_TRACE(id);
    Value info = getJson("/uplynk/player/assetinfo/" + id + ".json");
    EXPECT_FALSE(info.contains("error"));
    EXPECT_EQ(info["asset"], id);
    EXPECT_EQ(info["slice_dur"], 2.0);
    EXPECT_EQ(info["max_slice"].get<long>() + 1, std::lround(info["duration"].get<double>() / 2));
    if (info["is_ad"] == 1) ads.insert(id);
    else ratingsSeen.insert(std::to_string(info["tv_rating"].get<long>()) + "/" + std::to_string(info["movie_rating"].get<long>()));
  }
  EXPECT_EQ(ads.size(), 3u);
  EXPECT_GE(ratingsSeen.size(), 4u);  // ratings change between programmes
  // The slice number counts the programme's own segments across its ad break.
  const auto& first = schedule_->programme(0);
  EXPECT_EQ(schedule_->metadataValue(59), first.asset + "_a_0000003b");
  EXPECT_EQ(schedule_->metadataValue(70), first.asset + "_a_0000003c");
  // Ids the stream does not carry keep the service's error; the ads service's own assets still answer.
  EXPECT_EQ(getJson("/uplynk/player/assetinfo/00000000000000000000000000000000.json")["error"], 1);
  EXPECT_EQ(getJson("/uplynk/player/assetinfo/0123456789abcdef0123456789abcdef.json")["is_ad"], 1);
}

TEST_F(LiveRoutesTest, ThePlaylistCanStallAndASegmentCanBeDropped) {
  auto before = playlist();
  long long newest = before.segments.back().second;
  Value state = getJson("/debug/live?stall=1");
  EXPECT_EQ(state["stalled"], true);
  EXPECT_EQ(state["edge"], newest);
  clock_ = clock_ + 10;
  auto stalled = playlist();
  EXPECT_EQ(stalled.segments.back().second, newest);
  EXPECT_EQ(stalled.sequence, before.sequence);
  EXPECT_EQ(get(live("/media/live/004/" + std::to_string(newest + 1) + ".ts"))->status, 404);
  // Going on again: the playlist catches up with the clock.
  getJson("/debug/live?stall=0");
  EXPECT_EQ(playlist().segments.back().second, newest + 5);

  state = getJson("/debug/live?drop=next");
  ASSERT_EQ(state["dropped"].size(), 1u);
  EXPECT_EQ(state["dropped"][0], newest + 6);
  clock_ = clock_ + 2;
  auto after = playlist();
  EXPECT_EQ(after.segments.back().second, newest + 6);  // still listed
  EXPECT_EQ(get(live("/media/live/004/" + std::to_string(newest + 6) + ".ts"))->status, 404);
  EXPECT_EQ(get(live("/media/live/004/" + std::to_string(newest + 5) + ".ts"))->status, 200);
  getJson("/debug/live?drop=" + std::to_string(newest + 2));
  EXPECT_EQ(get(live("/media/live/004/" + std::to_string(newest + 2) + ".ts"))->status, 404);
  EXPECT_EQ(get("/debug/live?drop=soon")->status, 400);
  getJson("/debug/live?clear=1");
  EXPECT_EQ(get(live("/media/live/004/" + std::to_string(newest + 6) + ".ts"))->status, 200);
  // The faults of any route apply too.
  services().setFault("/media/live/004/live.m3u8", {backend::Fault::Status, 503});
  EXPECT_EQ(get(live("/media/live/004/live.m3u8"))->status, 503);
}

// The live entitlement: without a good token both services refuse the channel; with one, the channel's
// address with the session key is this stream.
TEST_F(LiveRoutesTest, TheChannelsAddressIsThisStreamAndTheEntitlementGuardsIt) {
  httplib::Client c(baseUrl());
  const std::string form = "brand=004&device=003_1&video_type=lv&auth_flag=1&prefBitrate=5&token_type=ap";
  for (const char* service : {"/entitlement/auth", "/entitlement/playmanifest"}) {
    for (const std::string& token : {std::string(), std::string("&token=made-up&adobe_resource_id=res")}) {
      SCOPED_TRACE(std::string(service) + token);
      auto refused = c.Post(service, form + token, "application/x-www-form-urlencoded");
      ASSERT_TRUE(refused && refused->status == 200);
      EXPECT_NE(refused->body.find("\"@code\":\"4010\""), std::string::npos) << refused->body;
    }
  }
  Value channels = getJson("/channels?brand=004&device=003_1");
  std::string address = channels["channels"]["channel"]["assets"]["asset"]["$"];

  // With a token the sign-in service granted, the session key of either service plays this stream; the
  // play manifest names it as the live video, with no ad breaks (the stream carries its own).
  const std::string rss = "<rss version=\"2.0\" xmlns:media=\"http://search.yahoo.com/mrss/\"><channel><title>ZELVOR"
                          "</title><item><title>Live</title><guid>zelvor-east</guid><media:rating scheme=\"urn:v-chip\">"
                          "TV-Y</media:rating></item></channel></rss>";
  auto token = testing_signin::grantMediaToken(baseUrl(), "ZELVOR", rss);
  ASSERT_TRUE(token);
  auto encode = [](const std::string& text) { return httplib::detail::encode_query_param(text); };
  const std::string good = form + "&adobe_requestor_id=ZELVOR&adobe_resource_id=" + encode(rss) + "&token=" + encode(*token);
  for (const char* service : {"/entitlement/auth", "/entitlement/playmanifest"}) {
    SCOPED_TRACE(service);
    auto granted = c.Post(service, good, "application/x-www-form-urlencoded");
    ASSERT_TRUE(granted && granted->status == 200);
    Value reply = platform::parseJson(granted->body).value_or(Value());
    bool manifest = std::string(service) == "/entitlement/playmanifest";
    const Value* key = platform::findPath(reply, manifest ? "playmanifest.entitlement.uplynk.sessionKey" : "entitlement.uplynk.sessionKey");
    ASSERT_TRUE(key && key->is_string()) << granted->body;
    auto list = get(address.substr(baseUrl().size()) + "?" + key->get<std::string>());
    ASSERT_TRUE(list && list->status == 200) << address;
    EXPECT_NE(list->body.find("#EXT-X-PROGRAM-DATE-TIME"), std::string::npos);
    if (manifest) {
      const Value& video = reply["playmanifest"]["video"];
      EXPECT_EQ(video["@type"], "lv");
      EXPECT_EQ(video["@id"], channels["channels"]["channel"]["@id"]);
      EXPECT_EQ(video["assets"]["asset"]["$"], address + "?" + key->get<std::string>());
      EXPECT_TRUE(reply["playmanifest"]["adlist"]["adbreak"].empty());
    }
  }
}

// The stream is the live entitlement's to give: its playlist and segments answer only under a session that
// service opened for this brand's channel, and the playlist hands that session on to its segments.
TEST_F(LiveRoutesTest, TheStreamIsServedOnlyUnderALiveSessionOfItsBrand) {
  auto playlistText = get(live("/media/live/004/live.m3u8"));
  ASSERT_TRUE(playlistText && playlistText->status == 200);
  std::string firstSegment;
  std::istringstream lines(playlistText->body);
  for (std::string line; std::getline(lines, line) && firstSegment.empty();)
    if (!line.empty() && line[0] != '#') firstSegment = line;
  ASSERT_NE(firstSegment.find("?" + sessionKey_), std::string::npos) << firstSegment;
  auto followed = get("/media/live/004/" + firstSegment);
  ASSERT_TRUE(followed);
  EXPECT_EQ(followed->status, 200);
  const std::string segmentPath = "/media/live/004/" + firstSegment.substr(0, firstSegment.find('?'));

  httplib::Client c(baseUrl());
  auto vod = c.Post("/entitlement/auth", "brand=004&device=003_1&video_type=lf&video_id=v-1001-101",
                    "application/x-www-form-urlencoded");
  ASSERT_TRUE(vod && vod->status == 200);
  const Value vodReply = platform::parseJson(vod->body).value_or(Value());
  const Value* vodKey = platform::findPath(vodReply, "entitlement.uplynk.sessionKey");
  ASSERT_TRUE(vodKey && vodKey->is_string());
  auto otherBrand = testing_signin::entitledLiveStream(baseUrl(), "008", "ZELVORPLAY");
  ASSERT_TRUE(otherBrand);
  EXPECT_EQ(get(otherBrand->substr(baseUrl().size()))->status, 200) << "the other brand's own stream";
  const std::string otherKey = otherBrand->substr(otherBrand->find('?') + 1);
  for (const std::string& query : {std::string(), std::string("?pbs="), std::string("?pbs=0123456789abcdef0123456789abcdef"),
                                   "?" + vodKey->get<std::string>(), "?" + otherKey}) {
    SCOPED_TRACE(query);
    for (const std::string& path : {std::string("/media/live/004/live.m3u8"), segmentPath}) {
      auto refused = get(path + query);
      ASSERT_TRUE(refused) << path;
      EXPECT_EQ(refused->status, 403) << path;
      EXPECT_EQ(refused->body.find("#EXT"), std::string::npos);
    }
  }
}

TEST_F(LiveRoutesTest, UnusableScheduleDataIsRefusedWithItsReason) {
  Value good = readJson("live/schedule.json");
  struct Case {
    const char* what;
    std::function<void(Value&)> edit;
  } cases[] = {
      {"an id that is not 32 hexadecimal digits", [](Value& v) { v["programmes"][0]["asset"] = "abc"; }},
      {"an ad of 15 s", [](Value& v) { v["ads"][0]["seconds"] = 15; }},
      {"a programme part of 3 s", [](Value& v) { v["programmes"][1]["running"][0] = 3; }},
      {"an unknown ad", [](Value& v) { v["programmes"][1]["running"][1] = "ffffffffffffffffffffffffffffffff"; }},
      {"a programme that is only ads", [](Value& v) { v["programmes"][1]["running"] = Value::array({v["ads"][0]["asset"]}); }},
      {"no programmes", [](Value& v) { v["programmes"] = Value::array(); }},
      {"a rendition of two letters", [](Value& v) { v["rendition"] = "ab"; }},
  };
  for (const auto& c : cases) {
    Value data = good;
    c.edit(data);
    std::string error;
    EXPECT_FALSE(backend::LiveSchedule::fromValue(data, 2.0, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

}  // namespace
