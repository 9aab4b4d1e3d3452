#include "ZelvorSourceDir.h"
#include "backend/Services.h"
#include "platform/foundation/Value.h"
#include "testing/BackendFixture.h"

#include <httplib.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <set>
#include <sstream>

namespace {

using platform::Value;

// Reports a missing reply or a body that is not JSON and then returns a null value, so the
// caller's later checks fail instead of crashing. It uses EXPECT because gtest's ASSERT macros can
// only stand in functions that return void.
Value jsonOf(const httplib::Result& r) {
  EXPECT_TRUE(r) << "no reply";
  if (!r) return Value();
  auto v = platform::parseJson(r->body);
  EXPECT_TRUE(v.has_value()) << "not JSON: " << r->body;
  return v.value_or(Value());
}

// rfind with position 0 compares at the start of the text and nowhere else, so a long text without
// the prefix is not searched through.
bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// Walks arrays and objects down to their texts; numbers, booleans and null cannot hold the
// placeholder and end the walk. A hit means that a text left the service without its own address
// filled in.
void expectNoBasePlaceholder(const Value& v) {
  if (v.is_string()) {
    EXPECT_EQ(v.get<std::string>().find("{base}"), std::string::npos) << v;
  } else if (v.is_structured()) {
    for (const auto& item : v) expectNoBasePlaceholder(item);
  }
}

// Adds the two request helpers to the shared back-end fixture. get() is for replies that must be
// JSON; tests of dropped, empty or non-JSON replies use client() directly.
class ServicesTest : public BackendTest {
 protected:
  // The address is read at each call, and the five seconds keep a reply that never comes from
  // hanging the test run.
  httplib::Client client() {
    httplib::Client c(baseUrl());
    c.set_read_timeout(5, 0);
    return c;
  }
  // The body is parsed whatever the status, so a call such as get("/config?device=003_1", 404)
  // also demands that the refusal carries JSON.
  Value get(const std::string& target, int expectedStatus = 200) {
    auto c = client();
    auto r = c.Get(target);
    EXPECT_TRUE(r);
    if (!r) return Value();
    EXPECT_EQ(r->status, expectedStatus) << target << ": " << r->body;
    return jsonOf(r);
  }
};

// ---- the services of the start-up road ----

TEST_F(ServicesTest, ConfigurationOfEveryBrandAndDeviceNamesEveryServiceAndFeature) {
  // These are the names under "webServices" in the configuration. They contain hyphens but no
  // dots, so they can be put into the dotted paths of findPath.
  const std::vector<std::string> services = {
      "ads", "personalization-bind-anonymous", "channels", "utils-support-ticket", "distributors",
      "entitlement-auth", "entitlement-playmanifest", "games", "geolocation", "layout", "module", "mvpdpicker",
      "personalization-history-add-video", "showlist", "utils-support", "videos"};
  // The configuration library names the brand by its generic number; the network code works as well.
  struct Case { std::string brand, network; };
  // Five brand names times four device codes ask for twenty documents: the generic numbers 3, 5
  // and 4 first, then two network codes used directly as the brand.
  for (const Case& c : std::vector<Case>{{"3", "004"}, {"5", "009"}, {"4", "008"}, {"004", "004"}, {"008", "008"}}) {
    for (const std::string device : {"003_1", "003_2", "002", "002_2"}) {
      SCOPED_TRACE(c.brand + " " + device);
      Value doc = get("/config?brand=" + c.brand + "&device=" + device + "&version=2.4");
      ASSERT_TRUE(doc.is_object());
      for (const auto& key : services) {
        // findPath gives a null pointer when a step of the path is missing, so the pointer has to
        // be asserted before its text is read.
        const Value* url = platform::findPath(doc, "webServices." + key + ".url");
        ASSERT_NE(url, nullptr) << key;
        EXPECT_TRUE(startsWith(url->get<std::string>(), baseUrl() + "/")) << *url;
      }
      // contains is asked before the subscript, because subscripting a non-const JSON object adds
      // a missing key as null and would hide its absence.
      for (const std::string feature : {"analytics", "auth", "featuredPage", "info", "init", "videoPlayer", "radio"}) {
        EXPECT_TRUE(doc["features"].contains(feature)) << feature;
        EXPECT_TRUE(doc["features"][feature]["params"].is_object()) << feature;
      }
      // Every brand's menu has the radio: its playlist and now-playing document are this back end's.
      for (const char* param : {"audio", "metadata"})
        EXPECT_TRUE(startsWith(doc["features"]["radio"]["params"].value(param, ""), baseUrl() + "/radio/")) << param;
      EXPECT_TRUE(doc["applicationData"]["requiredVersion"].is_string());
      EXPECT_TRUE(doc["applicationData"]["latestVersion"].is_string());
      // Covers the texts that no check above names, at whatever depth they sit.
      expectNoBasePlaceholder(doc);
    }
  }
  // The URL templates keep the placeholders that the application fills in.
  Value doc = get("/config?brand=3&device=003_1");
  // Filling in the base address must leave %ID% alone: the application puts the module id there
  // itself.
  EXPECT_EQ(doc["webServices"]["module"]["url"], baseUrl() + "/module/%ID%");
  EXPECT_NE(doc["webServices"]["personalization-history-add-video"]["url"].get<std::string>().find(
                "%BRANDNAME%/%KVUN%/%VIDEO%"),
            std::string::npos);
}

// Names that are well formed but unknown give 404, and so does a missing brand. Values that are
// not acceptable at all give 400: "001" is no platform code, and "../brands" would step out of the
// folder of layouts.
TEST_F(ServicesTest, UnknownBrandOrDeviceIsRefused) {
  get("/config?brand=7&device=003_1", 404);
  get("/config?device=003_1", 404);
  get("/config?brand=004&device=001", 400);
  get("/layout?brand=004&device=003_1&type=nosuch", 404);
  get("/layout?brand=004&device=003_1&type=../brands", 400);
  get("/module/nosuch?brand=004&device=003_1", 404);
}

// Takes the road of the application's start: the layout of type 12 names a menu module, and the id
// found there is then asked from the module service. The id comes from a phone's layout and must
// answer for a phone and a tablet alike.
TEST_F(ServicesTest, StartUpLayoutLeadsToTheMenuModuleOfTheDevice) {
  for (const std::string network : {"004", "009", "008"}) {
    SCOPED_TRACE(network);
    Value layout = get("/layout?brand=" + network + "&device=003_2&authlevel=0&type=12&moduletype=5");
    ASSERT_TRUE(layout["modules"].is_array());
    std::string menuId;
    for (const auto& m : layout["modules"]) {
      if (m.value("type", "") == "menu") menuId = m.value("id", "");
    }
    // With an empty id the next requests would go to "/module/" and fail for a reason that says
    // nothing about the layout.
    ASSERT_FALSE(menuId.empty());
    for (const std::string device : {"003_1", "002_2"}) {
      Value menu = get("/module/" + menuId + "?brand=" + network + "&device=" + device);
      ASSERT_TRUE(platform::findPath(menu, "menu.item") && menu["menu"]["item"].is_array());
      // An item counts as switched off when its status is anything but "on", and also when it has
      // no status.
      int on = 0, off = 0;
      for (const auto& item : menu["menu"]["item"]) {
        EXPECT_TRUE(item["title"].is_string());
        EXPECT_TRUE(platform::findPath(item, "link.type")) << item;
        (item.value("status", "") == "on" ? on : off)++;
      }
      EXPECT_GE(on, 4);
      EXPECT_GE(off, 1);  // every menu keeps one switched-off item
    }
  }
  // Brand "004" offers the radio on both devices (on a phone it leads the more list).
  auto hasRadio = [&](const std::string& device) {
    // The item must be both of type "radio" and switched on; a radio entry that is merely present
    // but off does not count.
    Value menu = get("/module/menu?brand=004&device=" + device);
    for (const auto& item : menu["menu"]["item"]) {
      if (item["link"]["type"] == "radio" && item["status"] == "on") return true;
    }
    return false;
  };
  EXPECT_TRUE(hasRadio("002"));
  EXPECT_TRUE(hasRadio("003_1"));
}

TEST_F(ServicesTest, PageLayoutsNameModulesThatAnswer) {
  // Show and collection pages are those of an id with a page of its own.
  for (const std::string query : {"featured", "allshows", "en_espanol", "live", "show&show=s-2001",
                                  "collection&collection=s-009-2400"}) {
    SCOPED_TRACE(query);
    Value layout = get("/layout?brand=009&device=002&authlevel=0&type=" + query);
    // The entries are appended to "type=", so some carry a second parameter. "show&show=s-2001" is
    // cut at the first '&' to "show"; "featured" has none, find gives npos, and substr keeps the
    // whole text.
    EXPECT_EQ(layout["type"], query.substr(0, query.find('&')));
    // An empty list would let the loop below pass without asking for a single module.
    ASSERT_FALSE(layout["modules"].empty());
    for (const auto& m : layout["modules"]) {
      if (m["type"] == "profilelist") {  // the viewer's own list, answered at its link with a token
        EXPECT_EQ(m["link"], services().baseUrl() + "/profile/history?start=%START%&size=%SIZE%");
        continue;
      }
      // The layout's id is used as the address, and the module must give back the same id and
      // type, so a layout cannot point to a module of another kind unnoticed.
      Value module = get("/module/" + m["id"].get<std::string>() + "?brand=009&device=002&authlevel=0");
      EXPECT_EQ(module["id"], m["id"]);
      EXPECT_EQ(module["type"], m["type"]);
    }
  }
}

TEST_F(ServicesTest, TileGroupsArePagedWithTheirTotal) {
  // query is appended to the request, and ids are the tiles expected on that page. The ids of the
  // first case stay empty because that case is checked by its count alone.
  struct Case { std::string query; std::vector<long> ids; };
  // featured-new of brand 008 holds 14 tiles with ids 500..513.
  for (const Case& c : std::vector<Case>{{"", {}}, {"&size=3", {500, 501, 502}}, {"&size=2&start=12", {512, 513}},
                                          {"&size=5&start=13", {513}}, {"&size=5&start=40", {}}}) {
    SCOPED_TRACE(c.query);
    Value m = get("/module/featured-new?brand=008&device=003_1&authlevel=1" + c.query);
    // The total is that of the whole group, not of the page. It stays 14 for start=40, which lies
    // past the end and gives an empty page, not an error.
    EXPECT_EQ(m["tilegroup"]["tiles"]["total"], 14);
    const Value& tiles = m["tilegroup"]["tiles"]["tile"];
    // Without a size the group comes uncut, with its 14 tiles.
    if (c.query.empty()) {
      EXPECT_EQ(tiles.size(), 14u);
      continue;
    }
    std::vector<long> ids;
    for (const auto& t : tiles) ids.push_back(t["id"].get<long>());
    // The last page is shorter than asked: start=13 with size=5 leaves just tile 513, the
    // fourteenth.
    EXPECT_EQ(ids, c.ids);
  }
  // The end-card layout of the content library cuts its tile group to the asked size.
  Value endCard = get("/layout?brand=004&device=003_1&authlevel=0&type=13&playlistid=-1&videoid=&size=2");
  ASSERT_EQ(endCard["modules"].size(), 1u);
  EXPECT_EQ(endCard["modules"][0]["type"], "tilegroup");
  EXPECT_EQ(endCard["modules"][0]["tiles"].size(), 2u);
  EXPECT_EQ(endCard["modules"][0]["tiles"][0]["type"], "video");
  // Every brand's end card shows a picture of each of its episodes.
  for (const std::string network : {"004", "009", "008"}) {
    Value card = get("/layout?brand=" + network + "&device=003_1&authlevel=0&type=13&playlistid=-1&videoid=&size=6");
    ASSERT_EQ(card["modules"].size(), 1u) << network;
    for (const auto& tile : card["modules"][0]["tiles"]) {
      // An absolute address on the service. It is cut at "/media/" further down because the client
      // already holds the host and wants a path.
      const std::string picture = tile["images"][0]["assetURL"].get<std::string>();
      SCOPED_TRACE(picture);
      // The picture's name is made of the network and the video's id, so a tile that shows another
      // episode's picture fails here even though that picture exists.
      EXPECT_NE(picture.find("/media/artwork/" + network + "-endcard-" + tile["video"]["id"].get<std::string>()),
                std::string::npos);
      auto served = client().Get(picture.substr(picture.find("/media/")));
      ASSERT_TRUE(served);
      EXPECT_EQ(served->status, 200);
      // A PNG file starts with the byte 0x89 followed by the letters "PNG", hence three characters
      // from position 1.
      EXPECT_EQ(served->body.substr(1, 3), "PNG");
    }
  }
}

// Every video of the data plays the one generated stream of 24 s of content: a tile, a show page, the end
// card and the favourites must all say so, not the length of the episode the tile stands for.
TEST(BackendData, EveryVideoRecordLastsAsLongAsTheStreamItPlays) {
  namespace fs = std::filesystem;
  // Counts the videos visited, for the check at the end.
  long checked = 0;
  // A std::function and not a plain lambda, because the walk calls itself: it captures visit by
  // reference and reaches it by name. An ASSERT that fails inside leaves just the current call,
  // and the walk goes on with the siblings.
  std::function<void(const Value&, const std::string&)> visit = [&](const Value& v, const std::string& file) {
    if (v.is_object()) {
      // An object counts as a video record when its "video" member is an object with an id; other
      // uses of that name are passed over.
      if (auto video = v.find("video"); video != v.end() && video->is_object() && video->contains("id")) {
        auto duration = video->find("duration");
        ASSERT_NE(duration, video->end()) << file << ": " << *video;
        // Module records give milliseconds as text; the end-card layout gives seconds as a number.
        if (duration->is_string()) EXPECT_EQ(duration->get<std::string>(), "24000") << file << ": " << *video;
        else EXPECT_EQ(*duration, 24) << file << ": " << *video;
        ++checked;
      }
    }
    // Goes on below an object that held a video too, so records nested inside other records are
    // reached.
    if (v.is_structured())
      for (const auto& item : v) visit(item, file);
  };
  for (const std::string network : {"004", "009", "008"}) {
    for (const char* folder : {"module", "layout"}) {
      // The files are read from the source tree, not through the service, so this sees the data as
      // stored, before the service fills in or cuts anything.
      fs::path dir = fs::path(ZELVOR_SOURCE_DIR) / "backend/data" / network / folder;
      for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        auto doc = platform::parseJson(text.str());
        ASSERT_TRUE(doc) << entry.path();
        visit(*doc, entry.path().string());
      }
    }
  }
  // Keeps the test from passing on nothing: if the folders were empty or the records changed their
  // shape, the walk would find no video and no check above would run.
  EXPECT_GT(checked, 700);
}

