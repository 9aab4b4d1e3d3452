// Routes of on-demand playback: video records, the entitlement and play-manifest services with their
// stream sessions, the on-demand stream served under those sessions, and the stream-session ping. Reply
// formats: docs/service-formats.md ("Playback").
//
// Video records are made from the brand's module data: every video tile a module names gets a record, so
// that whatever the layouts show can be played. Every video plays the same generated stream
// (scripts/media/make-vod-media), served under /media/vod/ to the sessions of the entitlement services only;
// on the external television route, that content with the ad creatives stitched in at its cues
// (scripts/media/make-route-vod), under /media/vod/route/.

#include "backend/ServicesImpl.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace backend {

namespace {

// The address the manifest is judged for: the one a sender forwards for its receiver when it is an IP
// literal, else the caller's own.
std::string clientAddress(const httplib::Request& req) {
  const std::string forwarded = req.get_header_value("X-Forwarded-For");
  unsigned char buf[sizeof(struct in6_addr)];
  if (!forwarded.empty() && (inet_pton(AF_INET, forwarded.c_str(), buf) == 1 || inet_pton(AF_INET6, forwarded.c_str(), buf) == 1))
    return forwarded;
  return req.remote_addr;
}

// Length of the generated content and its cues (milliseconds): pre-roll, one mid-roll, the end card from
// two thirds of the content on (so its countdown runs over the last third), post-roll.
constexpr long kContentSeconds = 24;

bool knownPlatform(const std::string& device) {
  // "013": a cast receiver, for which the phone asks on the receiver's behalf.
  return device == "003_1" || device == "003_2" || device == "002" || device == "002_2" || device == "013";
}

std::string scalarText(const platform::Value* v) {
  if (!v) return {};
  if (v->is_string()) return v->get<std::string>();
  if (v->is_number_integer()) return std::to_string(v->get<long>());
  if (v->is_number()) return std::to_string(v->get<double>());
  return {};
}

// Every dictionary below v that is a video tile: it has a "video" dictionary with an "id".
void collectVideoTiles(const platform::Value& v, std::vector<const platform::Value*>& out) {
  if (v.is_object()) {
    const platform::Value* video = platform::find(v, "video");
    if (video && video->is_object() && !scalarText(platform::find(*video, "id")).empty()) out.push_back(&v);
    for (const auto& [key, item] : v.items()) collectVideoTiles(item, out);
  } else if (v.is_array()) {
    for (const auto& item : v) collectVideoTiles(item, out);
  }
}

// A time of the layout (seconds) as the manifest writes it: whole seconds as integers, others as they are.
platform::Value secondsValue(double seconds) {
  if (seconds == std::floor(seconds) && std::fabs(seconds) < 1e9) return platform::Value(long(seconds));
  return platform::Value(seconds);
}

// A time the layout gives (seconds), or nullopt when it gives none.
std::optional<double> secondsOf(const platform::Value& v, const char* key) {
  const platform::Value* n = platform::find(v, key);
  if (!n || !n->is_number() || !std::isfinite(n->get<double>())) return std::nullopt;
  return n->get<double>();
}

}  // namespace

