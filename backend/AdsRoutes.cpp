// Routes of the ads service, its beacons and the stream-session asset information. Reply formats:
// docs/service-formats.md ("Ads service and asset information").
//
// A video's breaks follow the cues of its record (the playback routes' records): a pre-roll at a "bb" cue,
// a mid-roll at each "ad" cue and a post-roll at the "pr" cue, each at its cue's time; a game gets one
// pre-roll. Creatives are short HLS clips made at build time (scripts/media/make-ad-creatives), served
// under /media/ads/. Every beacon address points at /beacon/, so that the request log shows which fired.

#include "backend/ServicesImpl.h"

#include <cmath>
#include <sstream>

namespace backend {

namespace {

using platform::Value;

std::string textOf(const Value* v) {
  if (!v) return {};
  if (v->is_string()) return v->get<std::string>();
  if (v->is_number_integer()) return std::to_string(v->get<long>());
  if (v->is_number()) {
    std::ostringstream out;
    out << v->get<double>();
    return out.str();
  }
  return {};
}

// Our own decimal text of a time in seconds ("12", "12.5").
std::string secondsText(double seconds) {
  std::ostringstream out;
  out << seconds;
  return out.str();
}

std::vector<const Value*> elementsOf(const Value* v) {
  std::vector<const Value*> out;
  if (v && v->is_array()) {
    for (const auto& e : *v) out.push_back(&e);
  } else if (v && v->is_object()) {
    out.push_back(v);
  }
  return out;
}

// Ids travel into beacon queries: letters, digits, dashes and underscores only.
bool isIdText(const std::string& s) {
  if (s.empty() || s.size() > 64) return false;
  for (unsigned char c : s) {
    if (!std::isalnum(c) && c != '-' && c != '_') return false;
  }
  return true;
}

// A cue's type text as the break type the ads service writes; nullopt for cues that never play a break.
std::optional<std::string> breakTypeOfCue(const std::string& cueType) {
  if (cueType == "bb" || cueType == "bb:ad") return "bb:ad";
  if (cueType == "ad") return "ad";
  if (cueType == "pr") return "pr";
  return std::nullopt;
}

}  // namespace

void registerAdsRoutes(Router& s) {
  auto& impl = s.impl;
  {
    std::lock_guard<std::mutex> lock(impl.mutex);
    impl.mediaDirs.push_back(ZELVOR_AD_MEDIA_DIR);
  }

  auto knownBrand = [&impl](const std::string& network) {
    auto brands = impl.readJson("brands.json");
    return brands && brands->is_object() && !network.empty() && brands->contains(network);
  };

  // Form fields of the POST body (and the URL's query, where the service address carries brand and device).
  auto fieldsOf = [](const httplib::Request& req) {
    auto fields = queryOf(req);
    auto form = parseQueryText(req.body);
    fields.insert(form.begin(), form.end());
    return fields;
  };

  s.Post("/ads", [&impl, knownBrand, fieldsOf](const httplib::Request& req, httplib::Response& res) {
    auto fields = fieldsOf(req);
    std::string network = queryValue(fields, "brand"), device = queryValue(fields, "device");
    if (!knownBrand(network)) return replyError(res, 404, "unknown brand");
    if (!isPlatformCode(device)) return replyError(res, 400, "unknown device");
    DeviceKind kind = device.rfind("002", 0) == 0 ? DeviceKind::Tablet : DeviceKind::Phone;

    // A slideshow sponsor request (a form naming the "slide", from the slide's ad marker): that slide's
    // sponsor logo as one ad under "ads"."ad", or nothing.
    std::string slide = queryValue(fields, "slide");
    if (!slide.empty()) {
      auto sponsors = impl.readBrandJson(network, kind, "sponsors.json");
      const Value* ad = sponsors ? platform::find(*sponsors, slide) : nullptr;
      if (!ad) return replyJson(res, Value::object());
      return replyJson(res, impl.withBase(Value{{"ads", {{"ad", Value::array({*ad})}}}}));
    }

    auto data = impl.readBrandJson(network, kind, "ads.json");
    if (!data) return replyError(res, 500, "no ads data");
    std::string game = queryValue(fields, "game"), video = queryValue(fields, "video");
    bool isGame = !game.empty() && queryValue(fields, "type") == "game";
    if (!isGame && video.empty()) return replyError(res, 400, "neither a video nor a game");
    if (!isIdText(isGame ? game : video)) return replyError(res, 400, "bad id");
    // Video requests carry the service key of the device kind; game requests carry none.
    if (!isGame) {
      const Value* key = platform::findPath(*data, kind == DeviceKind::Tablet ? "keys.tablet" : "keys.phone");
      if (!key || textOf(key) != queryValue(fields, "key")) return replyError(res, 403, "bad key");
    }

    std::string subject = isGame ? "game=" + game : "video=" + video;
    auto beacon = [&impl, &subject](const std::string& event, long breakNum, const std::string& adId) {
      std::string url = impl.baseUrl() + "/beacon/" + event + "?" + subject + "&break=" + std::to_string(breakNum);
      if (!adId.empty()) url += "&ad=" + adId;
      return url;
    };
    auto makeBreak = [&](long num, const std::string& type, double seconds, const Value* slots) {
      Value ads = Value::array();
      for (const Value* slot : elementsOf(slots)) {
        std::string name = textOf(platform::find(*slot, "creative"));
        const Value* creative = platform::findPath(*data, "creatives." + name);
        if (!creative || !creative->is_object()) continue;
        std::string id = textOf(platform::find(*creative, "id"));
        Value tracker{{"starts", {beacon("adstart", num, id)}},
                      {"firstquartiles", {beacon("firstquartile", num, id)}},
                      {"mids", {beacon("midpoint", num, id)}},
                      {"thirdquartiles", {beacon("thirdquartile", num, id)}},
                      {"completes", {beacon("adcomplete", num, id)}},
                      {"clicks", Value::array({Value{{"type", "clicktracking"}, {"value", beacon("click", num, id)}}})}};
        ads.push_back(Value{{"id", id},
                            {"renditionId", textOf(platform::find(*creative, "renditionId"))},
                            {"placement", textOf(platform::find(*slot, "placement"))},
                            {"type", "video"},
                            {"format", "hls"},
                            {"duration", textOf(platform::find(*creative, "duration"))},
                            {"asset", textOf(platform::find(*creative, "asset"))},
                            {"info", {{"advertiser", textOf(platform::find(*creative, "advertiser"))},
                                      {"category", textOf(platform::find(*creative, "category"))}}},
                            {"analytics", {{"tracker", Value::array({tracker})}}}});
      }
      Value group{{"label", "Ad break " + std::to_string(num)}, {"type", type}, {"ad", ads}};
      Value breakTracker{{"starts", {beacon("breakstart", num, "")}}, {"completes", {beacon("breakcomplete", num, "")}}};
      return Value{{"num", std::to_string(num)},
                   {"type", type},
                   {"timePosition", secondsText(seconds)},
                   {"analytics", {{"tracker", breakTracker}}},
                   {"adgroup", Value::array({group})}};
    };

    Value breaks = Value::array();
    if (isGame) {
      breaks.push_back(makeBreak(1, "bb:ad", 0, platform::findPath(*data, "breaks.game")));
    } else {
      std::optional<Value> record;
      if (impl.videoRecord) record = impl.videoRecord(network, kind, video);
      // A video the service does not know has no breaks.
      if (!record) return replyJson(res, Value::object());
      long num = 0;
      for (const Value* cue : elementsOf(platform::findPath(*record, "cues.cue"))) {
        auto type = breakTypeOfCue(textOf(platform::find(*cue, "type")));
        if (!type) continue;
        double ms = std::atof(textOf(platform::find(*cue, "value")).c_str());
        if (!std::isfinite(ms) || ms < 0) continue;
        // Whole seconds, as the player reads its cues.
        double seconds = std::floor(ms / 1000.0);
        breaks.push_back(makeBreak(++num, *type, seconds, platform::findPath(*data, "breaks." + *type)));
      }
    }
    replyJson(res, impl.withBase(Value{{"adbreak", breaks}}));
  });

  // Beacons of breaks and ads: recorded by the request log, answered with nothing to read.
  s.Get(R"(/beacon/([a-z]+))", [](const httplib::Request&, httplib::Response& res) {
    res.status = 204;
  });

  // Asset information of the stream-session service: known assets from the data, {"error": 1} for others.
  s.Get(R"(/uplynk/player/assetinfo/([0-9a-fA-F]{32})\.json)", [&impl](const httplib::Request& req, httplib::Response& res) {
    auto assets = impl.readJson("common/assetinfo.json");
    std::string id = req.matches[1].str();
    for (char& c : id) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const Value* info = assets ? platform::find(*assets, id) : nullptr;
    if (!info && impl.liveAssetInfo) {
      if (auto live = impl.liveAssetInfo(id)) return replyJson(res, impl.withBase(*live));
    }
    if (!info) return replyJson(res, Value{{"error", 1}, {"msg", "asset not found"}});
    replyJson(res, impl.withBase(*info));
  });
}

}  // namespace backend