// The end card depends on the video just seen. For "v-3001-es-e-1" it must offer Spanish videos
// other than that one; for an English episode or for none it must offer no Spanish video.
TEST_F(ServicesTest, EndCardAfterASpanishEpisodeOffersTheSectionsOtherVideos) {
  // videoid: a Spanish episode, a Spanish short, an English episode, none.
  struct Case {
    std::string network, video;
    bool spanish;
  } cases[] = {{"008", "v-3001-es-e-1", true}, {"004", "", false}, {"009", "v-2001-101", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.network + " " + c.video);
    Value card = get("/layout?brand=" + c.network + "&device=003_1&authlevel=0&type=13&playlistid=-1&videoid=" +
                     c.video + "&size=6");
    ASSERT_EQ(card["modules"].size(), 1u);
    const Value& tiles = card["modules"][0]["tiles"];
    ASSERT_FALSE(tiles.empty());
    for (const auto& tile : tiles) {
      const std::string id = tile["video"]["id"].get<std::string>();
      // "-es-" inside the id marks a Spanish video. Both sides are compared as booleans, so the
      // check works in both directions: "v-3001-es-e-1" has the mark, "v-2001-101" has not.
      EXPECT_EQ(id.find("-es-") != std::string::npos, c.spanish) << id;
      if (c.spanish) {
        EXPECT_NE(id, c.video) << "the episode just seen";
      }
      EXPECT_EQ(tile["video"]["duration"], 24);
      EXPECT_FALSE(tile["images"][0]["assetURL"].get<std::string>().empty());
    }
  }
  // A short of the section is followed by the section's shorts.
  std::string shortId = get("/module/espanol-cortos?brand=009&device=003_1")["tilegroup"]["tiles"]["tile"][0]["video"]["id"];
  // No size is given here, unlike above, so this also covers a request that leaves the size to the
  // service.
  Value card = get("/layout?brand=009&device=003_1&authlevel=0&type=13&playlistid=-1&videoid=" + shortId);
  ASSERT_FALSE(card["modules"][0]["tiles"].empty());
  EXPECT_NE(card["modules"][0]["tiles"][0]["video"]["id"].get<std::string>().find("-es-"), std::string::npos);
}

