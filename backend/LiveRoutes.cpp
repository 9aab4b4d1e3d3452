// The live channel: its endless HLS stream with timed metadata, the schedule module of the live tab and
// the information on every asset the stream carries, all read from one schedule for one clock
// (Services::setLiveClock). The stream is served only under a session the live entitlement opened for the
// brand (StreamSessions.cpp). Formats: docs/live-stream.md.

#include "backend/LiveSchedule.h"
#include "backend/LiveStream.h"
#include "backend/ServicesImpl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <mutex>
#include <optional>
#include <set>

namespace backend {

namespace {

constexpr long long kWindowSegments = 10;  // segments in the sliding playlist
constexpr size_t kScheduleEntries = 24;    // most entries a schedule reply lists

// Faults of the live stream itself, set through /debug/live.
struct LiveState {
  std::mutex mutex;
  std::optional<long long> stalledAt;  // the newest segment while the stream stands still
  std::set<long long> dropped;         // segments that are listed but cannot be fetched
};

bool knownNetwork(const std::optional<platform::Value>& brands, const std::string& network) {
  return brands && brands->is_object() && !network.empty() && brands->contains(network);
}

// A brand named by its network code or its generic brand number, as the request base sends it.
std::optional<std::string> networkOf(const std::optional<platform::Value>& brands, const std::string& text) {
  if (!brands || !brands->is_object() || text.empty()) return std::nullopt;
  for (const auto& [network, info] : brands->items()) {
    if (text == network || text == std::to_string(info.value("genericBrand", -1L))) return network;
  }
  return std::nullopt;
}

// "2026-06-01T12:00:02.000Z"
std::string isoTime(double seconds) {
  std::time_t whole = static_cast<std::time_t>(std::floor(seconds));
  int millis = static_cast<int>(std::llround((seconds - std::floor(seconds)) * 1000)) % 1000;
  std::tm tm{};
  gmtime_r(&whole, &tm);
  char text[96];  // room for any int the compiler cannot rule out
  std::snprintf(text, sizeof(text), "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
  return text;
}

// "-0400" -> -240; nullopt when not of that form.
std::optional<int> offsetMinutes(const std::string& text) {
  if (text.size() != 5 || (text[0] != '+' && text[0] != '-') ||
      !std::all_of(text.begin() + 1, text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
    return std::nullopt;
  int minutes = std::stoi(text.substr(1, 2)) * 60 + std::stoi(text.substr(3, 2));
  return text[0] == '-' ? -minutes : minutes;
}

// "20260602-0830" at an offset -> seconds since 1970; nullopt when not of that form.
std::optional<double> windowTime(const std::string& text, int offset) {
  int y, mo, d, h, mi;
  char tail;
  if (text.size() != 13 || std::sscanf(text.c_str(), "%4d%2d%2d-%2d%2d%c", &y, &mo, &d, &h, &mi, &tail) != 5) return std::nullopt;
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  return double(timegm(&tm)) - offset * 60.0;
}

// The looped stream, read from its folder on first use: a back end that never airs it (most starts of the
// application) does not pay for reading and indexing its segments.
class LazyLiveStream {
 public:
  bool operator!() { return !get(); }
  const LiveStream* operator->() { return &*get(); }

 private:
  const std::optional<LiveStream>& get() {
    std::call_once(loaded_, [this] {
      std::string error;
      stream_ = LiveStream::load(std::string(ZELVOR_LIVE_MEDIA_DIR) + "/loop", &error);
      if (!stream_) std::cerr << "zelvor-services: the live stream is not available: " << error << std::endl;
    });
    return stream_;
  }
  std::once_flag loaded_;
  std::optional<LiveStream> stream_;
};

}  // namespace

void registerLiveRoutes(Router& s) {
  auto& impl = s.impl;
  auto state = std::make_shared<LiveState>();
  auto stream = std::make_shared<LazyLiveStream>();

  // The schedule of a brand: <net>/live/schedule.json, else live/schedule.json.
  auto scheduleOf = [&impl, stream](const std::string& network, std::string* error) -> std::optional<LiveSchedule> {
    if (!*stream) {
      *error = "the live stream is not available";
      return std::nullopt;
    }
    auto data = impl.readJson(network + "/live/schedule.json");
    if (!data) data = impl.readJson("live/schedule.json");
    if (!data) {
      *error = "no live schedule";
      return std::nullopt;
    }
    return LiveSchedule::fromValue(*data, (*stream)->segmentSeconds(), error);
  };

  // The newest whole segment at the live clock, held back while the stream stands still.
  auto edge = [&impl, stream, state]() {
    long long edge = static_cast<long long>(std::floor(impl.liveNow() / (*stream)->segmentSeconds())) - 1;
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->stalledAt ? std::min(edge, *state->stalledAt) : edge;
  };

  s.Get(R"(/media/live/([0-9]+)/live\.m3u8)", [&impl, stream, edge](const httplib::Request& req, httplib::Response& res) {
    std::string network = req.matches[1].str();
    if (!knownNetwork(impl.readJson("brands.json"), network)) return replyError(res, 404, "unknown brand");
    auto key = impl.streamSessionKey(req, "live/" + network, res);
    if (!key) return;
    if (!*stream) return replyError(res, 503, "the live stream is not available");
    const double seconds = (*stream)->segmentSeconds();
    long long last = edge();
    long long first = std::max(0LL, last - kWindowSegments + 1);
    char duration[32];
    std::snprintf(duration, sizeof(duration), "%.3f", seconds);
    std::string text = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" +
                       std::to_string(static_cast<long>(std::ceil(seconds))) +
                       "\n#EXT-X-MEDIA-SEQUENCE:" + std::to_string(first) + "\n";
    for (long long n = first; n <= last; ++n) {
      text += "#EXT-X-PROGRAM-DATE-TIME:" + isoTime(double(n) * seconds) + "\n#EXTINF:" + duration + ",\n" +
              std::to_string(n) + ".ts\n";
    }
    res.set_header("Cache-Control", "no-cache");
    res.set_content(playlistWithSessionKey(text, *key), "application/vnd.apple.mpegurl");
  });

  s.Get(R"(/media/live/([0-9]+)/([0-9]{1,15})\.ts)", [stream, state, edge, scheduleOf, &impl](const httplib::Request& req, httplib::Response& res) {
    std::string network = req.matches[1].str();
    if (!knownNetwork(impl.readJson("brands.json"), network)) return replyError(res, 404, "unknown brand");
    if (!impl.streamSessionKey(req, "live/" + network, res)) return;
    long long n = std::stoll(req.matches[2].str());
    std::string error;
    auto schedule = scheduleOf(network, &error);
    if (!schedule) return replyError(res, 503, error);
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      if (state->dropped.count(n)) return replyError(res, 404, "segment dropped");
    }
    if (n > edge()) return replyError(res, 404, "segment not made yet");
    res.set_content((*stream)->segment(n, schedule->metadataValue(n)), "video/mp2t");
  });

  // The schedule module of the live tab: the programme on air first, then the ones after it up to the
  // end of the asked window ("endtime" at "offset", as the schedule model sends them), at most
  // kScheduleEntries. Air times are written at the asked offset.
  s.Get("/module/live-schedule", [&impl, scheduleOf](const httplib::Request& req, httplib::Response& res) {
    auto q = queryOf(req);
    auto network = networkOf(impl.readJson("brands.json"), queryValue(q, "brand"));
    if (!network) return replyError(res, 404, "unknown brand");
    if (!isPlatformCode(queryValue(q, "device"))) return replyError(res, 400, "unknown device");
    std::string error;
    auto schedule = scheduleOf(*network, &error);
    if (!schedule) return replyError(res, 503, error);
    int offset = offsetMinutes(queryValue(q, "offset")).value_or(0);
    std::optional<double> until = windowTime(queryValue(q, "endtime"), offset);
    const double seconds = schedule->segmentSeconds();
    auto slot = schedule->slotAt(static_cast<long long>(std::floor(impl.liveNow() / seconds)));
    platform::Value tiles = platform::Value::array();
    while (tiles.size() < kScheduleEntries && (tiles.empty() || !until || double(slot.start) * seconds < *until)) {
      const auto& p = schedule->programme(slot.programme);
      platform::Value video{{"showtitle", p.showTitle},
                            {"title", p.title},
                            {"description", p.description},
                            {"tvrating", LiveSchedule::ratingText(p.tvRating, p.movieRating, p.ratingFlags)},
                            {"duration", static_cast<long>((slot.end - slot.start) * std::llround(seconds * 1000))},
                            {"airtime", formatServiceTime(double(slot.start) * seconds, offset)}};
      platform::Value tile{{"id", slot.start}, {"type", "video"}, {"video", video}};
      if (!p.image.empty()) {
        tile["images"] = {{"image", platform::Value::array({{{"type", "thumbnail"}, {"value", p.image}, {"width", 640},
                                                             {"height", 640}, {"quality", "high"}}})}};
      }
      tiles.push_back(tile);
      slot = schedule->slotAt(slot.end);
    }
    replyJson(res, impl.withBase(platform::Value{{"id", "live-schedule"}, {"type", "schedule"},
                                                 {"tilegroup", {{"tiles", {{"tile", tiles}}}}}}));
  });

  // Asset information of everything a brand's stream carries.
  impl.liveAssetInfo = [&impl, scheduleOf](const std::string& id) -> std::optional<platform::Value> {
    std::vector<std::string> networks{""};
    if (auto brands = impl.readJson("brands.json"); brands && brands->is_object())
      for (const auto& [network, info] : brands->items()) networks.push_back(network);
    for (const auto& network : networks) {
      std::string error;
      auto schedule = scheduleOf(network, &error);
      if (!schedule) continue;
      if (auto info = schedule->assetInfo(id)) return info;
    }
    return std::nullopt;
  };

  // Faults of the stream: "stall=1" holds the playlist at its newest segment (no new segment appears
  // until "stall=0"); "drop=<n>" or "drop=next" (the next segment to appear) makes a segment fail with
  // 404 while the playlist still lists it; "clear=1" ends both. Replies with the state.
  s.Get("/debug/live", [&impl, stream, state, edge](const httplib::Request& req, httplib::Response& res) {
    if (!*stream) return replyError(res, 503, "the live stream is not available");
    auto q = queryOf(req);
    std::string stall = queryValue(q, "stall"), drop = queryValue(q, "drop");
    long long now = static_cast<long long>(std::floor(impl.liveNow() / (*stream)->segmentSeconds())) - 1;
    if (!drop.empty() && drop != "next" &&
        (drop.size() > 15 || !std::all_of(drop.begin(), drop.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })))
      return replyError(res, 400, "drop takes a segment number or \"next\"");
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      if (queryValue(q, "clear") == "1") {
        state->stalledAt.reset();
        state->dropped.clear();
      }
      if (stall == "1" && !state->stalledAt) state->stalledAt = now;
      if (stall == "0") state->stalledAt.reset();
      if (drop == "next") state->dropped.insert((state->stalledAt ? *state->stalledAt : now) + 1);
      else if (!drop.empty()) state->dropped.insert(std::stoll(drop));
    }
    long long newest = edge();
    platform::Value dropped = platform::Value::array();
    bool stalled;
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      for (long long n : state->dropped) dropped.push_back(n);
      stalled = state->stalledAt.has_value();
    }
    replyJson(res, platform::Value{{"stalled", stalled}, {"edge", newest}, {"dropped", dropped},
                                   {"segmentSeconds", (*stream)->segmentSeconds()}});
  });
}

}  // namespace backend
