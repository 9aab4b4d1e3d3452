/*
 * Builds browsing fixtures at two levels: model objects filled in directly, and JSON values shaped
 * like the services' replies. On the JSON side tileJson or videos makes the tiles, groupJson wraps
 * them in a module, and arrayOf gathers values into one array. The configuration and sign-in
 * helpers write to the shared ServiceCallManager, so what one test sets remains for the next until
 * it is set again.
 */
#pragma once
// Helpers of the browsing tests: tiles and groups made in code, the remote configuration values the cells
// read, and the sign-in state.

#include "config/AppSettings.h"
#include "config/ServiceCallManager.h"
#include "config/TileDataModel.h"
#include "platform/clients/RMQConfiguration.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Value.h"
#include "playback/VideoManager.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace browsetest {

inline constexpr double kDay = 86400;

// "daysForNewVideo" in the configuration, plus any web services given.
inline void configure(long daysForNewVideo, platform::Value webServices = platform::Value::object()) {
  // The value sits at features, init, params, daysForNewVideo. Each call builds a whole document,
  // so web services given to an earlier call must be given again.
  platform::Value doc = {{"features", {{"init", {{"params", {{"daysForNewVideo", daysForNewVideo}}}}}}},
                         {"webServices", std::move(webServices)}};
  ServiceCallManager::instance()->setConfig(clients::RMQConfiguration::fromDocument(doc));
}

inline void signedIn(bool yes) { ServiceCallManager::instance()->setIsUserAuthenticated(yes); }

inline std::shared_ptr<ImageDataModel> image(const std::string& url, const std::string& type,
                                             const std::string& quality) {
  auto i = std::make_shared<ImageDataModel>();
  i->setImageURL(url);
  i->setImageType(type);
  i->setImageQuality(quality);
  return i;
}

// The images container is present but empty, so a test that needs a picture has to add one.
inline std::shared_ptr<TileDataModel> tile(long type, unsigned long accessLevel = 0) {
  auto t = std::make_shared<TileDataModel>();
  t->setType(type);
  t->setAccessLevel(accessLevel);
  t->setImages(std::make_shared<TileDataModel::Images>());
  return t;
}

// Only the id, duration and dates vary; the title follows the id, so id "7" is titled "Episode 7".
// A date left out stays an empty optional, which gives a video with no air time or no expiry.
inline std::shared_ptr<TileDataModel> videoTile(const std::string& id, const std::string& durationMs,
                                                std::optional<platform::Date> airTime = std::nullopt,
                                                std::optional<platform::Date> expires = std::nullopt) {
  auto t = tile(TileTypeVideo);
  auto v = std::make_shared<VideoDataModel>();
  v->setVideoId(id);
  v->setVideoTitle("Episode " + id);
  v->setVideoShowTitle("Pip and the Paper Boats");
  v->setVideoDescription("Pip folds a boat that can sail up the river and all the way to the sea.");
  v->setDurationValue(durationMs);
  v->setAirTime(airTime);
  v->setExpireDate(expires);
  t->setVideoData(v);
  return t;
}

// Negative seconds give a past date: fromNow(-2 * kDay) is 172800 seconds ago.
inline platform::Date fromNow(double seconds) { return platform::Date::now().addingSeconds(seconds); }

}  // namespace browsetest

namespace browsetest {

// A module reply of a tile group: `count` tiles of the given link type (video tiles carry a video record).
inline platform::Value tileJson(const std::string& type, const std::string& id, const std::string& linkType = "") {
  // The tile's own type decides which record is added below, while linkType changes the link
  // alone: type "show" with linkType "video" still carries a show record. The image address is on
  // the local machine, so loading it reaches no outside host.
  platform::Value t = {{"type", type},
                       {"title", "Tile " + id},
                       {"width", 1},
                       {"height", 1},
                       {"images", {{"image", platform::Value::array({{{"type", "1x1"}, {"quality", "high"},
                                                                       {"value", "http://127.0.0.1:9/a/" + id + ".png"},
                                                                       {"width", 640}, {"height", 360}}})}}},
                       {"link", {{"type", linkType.empty() ? type : linkType}, {"value", id}}}};
  if (type == "video") t["video"] = {{"id", id}, {"title", "Episode " + id}, {"duration", "600000"}};
  // A collection has no record key of its own; its data goes under "show" as well.
  if (type == "show" || type == "collection") t["show"] = {{"id", id}, {"title", "Show " + id}};
  if (type == "game") t["game"] = {{"id", id}, {"title", "Game " + id}};
  return t;
}

inline platform::Value groupJson(const std::string& moduleId, const std::string& moduleType,
                                 std::vector<platform::Value> tiles, long total = -1) {
  // Starting from an explicit array makes an empty group list its tiles as an empty array and not
  // as null.
  platform::Value list = platform::Value::array();
  for (auto& t : tiles) list.push_back(std::move(t));
  platform::Value tilesValue = {{"tile", list}};
  // The default of -1 leaves the key out, while 0 is written. The total is independent of the
  // tiles listed: three tiles with a total of 10 describe a group that has more than this reply
  // holds.
  if (total >= 0) tilesValue["total"] = total;
  return {{"id", moduleId}, {"type", moduleType}, {"title", "Row " + moduleId},
          {"tilegroup", {{"title", "Row " + moduleId}, {"tiles", tilesValue}}}};
}

inline platform::Value arrayOf(const std::vector<platform::Value>& items) {
  platform::Value out = platform::Value::array();
  for (const auto& v : items) out.push_back(v);
  return out;
}

// Ids count from zero: prefix "v" and count 3 give v0, v1 and v2. A count of zero or less gives an
// empty list.
inline std::vector<platform::Value> videos(const std::string& prefix, int count) {
  std::vector<platform::Value> out;
  for (int i = 0; i < count; ++i) out.push_back(tileJson("video", prefix + std::to_string(i)));
  return out;
}

}  // namespace browsetest