// The times can be compared as whole texts because the clock of the replies is pinned
// (setFixedTime). The form body, not the URL, carries the brand and the device here.
TEST_F(ServicesTest, GeolocationAnswersTheFormWithTimesOfTheFixedClock) {
  auto c = client();
  auto r = c.Post("/geo", "brand=004&device=003_1&type=gt", "application/x-www-form-urlencoded");
  Value geo = jsonOf(r);
  ASSERT_EQ(r->status, 200);
  // 2026-06-01 12:00 UTC is a Monday; the viewer sits at UTC-4.
  EXPECT_EQ(geo["server"]["time"], "Mon, 01 Jun 2026 12:00:00 +0000");
  EXPECT_EQ(geo["user"]["time"], "Mon, 01 Jun 2026 08:00:00 -0400");
  // A text and not a JSON boolean; a client that compares the type as well depends on it.
  EXPECT_EQ(geo["user"]["allowed"], "true");
  EXPECT_EQ(geo["user"]["ip"], "127.0.0.1");
  // The brand travels in the form; without it the service refuses.
  auto bad = c.Post("/geo", "device=003_1&type=gt", "application/x-www-form-urlencoded");
  ASSERT_TRUE(bad);
  // A request without a brand is answered like one with an unknown brand.
  EXPECT_EQ(bad->status, 404);
}

// These replies are JSON made in the manner of XML: a name with "@" holds an attribute, "$" holds
// an element's text, an element that occurs once is an object, and a repeated one is an array.
TEST_F(ServicesTest, ChannelAndProvidersAreXmlShaped) {
  for (const std::string network : {"004", "009", "008"}) {
    SCOPED_TRACE(network);
    Value channels = get("/channels?brand=" + network + "&device=003_1&affiliate=-1");
    const Value* channel = platform::findPath(channels, "channels.channel");
    // The one channel of a brand must be an object. As an array of one it would have another shape
    // for the reader.
    ASSERT_TRUE(channel && channel->is_object());
    EXPECT_TRUE((*channel)["@id"].is_string());
    EXPECT_TRUE((*channel)["title"].is_string());
    EXPECT_TRUE(startsWith((*channel)["assets"]["asset"]["$"].get<std::string>(), baseUrl()));

    Value distributors = get("/distributors?brand=" + network + "&device=003_1&affiliate=-1");
    const Value* list = platform::findPath(distributors, "distributors.distributor");
    ASSERT_TRUE(list && list->is_array() && !list->empty());
    // The main grid (tier "0") and the other-provider lists (any other tier, or none), some providers
    // without a selector logo.
    std::set<std::string> tiers;
    // Counted over the brand's providers. Some must lack the selector logo, so that a client's
    // handling of a missing logo has data to work on.
    size_t withoutSelector = 0;
    for (const auto& d : *list) {
      EXPECT_TRUE(d["@id"].is_string() && d["name"].is_string());
      // A missing tier is kept apart from tier "0" under the name "none".
      tiers.insert(d.contains("@tier") ? d["@tier"].get<std::string>() : "none");
      bool selector = false;
      if (d.contains("thumbnails")) {
        ASSERT_TRUE(d["thumbnails"]["thumbnail"].is_array());
        for (const auto& t : d["thumbnails"]["thumbnail"]) {
          EXPECT_TRUE(t["@type"] == "selector" || t["@type"] == "main");
          // Once a selector logo was seen the flag stays set, whatever the order of the
          // thumbnails.
          selector = selector || t["@type"] == "selector";
        }
      }
      // Adds one for a provider without a selector logo, which includes one without any
      // thumbnails, since the flag then never left false.
      withoutSelector += !selector;
    }
    // The comparison is exact: each brand needs at least one provider of each of the three kinds,
    // and a tier with another name fails.
    EXPECT_EQ(tiers, (std::set<std::string>{"0", "1", "none"}));
    EXPECT_GT(withoutSelector, 0u);
  }
}

// Gets a token, then uses it for uploads of viewing progress. The cases at the end need the
// identity and the token from the first reply, because a token is good just for the identity it
// was issued for.
TEST_F(ServicesTest, TokenSetsTheIdentityCookieAndGuardsProgressUploads) {
  auto c = client();
  auto r = c.Post("/token?brand=004&device=003_1&kvun=", "", "application/x-www-form-urlencoded");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200);
  std::string cookie = r->get_header_value("Set-Cookie");
  ASSERT_TRUE(startsWith(cookie, "KVUN="));
  // "KVUN=" is 5 characters long, so the value starts at 5 and runs to the first ';'. In
  // "KVUN=abc; Path=/" the ';' is at 8, and 8 - 5 = 3 characters give "abc".
  std::string kvun = cookie.substr(5, cookie.find(';') - 5);
  std::string jwt = jsonOf(r)["jwt"].get<std::string>();
  EXPECT_FALSE(jwt.empty());

  // An identity known to the client (URL or cookie) is kept.
  auto again = c.Post("/token?brand=004&device=003_1&kvun=" + kvun, "", "application/x-www-form-urlencoded");
  // The whole header is compared, so the attributes after the identity must stay the same too.
  EXPECT_EQ(again->get_header_value("Set-Cookie"), cookie);
  // The identity is not the first cookie of the header, so it has to be found by its name.
  httplib::Headers withCookie{{"Cookie", "other=1; KVUN=" + kvun}};
  // The text "(null)" in the address stands for no identity, so the one in the cookie must be
  // taken.
  auto byCookie = c.Post("/token?brand=004&device=003_1&kvun=(null)", withCookie, "", "application/x-www-form-urlencoded");
  EXPECT_EQ(byCookie->get_header_value("Set-Cookie"), cookie);

  // The cases show which check refuses what. No token or another scheme than "JWT" gives 401. A
  // token that is unknown or belongs to another identity gives 403. An unknown brand in the path
  // gives 404, and a progress sent as a text instead of a number gives 400.
  struct Case { std::string name, path, auth, body; int status; };
  const std::string good = R"({"type":"VIDEO","progress":42})";
  for (const Case& k : std::vector<Case>{
           {"accepted", "/progress/zelvor/" + kvun + "/v-1001-101", "JWT " + jwt, good, 200},
           {"completed", "/progress/zelvor/" + kvun + "/v-1", "JWT " + jwt, R"({"type":"VIDEO","progress":660,"isCompleted":true})", 200},
           {"no token", "/progress/zelvor/" + kvun + "/v-1", "", good, 401},
           {"other scheme", "/progress/zelvor/" + kvun + "/v-1", "Bearer " + jwt, good, 401},
           {"other identity", "/progress/zelvor/someone-else/v-1", "JWT " + jwt, good, 403},
           {"unknown token", "/progress/zelvor/" + kvun + "/v-1", "JWT forged", good, 403},
           {"unknown brand", "/progress/nobrand/" + kvun + "/v-1", "JWT " + jwt, good, 404},
           {"bad body", "/progress/zelvor/" + kvun + "/v-1", "JWT " + jwt, R"({"type":"VIDEO","progress":"42"})", 400},
       }) {
    SCOPED_TRACE(k.name);
    httplib::Headers h;
    // Without a token the header is left out altogether, which is not the same as sending it
    // empty.
    if (!k.auth.empty()) h.emplace("Authorization", k.auth);
    auto p = c.Post(k.path, h, k.body, "application/json");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->status, k.status) << p->body;
  }
}