void registerPlaybackRoutes(Router& s) {
  auto& impl = s.impl;  // the inner state is private to Services: reached through the router

  // The show tiles of a brand's all-shows grid (every show the brand has a page for).
  auto showTiles = [&impl](const std::string& network, DeviceKind kind) {
    std::vector<platform::Value> out;
    auto grid = impl.readBrandJson(network, kind, "module/allshows-grid.json");
    const platform::Value* tiles = grid ? platform::findPath(*grid, "tilegroup.tiles.tile") : nullptr;
    if (!tiles || !tiles->is_array()) return out;
    for (const auto& tile : *tiles)
      if (tile.is_object() && platform::find(tile, "show")) out.push_back(tile);
    return out;
  };

  auto brandKnown = [&impl](const std::string& network) {
    auto brands = impl.readJson("brands.json");
    return brands && brands->is_object() && !network.empty() && brands->contains(network);
  };

  // The record of a video id for a brand, made from the first tile of the brand's modules that names it.
  auto videoRecord = [&impl, showTiles](const std::string& network, DeviceKind kind,
                             const std::string& id) -> std::optional<platform::Value> {
    namespace fs = std::filesystem;
    std::string kindDir = kind == DeviceKind::Tablet ? "tablet" : "phone";
    for (const std::string& dir : {network + "/" + kindDir + "/module", network + "/module", std::string("common/module")}) {
      std::error_code ec;
      std::vector<std::string> files;
      for (const auto& entry : fs::directory_iterator(impl.dataDir + "/" + dir, ec)) {
        if (entry.path().extension() == ".json") files.push_back(entry.path().filename().string());
      }
      std::sort(files.begin(), files.end());
      for (const auto& file : files) {
        auto module = impl.readJson(dir + "/" + file);
        if (!module) continue;
        std::vector<const platform::Value*> tiles;
        collectVideoTiles(*module, tiles);
        for (const platform::Value* tile : tiles) {
          const platform::Value& video = (*tile)["video"];
          if (scalarText(platform::find(video, "id")) != id) continue;
          std::string access = scalarText(platform::find(video, "accesslevel"));
          if (access.empty()) access = scalarText(platform::find(*tile, "accesslevel"));
          if (access.empty()) access = "0";
          std::string show = scalarText(platform::find(video, "showtitle"));
          // The language is the video's own: Spanish only for the videos the data marks so (the Spanish
          // section's), whatever the brand.
          std::string language = scalarText(platform::find(video, "lang"));
          if (language.empty()) language = "en";
          platform::Value record{
              {"id", id},
              {"title", scalarText(platform::find(video, "title"))},
              {"description", scalarText(platform::find(video, "description"))},
              {"accesslevel", access},
              {"type", "lf"},
              {"number", scalarText(platform::find(video, "episodenumber"))},
              {"duration", {{"value", std::to_string(kContentSeconds)}}},
              {"tvrating", {{"rating", "TV-Y"}}},
              {"closedcaption", {{"enabled", "true"}}},
              {"show", {{"title", show}, {"lang", language}}},
              {"assets", {{"asset", platform::Value::array({{{"@type", "hls"}, {"value", "{base}/media/vod/master.json"}}})}}},
              {"cues", {{"cue", platform::Value::array({{{"type", "bb"}, {"value", 0}},
                                                        {{"type", "ad"}, {"value", kContentSeconds * 500}},
                                                        {{"type", "ec"}, {"value", kContentSeconds * 2000 / 3}},
                                                        {{"type", "pr"}, {"value", kContentSeconds * 1000}}})}}},
          };
          // The show's id, from the brand's shows by title: the cast chain asks the show list with it.
          for (const auto& showTile : showTiles(network, kind)) {
            const platform::Value& s = showTile["show"];
            if (!show.empty() && platform::stringOr(s, "title") == show) record["show"]["id"] = platform::stringOr(s, "id");
          }
          if (const platform::Value* images = platform::find(*tile, "images")) {
            const platform::Value* list = platform::find(*images, "image");
            if (list && list->is_array() && !list->empty()) {
              record["thumbnails"] = {{"thumbnail", platform::Value::array({{{"type", "thumbnail"},
                                                                             {"value", scalarText(platform::find((*list)[0], "value"))}}})}};
            }
          }
          return record;
        }
      }
    }
    return std::nullopt;
  };

  // The video record and the ad list of the external route's stream, from the layout its script wrote next to
  // it (scripts/media/make-route-vod): every break with one group per creative, at the stream times the
  // stream has them. nullopt when the stream or the ads data is missing.
  auto routeManifest = [&impl](const platform::Value& record,
                               const std::string& sid) -> std::optional<std::pair<platform::Value, platform::Value>> {
    std::ifstream in(std::string(ZELVOR_ROUTE_MEDIA_DIR) + "/layout.json");
    std::stringstream text;
    text << in.rdbuf();
    auto layout = in.is_open() ? platform::parseJson(text.str()) : std::nullopt;
    auto ads = impl.readJson("common/ads.json");
    if (!layout || !layout->is_object() || !ads) return std::nullopt;
    const platform::Value* breaks = platform::find(*layout, "breaks");
    auto duration = secondsOf(*layout, "duration");
    if (!breaks || !breaks->is_array() || !duration) return std::nullopt;

    platform::Value list = platform::Value::array();
    long num = 0;
    for (const platform::Value& b : *breaks) {
      const std::string type = scalarText(platform::find(b, "type"));
      platform::Value groups = platform::Value::array();
      const platform::Value* creatives = platform::find(b, "ads");
      for (const platform::Value& ad : creatives && creatives->is_array() ? *creatives : platform::Value::array()) {
        const platform::Value* known = platform::findPath(*ads, "creatives." + scalarText(platform::find(ad, "creative")));
        if (!known) return std::nullopt;
        auto start = secondsOf(ad, "start"), end = secondsOf(ad, "end");
        if (!start || !end) return std::nullopt;
        groups.push_back({{"@type", type},
                          {"creative", {{"@type", "video"},
                                        {"@id", std::atol(scalarText(platform::find(*known, "id")).c_str())},
                                        {"duration", secondsValue(*end - *start)},
                                        {"start", secondsValue(*start)},
                                        {"end", secondsValue(*end)}}}});
      }
      auto start = secondsOf(b, "start"), end = secondsOf(b, "end");
      if (!start || !end) return std::nullopt;
      list.push_back({{"@num", ++num},
                      {"@type", type},
                      {"start", secondsValue(*start)},
                      {"end", secondsValue(*end)},
                      {"adgroup", groups}});
    }
    platform::Value video{{"@id", record["id"]},
                          {"@type", "lf"},
                          {"@accesslevel", record["accesslevel"]},
                          {"@adtype", "stitched"},
                          {"title", record["title"]},
                          {"workflowid", "1"},
                          {"duration", {{"$", secondsValue(*duration).dump()}}},
                          {"tvrating", {{"rating", "TV-Y"}}},
                          {"assets", {{"asset", {{"@lang", "en"},
                                                 {"$", impl.baseUrl() + "/media/vod/route/index.m3u8?pbs=" + sid}}}}}};
    return std::make_pair(std::move(video), platform::Value{{"adbreak", std::move(list)}});
  };

  // The ads route places a video's breaks at the cues of this record.
  impl.videoRecord = videoRecord;

  s.Get("/videos", [&impl, brandKnown, videoRecord](const httplib::Request& req, httplib::Response& res) {
    auto q = queryOf(req);
    std::string network = queryValue(q, "brand"), device = queryValue(q, "device");
    if (!brandKnown(network)) return replyError(res, 404, "unknown brand");
    if (!knownPlatform(device)) return replyError(res, 400, "unknown device");
    auto record = videoRecord(network, kindOf(device), queryValue(q, "video"));
    if (!record) return replyJson(res, platform::Value{{"count", 0}, {"video", platform::Value::array()}});
    replyJson(res, impl.withBase(platform::Value{{"count", 1}, {"video", platform::Value::array({*record})}}));
  });

  // The show list of one show, for the receiver's pictures: {"show": [{"id", "title", "images": {"image": [the
  // show's "casting-thumb" (its low artwork) and "casting-image" (its high artwork)]}}]}; an unknown show is 404.
  s.Get("/showlist", [&impl, brandKnown, showTiles](const httplib::Request& req, httplib::Response& res) {
    auto q = queryOf(req);
    std::string network = queryValue(q, "brand"), device = queryValue(q, "device"), id = queryValue(q, "show");
    if (!brandKnown(network)) return replyError(res, 404, "unknown brand");
    if (!knownPlatform(device)) return replyError(res, 400, "unknown device");
    for (const auto& tile : showTiles(network, kindOf(device))) {
      const platform::Value& show = tile["show"];
      if (id.empty() || platform::stringOr(show, "id") != id) continue;
      platform::Value images = platform::Value::array();
      const platform::Value* list = platform::findPath(tile, "images.image");
      for (const auto& [quality, type] : {std::pair{"low", "casting-thumb"}, std::pair{"high", "casting-image"}}) {
        if (!list || !list->is_array()) break;
        for (const auto& image : *list) {
          if (platform::stringOr(image, "quality") != quality) continue;
          images.push_back({{"type", type},
                            {"value", platform::stringOr(image, "value")},
                            {"width", image.value("width", 0)},
                            {"height", image.value("height", 0)}});
          break;
        }
      }
      platform::Value record{{"id", id}, {"title", platform::stringOr(show, "title")}, {"images", {{"image", images}}}};
      return replyJson(res, impl.withBase(platform::Value{{"show", platform::Value::array({record})}}));
    }
    replyError(res, 404, "no such show");
  });

  // Both entitlement services: a form of brand, device, video id and type, and the provider's token for a
  // locked video. A locked video (or the live channel) without a good token gets error 4010, an unknown video
  // error 404; otherwise a new stream session for the on-demand stream or for the brand's live channel.
  auto entitlement = [&impl, brandKnown, videoRecord, routeManifest](bool manifest) {
    return [&impl, brandKnown, videoRecord, routeManifest, manifest](const httplib::Request& req, httplib::Response& res) {
      auto fields = parseQueryText(req.body);
      std::string network = queryValue(fields, "brand"), device = queryValue(fields, "device");
      if (!brandKnown(network)) return replyError(res, 404, "unknown brand");
      if (!knownPlatform(device)) return replyError(res, 400, "unknown device");
      platform::Value system{{"@brand", network}, {"@device", device}, {"@build", "1"}, {"ipaddress", clientAddress(req)}};
      auto refuse = [&](const std::string& code) {
        platform::Value e{{"system", system}, {"errors", {{"error", {{"@code", code}}}}}};
        replyJson(res, manifest ? platform::Value{{"playmanifest", {{"entitlement", e}}}} : platform::Value{{"entitlement", e}});
      };
      // A token is taken only when the sign-in service issued it for this resource, whose item is this video
      // or the live channel, and it is still good: a made-up, expired, signed-out or borrowed token, or one
      // granted for another item, plays nothing.
      auto tokenGood = [&](const std::string& itemId) {
        return queryValue(fields, "token_type") == "ap" && impl.mediaTokenGood &&
               impl.mediaTokenGood(queryValue(fields, "token"), queryValue(fields, "adobe_resource_id"),
                                   queryValue(fields, "adobe_requestor_id"), itemId);
      };
      std::string type = queryValue(fields, "video_type");
      std::optional<platform::Value> record;
      std::optional<platform::Value> channels;
      const platform::Value* channel = nullptr;
      if (type == "lv") {
        // The live resource names the channel by its id: a token granted for an episode is not one for it.
        channels = impl.readBrandJson(network, kindOf(device), "channels.json");
        channel = channels ? platform::findPath(*channels, "channels.channel") : nullptr;
        std::string channelId = channel ? scalarText(platform::find(*channel, "@id")) : std::string();
        if (channelId.empty()) return refuse("404");
        if (!tokenGood(channelId)) return refuse("4010");
      } else if (type == "lf") {
        record = videoRecord(network, kindOf(device), queryValue(fields, "video_id"));
        if (!record) return refuse("404");
        if ((*record)["accesslevel"] == "1" && !tokenGood(queryValue(fields, "video_id"))) return refuse("4010");
      } else {
        return replyError(res, 400, "unknown video type");
      }
      std::string sid = impl.openStreamSession(record ? "vod" : "live/" + network);
      platform::Value ent{{"system", system},
                          {"uplynk", {{"host", impl.baseUrl() + "/uplynk"}, {"@sid", sid}, {"sessionKey", "pbs=" + sid}}}};
      if (!manifest) return replyJson(res, platform::Value{{"entitlement", ent}});

      if (!record) {
        // The live channel: its stream with the session; its ads are in the stream, so no ad list.
        const platform::Value* asset = platform::findPath(*channel, "assets.asset");
        if (!asset || scalarText(platform::find(*asset, "$")).empty()) return refuse("404");
        platform::Value live{{"@id", scalarText(platform::find(*channel, "@id"))},
                             {"@type", "lv"},
                             {"title", scalarText(platform::find(*channel, "title"))},
                             {"assets", {{"asset", {{"@lang", "en"}, {"$", scalarText(platform::find(*asset, "$")) + "?pbs=" + sid}}}}}};
        return replyJson(res, impl.withBase(platform::Value{{"playmanifest", {{"entitlement", ent},
                                                                              {"user", {{"@id", "guest"}}},
                                                                              {"video", live},
                                                                              {"adlist", {{"adbreak", platform::Value::array()}}}}}}));
      }

      // Stitched playback: the stream with its ad breaks, and where the breaks are. A cast receiver (asked for
      // by the phone, device "013") gets the stream of plain ad cards; the device itself, on the external
      // route, the content with the ad creatives stitched in at its cues.
      if (device != "013") {
        auto route = routeManifest(*record, sid);
        if (!route) return replyError(res, 500, "no stitched stream");
        return replyJson(res, platform::Value{{"playmanifest", {{"entitlement", ent},
                                                                {"user", {{"@id", "guest"}}},
                                                                {"video", route->first},
                                                                {"adlist", route->second}}}});
      }
      const platform::Value& r = *record;
      auto creative = [](long id, double start) {
        return platform::Value{{"@uplynkid", "0123456789abcdef0123456789abcdef"}, {"@type", "video"}, {"@id", id},
                               {"duration", 4.0}, {"start", start}, {"end", start + 4.0}};
      };
      auto adBreak = [&](int num, const char* kind, double start) {
        return platform::Value{{"@num", num}, {"@type", kind}, {"start", start}, {"end", start + 4.0},
                               {"adgroup", {{"@type", kind}, {"creative", creative(9000 + num, start)}}}};
      };
      platform::Value video{{"@id", r["id"]},
                            {"@type", "lf"},
                            {"@accesslevel", r["accesslevel"]},
                            {"@adtype", "stitched"},
                            {"title", r["title"]},
                            {"workflowid", "1"},
                            {"duration", {{"$", std::to_string(kContentSeconds + 12)}}},
                            {"tvrating", {{"rating", "TV-Y"}}},
                            {"assets", {{"asset", {{"@lang", "en"},
                                                   {"$", impl.baseUrl() + "/media/vod/stitched.m3u8?pbs=" + sid}}}}}};
      platform::Value adlist{{"adbreak", platform::Value::array({adBreak(1, "bb", 0), adBreak(2, "ad", 16),
                                                                 adBreak(3, "pr", 32)})}};
      replyJson(res, platform::Value{{"playmanifest", {{"entitlement", ent},
                                                      {"user", {{"@id", "guest"}}},
                                                      {"video", video},
                                                      {"adlist", adlist}}}});
    };
  };
  s.Post("/entitlement/auth", entitlement(false));
  s.Post("/entitlement/playmanifest", entitlement(true));

  // The stream-session ping of a session the entitlement opened.
  s.Get(R"(/uplynk/session/ping/([0-9a-f]{32})\.json)", [&impl](const httplib::Request& req, httplib::Response& res) {
    if (!impl.streamSessionOpen(req.matches[1].str())) return replyJson(res, platform::Value{{"error", 1}}, 404);
    replyJson(res, platform::Value{{"error", 0}, {"next_time", 30}});
  });

  // The on-demand stream, only under a session of an entitlement service; its playlists hand the session on
  // to the variants and segments they list.
  s.Get(R"(/media/vod/(.+))", [&impl](const httplib::Request& req, httplib::Response& res) {
    auto key = impl.streamSessionKey(req, "vod", res);
    if (!key) return;
    std::string rel = "vod/" + req.matches[1].str();
    auto bytes = readMediaFile({ZELVOR_VOD_MEDIA_DIR, ZELVOR_ROUTE_MEDIA_DIR}, rel);
    if (!bytes) return replyError(res, 404, "no such file");
    std::string type = contentTypeForPath(rel);
    if (type == "application/vnd.apple.mpegurl") *bytes = playlistWithSessionKey(*bytes, *key);
    res.set_content(std::move(*bytes), type);
  });
}

}  // namespace backend