// A service restarted on the same state file knows the tokens it issued and what each identity watched; one
// without it (or on a damaged file) knows none.
TEST_F(ServicesTest, AServiceRestartedOnItsStateFileKnowsTheTokensItIssued) {
  // The fixture's server plays no part in this test: the services below are made here, each on a
  // free port of its own, and the file is the one thing they can share.
  const std::string state = dataDir() + "/services-state.json";
  std::string jwt;
  {
    backend::Services first;
    // Has to come before start(), since the service takes back what the file holds at this point.
    first.setStateFile(state);
    ASSERT_GT(first.start(0), 0);
    httplib::Client c(first.baseUrl());
    auto r = c.Post("/token?brand=004&device=003_1&kvun=viewer-1", "", "application/x-www-form-urlencoded");
    ASSERT_TRUE(r);
    jwt = jsonOf(r)["jwt"].get<std::string>();
    auto p = c.Post("/progress/zelvor/viewer-1/v-1001-102", httplib::Headers{{"Authorization", "JWT " + jwt}},
                    R"({"type":"VIDEO","progress":42})", "application/json");
    ASSERT_TRUE(p);
    ASSERT_EQ(p->status, 200);
    // The service is stopped and then destroyed at the end of the block, so what the next one
    // knows can come from nowhere but the file.
    first.stop();
  }
  // The file holds usable tokens, so it must be readable and writable by its owner and by no one
  // else. The mask drops the special mode bits before the comparison.
  EXPECT_EQ(std::filesystem::status(state).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // The order of the cases matters: the last one overwrites the file with broken JSON, so the case
  // that needs it whole has to run first.
  struct Case {
    const char* name;
    bool withState;
    bool damage;
    int status;
  } cases[] = {{"restarted on its file", true, false, 200}, {"a new service", false, false, 403},
               {"a damaged file", true, true, 403}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // The temporary stream is destroyed at the end of the statement, which writes and closes the
    // file before the next service reads it.
    if (k.damage) std::ofstream(state) << "{\"tokens\": [";
    backend::Services next;
    if (k.withState) next.setStateFile(state);
    // A service must start even on a damaged file; it then knows no tokens and refuses this one
    // with 403.
    ASSERT_GT(next.start(0), 0);
    httplib::Client c(next.baseUrl());
    auto list = c.Get("/profile/history?start=0&size=20", httplib::Headers{{"Authorization", "JWT " + jwt}});
    ASSERT_TRUE(list);
    EXPECT_EQ(list->status, k.status) << list->body;
    // Shows that the videos watched came back as well, not just the token.
    if (k.status == 200) {
      Value tiles = jsonOf(list)["tilegroup"]["tiles"]["tile"];
      ASSERT_EQ(tiles.size(), 1u);
      EXPECT_EQ(tiles[0]["video"]["id"], "v-1001-102");
    }
    next.stop();
  }
}

TEST_F(ServicesTest, ProfileListHoldsTheVideosTheIdentityWatchedLatestFirst) {
  auto c = client();
  auto r = c.Post("/token?brand=004&device=003_1&kvun=viewer-1", "", "application/x-www-form-urlencoded");
  ASSERT_TRUE(r);
  std::string jwt = jsonOf(r)["jwt"].get<std::string>();
  httplib::Headers auth{{"Authorization", "JWT " + jwt}};
  // The first video is reported again at the end. It must move to the front and not appear twice,
  // so three uploads leave two tiles, with v-1001-101 before v-1001-102.
  for (const char* video : {"v-1001-101", "v-1001-102", "v-1001-101"}) {
    auto p = c.Post(std::string("/progress/zelvor/viewer-1/") + video, auth, R"({"type":"VIDEO","progress":42})",
                    "application/json");
    ASSERT_TRUE(p);
    ASSERT_EQ(p->status, 200);
  }
  auto list = c.Get("/profile/history?start=0&size=20", auth);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->status, 200);
  Value tiles = jsonOf(list)["tilegroup"]["tiles"]["tile"];
  ASSERT_EQ(tiles.size(), 2u);
  EXPECT_EQ(tiles[0]["video"]["id"], "v-1001-101");
  EXPECT_EQ(tiles[1]["video"]["id"], "v-1001-102");
  // Of the two tiles, start=1 skips the newest, and size=1 takes the one that is left.
  EXPECT_EQ(jsonOf(c.Get("/profile/history?start=1&size=1", auth))["tilegroup"]["tiles"]["tile"].size(), 1u);

  // No token at all gives 401 and an unknown token 403, as for the progress uploads.
  auto none = c.Get("/profile/history?start=0&size=20");
  ASSERT_TRUE(none);
  EXPECT_EQ(none->status, 401);
  auto forged = c.Get("/profile/history?start=0&size=20", httplib::Headers{{"Authorization", "JWT forged"}});
  ASSERT_TRUE(forged);
  EXPECT_EQ(forged->status, 403);
}

TEST_F(ServicesTest, SponsorLogosAnswerSlides) {
  auto c = client();
  const char* form = "application/x-www-form-urlencoded";
  auto r = c.Post("/ads?brand=004&device=003_1", "slot=spotlight&slide=900", form);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200);
  auto ad = jsonOf(r)["ads"]["ad"];
  ASSERT_TRUE(ad.is_array());
  ASSERT_EQ(ad.size(), 1u);
  // The id is a text here, unlike the numeric ids of the module tiles.
  EXPECT_EQ(ad[0]["id"], "7001");
  EXPECT_EQ(ad[0]["asset"], services().baseUrl() + "/media/images/logo.png");
  auto none = c.Post("/ads?brand=004&device=003_1", "slot=spotlight&slide=999", form);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->status, 200);
  // A slide without a sponsor is no error: the status is 200 and the reply is an empty object,
  // without even an "ads" member.
  EXPECT_EQ(jsonOf(none), platform::Value::object());
  // Video and game requests get their breaks (AdsRoutesTest); a video request with a wrong key, none.
  auto wrongKey = c.Post("/ads?brand=004&device=003_1", "video=v-1001-101&mvpd=&key=k", form);
  ASSERT_TRUE(wrongKey);
  EXPECT_EQ(wrongKey->status, 403);
  auto unknown = c.Post("/ads?brand=123&device=003_1", "slide=900", form);
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->status, 404);
}

// An event is accepted when the body is JSON with a text under "event". The second case shows that
// the token and the attributes may be missing; the others lack the event, give it as a number, or
// are not JSON.
TEST_F(ServicesTest, MonitoringEventsAreAcceptedAndOthersRefused) {
  auto c = client();
  struct Case { const char* body; int status; };
  for (const Case& k : std::vector<Case>{
           {R"({"token":"t","event":"errorEvent","attributes":{"errorCode":"404","errorMessage":"x"}})", 200},
           {R"({"event":"errorEvent"})", 200},
           {R"({"attributes":{}})", 400},
           {R"({"event":5})", 400},
           {"not json", 400},
       }) {
    SCOPED_TRACE(k.body);
    auto r = c.Post("/monitoring/events", k.body, "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, k.status);
  }
}

// ---- request log ----

TEST_F(ServicesTest, EveryRequestIsRecordedAndCanBeWrittenToAFile) {
  std::string logPath = dataDir() + "/requests.jsonl";
  services().setLogFile(logPath);
  auto c = client();
  c.Post("/geo?x=1&x=2", {{"X-Probe", "yes"}}, "brand=004&device=002&type=gt", "application/x-www-form-urlencoded");
  // No route answers this path, yet the request must be recorded like the others.
  c.Get("/nowhere");

  auto log = services().requests();
  // The exact count also shows that nothing before the two calls above has made a request of its
  // own.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].method, "POST");
  EXPECT_EQ(log[0].path, "/geo");
  // A repeated name keeps both of its values, which is why the query is a multimap.
  EXPECT_EQ(log[0].query.count("x"), 2u);
  EXPECT_EQ(log[0].query.count("brand"), 0u) << "form fields are not query parameters";
  EXPECT_EQ(log[0].headers.at("x-probe"), "yes");  // header names compare without case
  EXPECT_EQ(log[0].body, "brand=004&device=002&type=gt");
  EXPECT_EQ(log[1].path, "/nowhere");

  // The file is read while the service still has it open, so each line must have been flushed by
  // the time the client had its reply.
  std::ifstream in(logPath);
  std::string line;
  std::vector<Value> lines;
  while (std::getline(in, line)) lines.push_back(platform::parseJson(line).value_or(Value()));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["method"], "POST");
  EXPECT_EQ(lines[0]["body"], "brand=004&device=002&type=gt");
  // The file holds the query as a list of pairs, since a JSON object could not keep both values of
  // "x".
  EXPECT_EQ(lines[0]["query"], Value::parse(R"([["x","1"],["x","2"]])"));
  // Names keep their spelling in the file, and a lookup in parsed JSON minds the case, unlike the
  // header map above.
  EXPECT_EQ(lines[0]["headers"]["X-Probe"], "yes");

  services().clearRequests();
  EXPECT_TRUE(services().requests().empty());
}

// The log file leaves the process: passwords, tokens and credentials in it are replaced by name, wherever
// they travel; the in-process record keeps what was sent, for tests that check the application's requests.
TEST_F(ServicesTest, LogFileRedactsPasswordsAndTokensByName) {
  // The three requests put secrets into the places where they can travel: the address, the
  // headers, a form and a JSON body with nested members. Whether the services accept the requests
  // does not matter, since recording comes before the answer.
  std::string logPath = dataDir() + "/redacted.jsonl";
  services().setLogFile(logPath);
  auto c = client();
  c.Post("/signin/login?token=url-secret&provider=NorthCable",
         {{"Authorization", "JWT header-secret"}, {"Cookie", "signin_login=cookie-secret"}},
         "requestor_id=ZELVOR&username=north&password=form%2Dsecret&signed_requestor_id=sig-secret&nonce=n1",
         "application/x-www-form-urlencoded");
  c.Post("/entitlement/auth", "brand=004&token_type=ap&token=media-secret&adobe_resource_id=%3Crss%3E",
         "application/x-www-form-urlencoded");
  c.Post("/monitoring/events", R"({"event":"e","user":{"authToken":"json-secret","name":"n"},"token":"t-secret"})",
         "application/json");
  // An empty path ends the logging, so the file is complete before it is read.
  services().setLogFile("");

  std::ifstream in(logPath);
  std::stringstream all;
  all << in.rdbuf();
  // Searches the raw text of the file, so a secret that slipped into a field not compared below is
  // found too. The password is looked for in its encoded form, as the body carried it.
  for (const char* secret : {"url-secret", "header-secret", "cookie-secret", "form%2Dsecret", "sig-secret", "media-secret",
                             "json-secret", "t-secret"})
    EXPECT_EQ(all.str().find(secret), std::string::npos) << secret;
  std::vector<Value> lines;
  // Reads the lines from the same stream; the str() calls above copied its text without using it
  // up.
  for (std::string line; std::getline(all, line);) lines.push_back(platform::parseJson(line).value_or(Value()));
  ASSERT_EQ(lines.size(), 3u);
  // What is not secret stays as sent, so the log still says what happened.
  EXPECT_EQ(lines[0]["body"],
            "requestor_id=ZELVOR&username=north&password=<redacted>&signed_requestor_id=<redacted>&nonce=sha256:676b8bb84ce7");
  // The pairs come sorted by name, as the multimap holds them: "provider" stands before "token"
  // although the address had them the other way round.
  EXPECT_EQ(lines[0]["query"], Value::parse(R"([["provider","NorthCable"],["token","<redacted>"]])"));
  EXPECT_EQ(lines[0]["headers"]["Authorization"], "<redacted>");
  // Names are matched as a whole: "token" is replaced while "token_type" beside it keeps its
  // value, and the rest of the body keeps its encoding.
  EXPECT_EQ(lines[1]["body"], "brand=004&token_type=ap&token=<redacted>&adobe_resource_id=%3Crss%3E");
  // The logged body is a text inside the JSON line and has to be parsed a second time. It is
  // compared as a value, so the order of its members does not matter.
  Value json = platform::parseJson(lines[2]["body"].get<std::string>()).value_or(Value());
  EXPECT_EQ(json, Value::parse(R"({"event":"e","user":{"authToken":"<redacted>","name":"n"},"token":"<redacted>"})"));

  auto sent = services().requests();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].headers.at("Authorization"), "JWT header-secret");
  EXPECT_NE(sent[1].body.find("token=media-secret"), std::string::npos);
}

// Identifiers of a device, a viewer, a login or a stream session are written to the log file as a short
// SHA-256 ("sha256:" and 12 hexadecimal digits), wherever they travel: URL parameters, form fields, JSON
// members, a page address in the Referer header, and the paths that carry one. The same identifier gives the
// same hash everywhere, so the log can still be followed; the in-process record keeps them as sent.
TEST_F(ServicesTest, LogFileHashesIdentifiersWhereverTheyTravel) {
  std::string logPath = dataDir() + "/hashed.jsonl";
  services().setLogFile(logPath);
  const std::string device = "device-secret-1", nonce = "nonce-secret", sid = "5e55105e55105e55105e55105e55105e",
                    viewer = "viewer-secret", adid = "ad-secret";
  // The hashes are written out and not computed here, so a change of the hash or of its length
  // shows up as a failure.
  const std::string deviceHash = "sha256:3f4b1b20bfa2", nonceHash = "sha256:5e8154fc766d",
                    sidHash = "sha256:b26ad4d6f5b0", viewerHash = "sha256:f6aa3a0aabbb", adidHash = "sha256:a44639c74c6a";
  const char* form = "application/x-www-form-urlencoded";
  auto c = client();
  // These requests need no valid session or token. The ping names a session that was never opened
  // and the progress upload has no token, but a refused request is logged like an answered one.
  c.Get("/signin/login?requestor_id=ZELVOR&device_id=" + device + "&provider=NorthCable");
  c.Post("/signin/login", {{"Referer", baseUrl() + "/signin/login?requestor_id=ZELVOR&device_id=" + device + "&provider=NorthCable"}},
         "requestor_id=ZELVOR&device_id=" + device + "&nonce=" + nonce + "&username=north", form);
  c.Get("/media/vod/master.m3u8?pbs=" + sid);
  c.Get("/uplynk/session/ping/" + sid + ".json");
  c.Post("/token?brand=004&device=003_1&kvun=" + viewer, "", form);
  c.Post("/progress/Zelvor/" + viewer + "/v-1001-101", R"({"type":"VIDEO","progress":3})", "application/json");
  c.Post("/monitoring/events", R"({"event":"e","attributes":{"device_id":")" + device + R"(","nonce":")" + nonce + R"("}})",
         "application/json");
  c.Post("/ads?brand=004&device=003_1", "video=v-1001-101&adid=" + adid + "&affiliate=", form);
  services().setLogFile("");

  std::ifstream in(logPath);
  std::stringstream all;
  all << in.rdbuf();
  // The plain values must not occur anywhere in the file, whichever field they came in.
  for (const std::string& secret : {device, nonce, sid, viewer, adid}) EXPECT_EQ(all.str().find(secret), std::string::npos) << secret;
  std::vector<Value> lines;
  for (std::string line; std::getline(all, line);) lines.push_back(platform::parseJson(line).value_or(Value()));
  // One line per request in the order sent, so lines[0] to lines[7] below follow the calls above.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0]["query"],
            Value::parse(R"([["device_id",")" + deviceHash + R"("],["provider","NorthCable"],["requestor_id","ZELVOR"]])"));
  EXPECT_EQ(lines[1]["body"], "requestor_id=ZELVOR&device_id=" + deviceHash + "&nonce=" + nonceHash + "&username=north");
  // An address inside a header is treated like the request's own: its device id is hashed, and the
  // parts around it stay readable and in their order.
  EXPECT_EQ(lines[1]["headers"]["Referer"],
            baseUrl() + "/signin/login?requestor_id=ZELVOR&device_id=" + deviceHash + "&provider=NorthCable");
  EXPECT_EQ(lines[2]["query"], Value::parse(R"([["pbs",")" + sidHash + R"("]])"));
  // Just the id within the path is replaced; the folders and the ".json" stay, so the route can
  // still be recognised in the log.
  EXPECT_EQ(lines[3]["path"], "/uplynk/session/ping/" + sidHash + ".json");
  EXPECT_EQ(lines[4]["query"],
            Value::parse(R"([["brand","004"],["device","003_1"],["kvun",")" + viewerHash + R"("]])"));
  EXPECT_EQ(lines[5]["path"], "/progress/Zelvor/" + viewerHash + "/v-1001-101");
  EXPECT_EQ(platform::parseJson(lines[6]["body"].get<std::string>()).value_or(Value()),
            Value::parse(R"({"event":"e","attributes":{"device_id":")" + deviceHash + R"(","nonce":")" + nonceHash + R"("}})"));
  EXPECT_EQ(lines[7]["body"], "video=v-1001-101&adid=" + adidHash + "&affiliate=") << "an empty value stays empty";

  // Hashing concerns the file alone. Tests that look at what a client sent rely on the record
  // holding the plain values.
  auto sent = services().requests();
  ASSERT_EQ(sent.size(), 8u);
  EXPECT_EQ(sent[0].query.find("device_id")->second, device);
  EXPECT_EQ(sent[3].path, "/uplynk/session/ping/" + sid + ".json");
  EXPECT_NE(sent[1].body.find("nonce=" + nonce), std::string::npos);
}

// ---- faults ----

TEST_F(ServicesTest, FaultSpecsParse) {
  using backend::Fault;
  // The members after ok have defaults, so a refused spec needs just its text and false, and a
  // fault without a status or a delay can leave them out.
  struct Case { std::string spec; bool ok; std::string route = {}; Fault::Kind kind = Fault::None; int status = 0; double delay = 0; int after = 0; };
  // The path runs to the first '=', or with '?' through the NAME=VALUE pairs, and another '=' must
  // then begin the kind. So "/layout?type=drop" is refused, since "drop" is the parameter's value
  // and no kind follows, while "/layout?type==drop" is a drop for an empty type. An '@' inside a
  // body is plain text. Status 99 and 600 are out of range, and numbers with trailing characters,
  // such as "5x0" or "1s", are refused.
  for (const Case& c : std::vector<Case>{
           {"/config=status:500", true, "/config", Fault::Status, 500, 0},
           {"/geo=delay:2.5", true, "/geo", Fault::Delay, 0, 2.5},
           {"/layout=empty", true, "/layout", Fault::Empty, 0, 0},
           {"/layout=malformed", true, "/layout", Fault::Malformed, 0, 0},
           {"/token=drop", true, "/token", Fault::Drop, 0, 0},
           {"/token=none", true, "/token", Fault::None, 0, 0},
           {"/media/a.ts=cut:1000", true, "/media/a.ts", Fault::Cut, 0, 0},
           {"/layout@1=status:500", true, "/layout", Fault::Status, 500, 0, 1},
           {"/geo@12=body:{\"a@2\":1}", true, "/geo", Fault::Body, 0, 0, 12},
           {"/layout?type=12@1=status:500", true, "/layout?type=12", Fault::Status, 500, 0, 1},
           {"/layout?type=12&brand=004=drop", true, "/layout?type=12&brand=004", Fault::Drop},
           {"/layout?type==drop", true, "/layout?type=", Fault::Drop},
           {"/layout?=drop", false}, {"/layout?type=drop", false}, {"/layout?type&a=1=drop", false},
           {"/layout?type=12&=drop", false}, {"/layout?type=12@=drop", false},
           {"/layout@=status:500", false}, {"/layout@x=status:500", false}, {"/layout@-1=drop", false},
           {"config=status:500", false}, {"/config", false}, {"/config=status", false},
           {"/config=status:99", false}, {"/config=status:600", false}, {"/config=status:5x0", false},
           {"/geo=delay:-1", false}, {"/geo=delay:inf", false}, {"/geo=delay:", false}, {"/geo=delay:1s", false},
           {"/layout=empty:1", false}, {"/layout=explode", false}, {"=drop", false},
           {"/media/a.ts=cut:", false}, {"/media/a.ts=cut:-5", false}}) {
    SCOPED_TRACE(c.spec);
    auto parsed = backend::Services::parseFault(c.spec);
    // Ends the test on a mismatch, because the lines below read the parsed value and there is none
    // for a refused spec.
    ASSERT_EQ(parsed.has_value(), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(parsed->first, c.route);
    EXPECT_EQ(parsed->second.kind, c.kind);
    EXPECT_EQ(parsed->second.status, c.status);
    EXPECT_DOUBLE_EQ(parsed->second.delay, c.delay);
    EXPECT_EQ(parsed->second.after, c.after);
  }
}

// A route with query parameters covers only the requests that carry them, and counts only those: the home
// layout's second request fails while the settings layout, asked in between, is answered.
TEST_F(ServicesTest, AFaultWithQueryParametersCoversAndCountsOnlyTheRequestsThatCarryThem) {
  auto c = client();
  const std::string home = "/layout?brand=004&device=003_1&authlevel=0&type=12";
  const std::string settings = "/layout?brand=004&device=003_1&authlevel=0&type=settings";
  // The three faults stand side by side, so each request also tests which one wins: a route with
  // matching parameters goes before the plain "/layout", which takes the rest.
  for (const char* spec : {"/layout?type=12@1=status:500", "/layout=empty", "/layout?type=settings&brand=009=status:503"}) {
    auto parsed = backend::Services::parseFault(spec);
    ASSERT_TRUE(parsed) << spec;
    services().setFault(parsed->first, parsed->second);
  }
  // The route for the settings layout asks for brand 009 and this request is for 004, so it does
  // not match.
  EXPECT_EQ(c.Get(settings)->body, "") << "the route without parameters covers the other layouts";
  EXPECT_EQ(c.Get(home)->status, 200) << "the first request of the home layout is left alone";
  EXPECT_EQ(c.Get(settings)->body, "");
  // This is the fourth layout request but the second with type=12. With @1 the first of that type
  // was spared, and the settings requests in between did not use up the count.
  EXPECT_EQ(c.Get(home)->status, 500);
  EXPECT_EQ(c.Get(home)->status, 500);
  // The address has the parameters in another order than the route, which makes no difference.
  EXPECT_EQ(c.Get("/layout?brand=009&type=settings")->status, 503) << "with both parameters, the route that names both";
}

TEST_F(ServicesTest, FaultsAndTheFirstMenuItemComeFromTheEnvironment) {
  auto c = client();
  const std::string layout = "/layout?brand=004&device=003_1&authlevel=0&type=12";
  std::string bad;
  ::setenv("ZELVOR_BACKEND_FAULTS", "/layout@1=status:500  /geo=nonsense", 1);
  EXPECT_FALSE(services().setFaultsFromEnvironment(bad));
  EXPECT_EQ(bad, "/geo=nonsense");
  // Asked twice on purpose: had "/layout@1=status:500" been set, the first request would still
  // pass and the second would show it.
  EXPECT_EQ(c.Get(layout)->status, 200) << "nothing is set from a list with an unreadable fault";
  EXPECT_EQ(c.Get(layout)->status, 200);

  // The two requests above went to the same route. Without this they would count towards @1, and
  // the next request would already get the fault.
  services().clearRequests();
  ::setenv("ZELVOR_BACKEND_FAULTS", " /layout@1=status:503\t/module/menu=empty ", 1);
  EXPECT_TRUE(services().setFaultsFromEnvironment(bad));
  ::unsetenv("ZELVOR_BACKEND_FAULTS");
  EXPECT_EQ(c.Get(layout)->status, 200) << "the route's first request is left alone";
  EXPECT_EQ(c.Get(layout)->status, 503);
  EXPECT_TRUE(c.Get("/module/menu?brand=004&device=003_1")->body.empty());
  // The fault on the menu must go first, as the function below needs a menu it can parse.
  services().clearFaults();

  // Asks for the menu anew at each call, so it shows the effect of the variable as set at that
  // moment; the server runs in this process and sees the same environment.
  auto types = [&] {
    std::vector<std::string> out;
    Value menu = get("/module/menu?brand=004&device=003_1");
    for (const auto& item : menu["menu"]["item"]) out.push_back(item["link"]["type"]);
    return out;
  };
  auto usual = types();
  // Moving an item to the front can be seen only when that item is not there already, so the usual
  // order is checked first.
  ASSERT_GE(usual.size(), 3u);
  ASSERT_EQ(usual[0], "featured");
  ::setenv("ZELVOR_BACKEND_MENU_FIRST", "allshows", 1);
  auto moved = types();
  ::setenv("ZELVOR_BACKEND_MENU_FIRST", "nosuch", 1);
  auto unknown = types();
  ::unsetenv("ZELVOR_BACKEND_MENU_FIRST");
  auto expected = usual;
  auto at = std::find(expected.begin(), expected.end(), "allshows");
  ASSERT_NE(at, expected.end());
  // Rotating the range up to and including at by one step puts that item first and shifts the ones
  // before it back: featured, live, allshows becomes allshows, featured, live.
  std::rotate(expected.begin(), at, at + 1);
  EXPECT_EQ(moved, expected) << "the others keep their order";
  EXPECT_EQ(unknown, usual);
}

TEST_F(ServicesTest, FaultListsParseEverySpecOrNone) {
  // Leading, trailing and mixed blanks, here spaces and a tab, merely separate. A body may hold
  // commas and colons but no blank, which would end its spec.
  auto two = backend::Services::parseFaultList("  /entitlement/auth=status:500\t/geo=body:{\"a\":1,\"b\":2} ");
  ASSERT_TRUE(two.has_value());
  ASSERT_EQ(two->size(), 2u);
  EXPECT_EQ((*two)[0].first, "/entitlement/auth");
  EXPECT_EQ((*two)[0].second.status, 500);
  EXPECT_EQ((*two)[1].first, "/geo");
  EXPECT_EQ((*two)[1].second.body, "{\"a\":1,\"b\":2}");
  // A blank list is an empty list and not an error, so a variable set to blanks means no faults.
  auto none = backend::Services::parseFaultList(" ");
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->empty());
  // One unreadable fault refuses the whole list: a walk must not run against half of what it asked for.
  EXPECT_FALSE(backend::Services::parseFaultList("/geo=drop /layout=explode").has_value());
}

// A deployment's announcements through the environment: an update on offer, one required, maintenance.
TEST_F(ServicesTest, ConfigurationTakesVersionsAndMaintenanceFromTheEnvironment) {
  // Unsets its variable when it goes out of scope, also when an assertion leaves the test early.
  // Otherwise a maintenance state would reach the tests that run later in this process.
  struct Env {
    const char* name;
    ~Env() { unsetenv(name); }
  };
  const std::string config = "/config?brand=004&device=003_1";
  // Fetched with none of the three variables set by this test; it is the measure for the
  // comparisons below.
  Value plain = get(config);
  EXPECT_EQ(plain["features"]["init"]["params"]["isMaintenanceState"], false);
  {
    Env latest{"ZELVOR_BACKEND_LATEST_VERSION"}, required{"ZELVOR_BACKEND_REQUIRED_VERSION"},
        maintenance{"ZELVOR_BACKEND_MAINTENANCE"};
    setenv(latest.name, "3.0", 1);
    setenv(required.name, "2.5", 1);
    setenv(maintenance.name, "1", 1);
    Value doc = get(config);
    EXPECT_EQ(doc["applicationData"]["latestVersion"], "3.0");
    EXPECT_EQ(doc["applicationData"]["requiredVersion"], "2.5");
    EXPECT_EQ(doc["features"]["init"]["params"]["isMaintenanceState"], true);
    // The message of the maintenance screen stays the data file's.
    EXPECT_EQ(doc["features"]["init"]["params"]["maintenanceMainMsg"],
              plain["features"]["init"]["params"]["maintenanceMainMsg"]);
    // The value counts and not the mere presence of the variable: "0" means no maintenance.
    setenv(maintenance.name, "0", 1);
    EXPECT_EQ(get(config)["features"]["init"]["params"]["isMaintenanceState"], false);
  }
  // With the variables gone the document is the same as at the start, so nothing of them was kept
  // between requests.
  EXPECT_EQ(get(config), plain);
}

// Faults are kept per route, so each setFault for "/layout" takes the place of the one before, and
// the same request then shows the next kind.
TEST_F(ServicesTest, EachFaultKindShowsOnItsRouteOnly) {
  const std::string layout = "/layout?brand=004&device=003_1&authlevel=0&type=12";
  auto c = client();

  services().setFault("/layout", backend::Fault{backend::Fault::Status, 503, 0});
  auto r = c.Get(layout);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 503);
  EXPECT_EQ(c.Get("/config?brand=3&device=003_1")->status, 200) << "other routes are untouched";

  services().setFault("/layout", backend::Fault{backend::Fault::Empty});
  r = c.Get(layout);
  EXPECT_EQ(r->status, 200);
  EXPECT_TRUE(r->body.empty());

  services().setFault("/layout", backend::Fault{backend::Fault::Malformed});
  // The status says success and the body is not empty; the damage shows up just when the body is
  // parsed.
  r = c.Get(layout);
  EXPECT_EQ(r->status, 200);
  EXPECT_FALSE(r->body.empty());
  EXPECT_FALSE(platform::parseJson(r->body).has_value());

  services().setFault("/layout", backend::Fault{backend::Fault::Drop});
  r = c.Get(layout);
  EXPECT_FALSE(r) << "a dropped connection gives no reply at all";

  // The members in order are kind, status, delay, body and bytes, so the connection is closed
  // after 10 bytes of the reply.
  services().setFault("/layout", backend::Fault{backend::Fault::Cut, 0, 0, {}, 10});
  r = c.Get(layout);
  EXPECT_FALSE(r) << "a reply closed short of its announced length is no reply";

  // The longest route wins; a route covers its sub-paths but not longer names.
  services().clearFaults();
  services().setFault("/module", backend::Fault{backend::Fault::Status, 500});
  services().setFault("/module/menu", backend::Fault{backend::Fault::Status, 404});
  // Both routes cover this path. The longer "/module/menu" wins and gives 404, while the request
  // below falls to "/module" and gives 500.
  EXPECT_EQ(c.Get("/module/menu?brand=004&device=003_1")->status, 404);
  EXPECT_EQ(c.Get("/module/featured-new?brand=004&device=003_1")->status, 500);
  services().setFault("/debug", backend::Fault{backend::Fault::Status, 500});
  // "/debug" covers "/debug/..." but not a longer word. The 404 means that no route exists there;
  // a fault applied by mistake would have given 500.
  EXPECT_EQ(c.Get("/debugger")->status, 404);

  services().clearFaults();
  EXPECT_EQ(c.Get(layout)->status, 200);
  // Six requests before the faults were first cleared, three for the rules of the routes and the
  // last one make ten, the dropped and the cut one included.
  EXPECT_EQ(services().requests().size(), 10u) << "faulty requests are recorded too";
}

TEST_F(ServicesTest, DelayHoldsTheReplyAndStopDoesNotWaitForIt) {
  services().setFault("/config", backend::Fault{backend::Fault::Delay, 0, 0.3});
  auto c = client();
  auto r = c.Get("/config?brand=3&device=003_1");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200) << "the normal reply follows the delay";

  services().setFault("/config", backend::Fault{backend::Fault::Delay, 0, 600});
  // A second thread waits for the delayed reply while this one stops the server. The address is
  // copied before that, as it is empty after stop(), and the read timeout of 120 seconds keeps the
  // client from giving up before the guard of 30 seconds below.
  auto pending = std::async(std::launch::async, [url = baseUrl()] {
    httplib::Client slow(url);
    slow.set_read_timeout(120, 0);
    return static_cast<bool>(slow.Get("/config?brand=3&device=003_1"));
  });
  // A request is recorded before its delay begins, so a second record means that the server has
  // the slow request in hand. Stopping earlier might meet no waiting reply and prove nothing.
  ASSERT_TRUE(runUntil([&] { return services().requests().size() == 2; }, 5.0));
  auto before = std::chrono::steady_clock::now();
  services().stop();
  // A guard against a stop that sits out the whole delay, not a speed measurement.
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30));
  // Joins the thread. Whether its client still got a reply is left open, since stop() may cut it
  // off.
  pending.get();
}

// The client c keeps its connection open and idle until the end of the test, so stop() has to end
// it from the server's side.
TEST_F(ServicesTest, StopDoesNotWaitForIdleKeepAliveConnectionsAndStartAgainServes) {
  httplib::Client c(baseUrl());
  c.set_keep_alive(true);
  ASSERT_EQ(c.Get("/debug/status/204")->status, 204);
  auto before = std::chrono::steady_clock::now();
  services().stop();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(4));
  EXPECT_TRUE(services().baseUrl().empty());

  // The same object must start again after a stop. Port 0 may give another port than before, so
  // the client below is made with the new address.
  ASSERT_GT(services().start(0), 0);
  httplib::Client again(baseUrl());
  EXPECT_EQ(again.Get("/debug/status/200")->status, 200);
}

// ---- routes for the client's and the players' tests ----

TEST_F(ServicesTest, EchoReturnsTheRequest) {
  auto c = client();
  auto r = c.Post("/debug/echo?a=1&a=2&b=x%20y", {{"X-Token-Test", "t"}}, R"({"k":[1,2]})", "application/json");
  Value echo = jsonOf(r);
  EXPECT_EQ(echo["method"], "POST");
  EXPECT_EQ(echo["path"], "/debug/echo");
  // A parameter given twice comes back as a list; one given once, such as "b", comes back as a
  // plain text with its encoding undone.
  EXPECT_EQ(echo["query"]["a"], Value::parse(R"(["1","2"])"));
  EXPECT_EQ(echo["query"]["b"], "x y");
  EXPECT_EQ(echo["headers"]["X-Token-Test"], "t");
  EXPECT_EQ(echo["json"]["k"], Value::parse("[1,2]"));
  // The body's content type decides how it is shown: JSON appears under "json", form fields appear
  // decoded under "form".
  Value form = jsonOf(c.Put("/debug/echo", "a=1&b=%26", "application/x-www-form-urlencoded"));
  EXPECT_EQ(form["method"], "PUT");
  EXPECT_EQ(form["form"]["b"], "&");
  EXPECT_EQ(jsonOf(c.Delete("/debug/echo"))["method"], "DELETE");
}

TEST_F(ServicesTest, StatusCookieAndImageRoutes) {
  auto c = client();
  // 302 can be tested like the rest because the HTTP client does not follow redirects unless told
  // to.
  for (int code : {200, 204, 302, 401, 404, 500, 503}) {
    auto r = c.Get("/debug/status/" + std::to_string(code));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, code);
  }
  // Three digits, but below 100 and so no HTTP status.
  EXPECT_EQ(c.Get("/debug/status/099")->status, 400);

  auto cookie = c.Get("/debug/cookie?name=KVUN&value=abc-123");
  EXPECT_EQ(cookie->get_header_value("Set-Cookie"), "KVUN=abc-123; Path=/");
  // Text that would end the cookie or the header early is refused.
  for (const std::string bad : {"name=&value=x", "name=a%3Bb&value=x", "name=a&value=x%3B%20Secure",
                                "name=a&value=x%0D%0ASet-Cookie:%20evil=1"}) {
    auto r = c.Get("/debug/cookie?" + bad);
    EXPECT_EQ(r->status, 400) << bad;
    // The last of these values decodes to a line break followed by a header of its own; the
    // refusal must not carry it, or any cookie, back to the client.
    EXPECT_FALSE(r->has_header("Set-Cookie")) << bad;
  }

  auto png = c.Get("/debug/image.png");
  EXPECT_EQ(png->get_header_value("Content-Type"), "image/png");
  // The eight bytes of the PNG signature, which show that the body is an image and not an error
  // text sent with the type of one.
  EXPECT_EQ(png->body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  auto jpg = c.Get("/debug/image.jpg");
  EXPECT_EQ(jpg->get_header_value("Content-Type"), "image/jpeg");
  EXPECT_EQ(jpg->body.substr(0, 3), std::string("\xff\xd8\xff", 3));
}

TEST_F(ServicesTest, MediaFilesHaveTheirTypesRangesAndStayInsideTheirFolders) {
  namespace fs = std::filesystem;
  fs::path extra = fs::path(dataDir()) / "hls";
  fs::create_directories(extra / "sub");
  struct Case { std::string file, type; };
  const std::vector<Case> cases = {{"index.m3u8", "application/vnd.apple.mpegurl"}, {"sub/seg0.ts", "video/mp2t"},
                                   {"clip.mp4", "video/mp4"}, {"a.aac", "audio/aac"}, {"b.mp3", "audio/mpeg"},
                                   {"c.png", "image/png"}, {"d.jpg", "image/jpeg"}, {"e.html", "text/html"},
                                   {"f.js", "application/javascript"}, {"g.bin", "application/octet-stream"}};
  // Each file holds ten digits and then its own name, so a body tells which file was served. The
  // temporary stream closes the file before it is asked for.
  for (const auto& k : cases) std::ofstream(extra / k.file) << "0123456789" << k.file;
  services().addMediaDirectory(extra.string());

  auto c = client();
  for (const auto& k : cases) {
    SCOPED_TRACE(k.file);
    auto r = c.Get("/media/" + k.file);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->get_header_value("Content-Type"), k.type);
    EXPECT_EQ(r->body, "0123456789" + k.file);
  }
  // The data folder's own media come first.
  EXPECT_EQ(c.Get("/media/images/tile.jpg")->get_header_value("Content-Type"), "image/jpeg");

  auto part = c.Get("/media/sub/seg0.ts", {{"Range", "bytes=2-5"}});
  EXPECT_EQ(part->status, 206);
  EXPECT_EQ(part->body, "2345");
  // Both ends of a range count, so 2-5 are the four bytes "2345". The total is 21: ten digits and
  // the 11 characters of "sub/seg0.ts".
  EXPECT_EQ(part->get_header_value("Content-Range"), "bytes 2-5/21");

  // Ways out of the folder: parent steps (plain and encoded), and a link that points outside.
  std::ofstream(fs::path(dataDir()) / "secret.txt") << "secret";
  // A link has no parent step in its address, so checking the text of the path is not enough: the
  // place it leads to must be checked as well.
  fs::create_symlink(fs::path(dataDir()) / "secret.txt", extra / "link.txt");
  for (const std::string path : {"/media/../secret.txt", "/media/%2e%2e/secret.txt", "/media/sub/../../secret.txt",
                                 "/media/link.txt", "/media//etc/passwd", "/media/nothing.ts"}) {
    auto r = c.Get(path);
    ASSERT_TRUE(r) << path;
    // A path that leads outside gets the same 404 as a file that does not exist, such as the last
    // one, so the answer does not tell the two apart.
    EXPECT_EQ(r->status, 404) << path;
    EXPECT_EQ(r->body.find("secret\""), std::string::npos);
  }
}

// ---- the program ----

#ifdef ZELVOR_SERVICES_PROGRAM
TEST_F(ServicesTest, ProgramPrintsItsAddressFirstAndAppliesFaultsFromTheCommandLine) {
  // The child's standard output goes into this pipe. The program picks a free port itself, so the
  // line it prints is the one way to learn its address.
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  std::string logPath = dataDir() + "/program.jsonl";
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // After dup2 the standard output is the pipe, and the child no longer needs either of the
    // original descriptors.
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    // One --fault takes several specs. The argument list must end with a null pointer, and the
    // cast makes sure that a variadic call passes one.
    execl(ZELVOR_SERVICES_PROGRAM, ZELVOR_SERVICES_PROGRAM, "--port", "0", "--data",
          ZELVOR_SOURCE_DIR "/backend/data", "--log", logPath.c_str(), "--fault", "/geo=status:502",
          "/token=drop", static_cast<char*>(nullptr));
    // Reached only when execl failed. _exit ends the copy of the test process without running its
    // exit handlers or flushing buffers it shares in content with the parent.
    _exit(127);
  }
  // As long as the parent held a writing end, fgets below would wait forever for a program that
  // ended without printing.
  close(out[1]);
  FILE* f = fdopen(out[0], "r");
  char line[256] = {0};
  // Blocks until the first line arrives, so no waiting time has to be guessed. The program must
  // therefore flush that line while it goes on serving.
  bool gotLine = fgets(line, sizeof(line), f) != nullptr;
  std::string address = gotLine ? std::string(line) : std::string();
  if (!address.empty() && address.back() == '\n') address.pop_back();
  if (gotLine) {
    EXPECT_TRUE(startsWith(address, "http://127.0.0.1:")) << address;
    httplib::Client c(address);
    auto config = c.Get("/config?brand=5&device=002");
    ASSERT_TRUE(config);
    EXPECT_EQ(config->status, 200);
    // The configuration must name the port the program really got, not the 0 it was started with.
    EXPECT_EQ(platform::parseJson(config->body).value_or(Value())["webServices"]["layout"]["url"], address + "/layout");
    EXPECT_EQ(c.Post("/geo", "brand=009&device=002&type=gt", "application/x-www-form-urlencoded")->status, 502);
    EXPECT_FALSE(c.Post("/token?brand=009&device=002", "", "application/x-www-form-urlencoded"));
  }
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  // Closes the reading end of the pipe as well, which fdopen handed over to f.
  fclose(f);
  // Checked this late so that a missing line does not leave the child running or unreaped.
  ASSERT_TRUE(gotLine);
  // SIGTERM must lead to an orderly end with exit code 0; a process killed by the signal would not
  // count as exited.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream in(logPath);
  int lines = 0;
  for (std::string l; std::getline(in, l);) ++lines;
  // The three requests made above: the configuration, the one answered with 502, and the dropped
  // one, which is logged although it had no reply.
  EXPECT_EQ(lines, 3);
}
#endif

}  // namespace
