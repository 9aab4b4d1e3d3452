// Routes of the web services of the start-up road. Reply formats: docs/service-formats.md.

#include "backend/ServicesImpl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace backend {

std::optional<platform::Value> Services::Impl::readJson(const std::string& relativePath) const {
  std::ifstream in(dataDir + "/" + relativePath, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream ss;
  ss << in.rdbuf();
  return platform::parseJson(ss.str());
}

std::optional<platform::Value> Services::Impl::readBrandJson(const std::string& network, DeviceKind kind,
                                                             const std::string& rel) const {
  std::string kindDir = kind == DeviceKind::Tablet ? "tablet" : "phone";
  for (const std::string& candidate : {network + "/" + kindDir + "/" + rel, network + "/" + rel, "common/" + rel}) {
    if (auto v = readJson(candidate)) return v;
  }
  return std::nullopt;
}

platform::Value Services::Impl::withBase(platform::Value v) const {
  if (v.is_string()) {
    std::string s = v.get<std::string>();
    const std::string base = baseUrl();
    for (size_t pos = s.find("{base}"); pos != std::string::npos; pos = s.find("{base}", pos + base.size())) {
      s.replace(pos, 6, base);
    }
    return s;
  }
  if (v.is_structured()) {
    for (auto& item : v) item = withBase(std::move(item));
  }
  return v;
}

std::string formatServiceTime(double seconds, int offsetMinutes) {
  std::time_t t = static_cast<std::time_t>(std::floor(seconds)) + offsetMinutes * 60;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[64];
  std::strftime(text, sizeof(text), "%a, %d %b %Y %H:%M:%S", &tm);
  int a = std::abs(offsetMinutes);
  char zone[8];
  std::snprintf(zone, sizeof(zone), "%c%02d%02d", offsetMinutes < 0 ? '-' : '+', (a / 60) % 100, a % 60);
  return std::string(text) + " " + zone;
}

namespace {

struct Brand {
  std::string network;
  long genericBrand = -1;
  std::string name;
};

// Identity values travel in paths and cookies: letters, digits and dashes only.
bool isIdentityValue(const std::string& s) {
  if (s.empty() || s.size() > 64) return false;
  for (unsigned char c : s) {
    if (!std::isalnum(c) && c != '-') return false;
  }
  return true;
}


std::string base64Url(const std::string& in) {
  static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8) |
                 static_cast<unsigned char>(in[i + 2]);
    out += table[(v >> 18) & 63];
    out += table[(v >> 12) & 63];
    out += table[(v >> 6) & 63];
    out += table[v & 63];
  }
  if (i + 1 == in.size()) {
    unsigned v = static_cast<unsigned char>(in[i]) << 16;
    out += table[(v >> 18) & 63];
    out += table[(v >> 12) & 63];
  } else if (i + 2 == in.size()) {
    unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8);
    out += table[(v >> 18) & 63];
    out += table[(v >> 12) & 63];
    out += table[(v >> 6) & 63];
  }
  return out;
}

// Texts "{now:+hhmm}" become the current time at that offset.
platform::Value withTimes(platform::Value v, double now) {
  if (v.is_string()) {
    const std::string s = v.get<std::string>();
    if (s.size() == 11 && s.rfind("{now:", 0) == 0 && s.back() == '}' && (s[5] == '+' || s[5] == '-') &&
        std::all_of(s.begin() + 6, s.begin() + 10, [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
      int hours = std::stoi(s.substr(6, 2)), minutes = std::stoi(s.substr(8, 2));
      int offset = (hours * 60 + minutes) * (s[5] == '-' ? -1 : 1);
      return formatServiceTime(now, offset);
    }
    return v;
  }
  if (v.is_structured()) {
    for (auto& item : v) item = withTimes(std::move(item), now);
  }
  return v;
}

long toLong(const std::string& s, long fallback) {
  if (s.empty()) return fallback;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  return (end && *end == '\0') ? v : fallback;
}

// Pages of a tile group: "tilegroup"."tiles"."tile" cut to [start, start + size), with "total" the whole
// count, as the service pages its groups.
void pageTiles(platform::Value& module, long start, long size) {
  if (!module.is_object() || !module.contains("tilegroup") || !module["tilegroup"].is_object()) return;
  platform::Value& group = module["tilegroup"];
  if (!group.contains("tiles") || !group["tiles"].is_object()) return;
  platform::Value& tiles = group["tiles"];
  if (!tiles.contains("tile") || !tiles["tile"].is_array()) return;
  // Objects keep their members in a vector: take the list out before adding "total".
  platform::Value list = std::move(tiles["tile"]);
  long total = static_cast<long>(list.size());
  if (size > 0) {
    long from = std::clamp(start, 0L, total);
    long to = std::clamp(from + size, from, total);
    platform::Value page = platform::Value::array();
    for (long i = from; i < to; ++i) page.push_back(std::move(list[static_cast<size_t>(i)]));
    list = std::move(page);
  }
  tiles["tile"] = std::move(list);
  tiles["total"] = total;
}

// A menu module ("menu"."item") with the first item whose link has the given type moved to the front; the
// other items keep their order. Other modules, and menus without such an item, are left as they are.
void moveMenuItemFirst(platform::Value& module, const std::string& linkType) {
  const platform::Value* menu = platform::find(module, "menu");
  const platform::Value* found = menu ? platform::find(*menu, "item") : nullptr;
  if (!found || !found->is_array()) return;
  platform::Value& items = module["menu"]["item"];
  auto it = std::find_if(items.begin(), items.end(), [&](const platform::Value& item) {
    const platform::Value* link = platform::find(item, "link");
    const platform::Value* type = link ? platform::find(*link, "type") : nullptr;
    return type && type->is_string() && type->get<std::string>() == linkType;
  });
  if (it == items.end() || it == items.begin()) return;
  platform::Value item = std::move(*it);
  items.erase(it);
  items.insert(items.begin(), std::move(item));
}

// Form fields of a POST body, or the query when the body is not a form.
// The end card after an episode of the Spanish section: the section's other videos, from the one after it
// on (an English episode there would switch the viewer's language), in the end-card layout's tile form.
// nullopt when the video is not one of the section's.
std::optional<platform::Value> spanishEndCardTiles(const std::optional<platform::Value>& module,
                                                   const std::string& videoId) {
  const platform::Value* all = module ? platform::findPath(*module, "tilegroup.tiles.tile") : nullptr;
  if (videoId.empty() || !all || !all->is_array()) return std::nullopt;
  auto idOf = [](const platform::Value& tile) {
    const platform::Value* id = platform::findPath(tile, "video.id");
    return id && id->is_string() ? id->get<std::string>() : std::string();
  };
  size_t at = all->size();
  for (size_t i = 0; i < all->size(); ++i)
    if (idOf((*all)[i]) == videoId) at = i;
  if (at == all->size()) return std::nullopt;
  auto textOf = [](const platform::Value& v, const char* key) {
    const platform::Value* x = platform::find(v, key);
    return x && x->is_string() ? x->get<std::string>() : std::string();
  };
  platform::Value tiles = platform::Value::array();
  for (size_t k = 1; k < all->size(); ++k) {
    const platform::Value& tile = (*all)[(at + k) % all->size()];
    const platform::Value* video = platform::find(tile, "video");
    if (!tile.is_object() || !video || !video->is_object() || idOf(tile).empty()) continue;
    std::string picture;
    if (const platform::Value* images = platform::findPath(tile, "images.image"); images && images->is_array()) {
      for (const auto& image : *images)
        if (image.is_object() && (picture.empty() || textOf(image, "quality") == "high")) picture = textOf(image, "value");
    }
    platform::Value card{{"id", idOf(tile)}, {"title", textOf(*video, "title")},
                         {"duration", toLong(textOf(*video, "duration"), 0) / 1000},
                         {"show", {{"title", textOf(*video, "showtitle")}, {"prefix", textOf(*video, "showprefix")}}}};
    if (long episode = toLong(textOf(*video, "episodenumber"), 0); episode > 0) card["episodeNumber"] = episode;
    tiles.push_back({{"type", "video"}, {"title", textOf(tile, "title")},
                     {"images", platform::Value::array({{{"assetURL", picture}}})}, {"video", std::move(card)}});
  }
  return tiles;
}

std::multimap<std::string, std::string> fieldsOf(const httplib::Request& req) {
  auto fields = queryOf(req);
  if (req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0) {
    auto form = parseQueryText(req.body);
    fields.insert(form.begin(), form.end());
  }
  return fields;
}


}  // namespace

std::string randomHex(size_t bytes) {
  static thread_local std::mt19937_64 engine{std::random_device{}()};
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < bytes; ++i) {
    auto b = static_cast<unsigned>(engine() & 0xff);
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

std::string cookieValue(const httplib::Request& req, const std::string& name) {
  for (size_t i = 0; i < req.get_header_value_count("Cookie"); ++i) {
    std::stringstream ss(req.get_header_value("Cookie", i));
    std::string part;
    while (std::getline(ss, part, ';')) {
      size_t start = part.find_first_not_of(' ');
      if (start == std::string::npos) continue;
      part = part.substr(start);
      if (part.rfind(name + "=", 0) == 0) return part.substr(name.size() + 1);
    }
  }
  return {};
}

// Text for HTML: the five characters that could end an element or an attribute are written as entities.
std::string htmlEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

void Services::Impl::registerServiceRoutes(Router& s) {
  // The brands of the data folder; a brand is named by its network code or its generic brand number.
  auto brandOf = [this](const std::string& text) -> std::optional<Brand> {
    auto brands = readJson("brands.json");
    if (!brands || !brands->is_object() || text.empty()) return std::nullopt;
    for (const auto& [network, info] : brands->items()) {
      long generic = info.value("genericBrand", -1L);
      if (text == network || text == std::to_string(generic)) {
        return Brand{network, generic, info.value("brandName", std::string())};
      }
    }
    return std::nullopt;
  };
  // Brand and device of a request, or an error reply.
  auto caller = [brandOf](const std::multimap<std::string, std::string>& fields, httplib::Response& res)
      -> std::optional<std::pair<Brand, DeviceKind>> {
    auto brand = brandOf(queryValue(fields, "brand"));
    if (!brand) {
      replyError(res, 404, "unknown brand");
      return std::nullopt;
    }
    std::string device = queryValue(fields, "device");
    if (!isPlatformCode(device)) {
      replyError(res, 400, "unknown device");
      return std::nullopt;
    }
    return std::make_pair(*brand, kindOf(device));
  };

  // The configuration document, as the configuration library asks for it.
  s.Get("/config", [this, caller](const httplib::Request& req, httplib::Response& res) {
    auto who = caller(queryOf(req), res);
    if (!who) return;
    auto doc = readBrandJson(who->first.network, who->second, "config.json");
    if (!doc) return replyError(res, 404, "no configuration");
    // A deployment can announce a newer version than the data files do (an optional update on offer),
    // require one (the forced update), or be down for maintenance.
    auto env = [](const char* name) -> const char* {
      const char* v = std::getenv(name);
      return v && *v ? v : nullptr;
    };
    if (doc->is_object()) {
      if (const char* latest = env("ZELVOR_BACKEND_LATEST_VERSION")) (*doc)["applicationData"]["latestVersion"] = latest;
      if (const char* required = env("ZELVOR_BACKEND_REQUIRED_VERSION"))
        (*doc)["applicationData"]["requiredVersion"] = required;
      // "1": down from the first request; "after:N": from the request after the first N (a maintenance that
      // begins while the application runs, seen on its next return from the background).
      if (const char* maintenance = env("ZELVOR_BACKEND_MAINTENANCE")) {
        const long n = configsServed++;
        const std::string m = maintenance;
        bool down = m == "1";
        if (m.rfind("after:", 0) == 0) down = n >= std::atol(m.c_str() + 6);
        if (down) (*doc)["features"]["init"]["params"]["isMaintenanceState"] = true;
      }
    }
    replyJson(res, withBase(std::move(*doc)));
  });

  // Layouts: numeric types are the content library's layouts, named types the page layouts.
  s.Get("/layout", [this, caller](const httplib::Request& req, httplib::Response& res) {
    auto q = queryOf(req);
    auto who = caller(q, res);
    if (!who) return;
    std::string type = queryValue(q, "type");
    if (type.empty() || !std::all_of(type.begin(), type.end(), [](char c) {
          return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
        })) {
      return replyError(res, 400, "missing or bad layout type");
    }
    // A show or collection page ("show=s-1001") has a layout of its own or none: no shared page stands in.
    std::optional<platform::Value> layout;
    if (isPageLayoutType(type)) {
      auto read = [&](const std::string& rel) { return readBrandJson(who->first.network, who->second, rel); };
      layout = pageLayout(read, type, queryValue(q, type));
      if (!layout) return replyError(res, 404, "no page for this " + type);
    } else {
      layout = readBrandJson(who->first.network, who->second, "layout/" + type + ".json");
    }
    if (!layout) return replyError(res, 404, "no layout of type " + type);
    if (type == "13" && layout->contains("modules") && (*layout)["modules"].is_array() &&
        !(*layout)["modules"].empty() && (*layout)["modules"][0].is_object()) {
      std::string video = queryValue(q, "videoid");
      for (const char* section : {"module/espanol-episodios.json", "module/espanol-cortos.json"}) {
        if (auto tiles = spanishEndCardTiles(readBrandJson(who->first.network, who->second, section), video)) {
          (*layout)["modules"][0]["tiles"] = std::move(*tiles);
          break;
        }
      }
    }
    long size = toLong(queryValue(q, "size"), 0);
    if (size > 0 && layout->contains("modules") && (*layout)["modules"].is_array()) {
      for (auto& m : (*layout)["modules"]) {
        if (m.is_object() && m.contains("tiles") && m["tiles"].is_array() && m["tiles"].size() > size_t(size)) {
          platform::Value cut = platform::Value::array();
          for (long i = 0; i < size; ++i) cut.push_back(m["tiles"][static_cast<size_t>(i)]);
          m["tiles"] = std::move(cut);
        }
      }
    }
    replyJson(res, withBase(std::move(*layout)));
  });

  s.Get(R"(/module/([A-Za-z0-9_-]+))", [this, caller](const httplib::Request& req, httplib::Response& res) {
    auto q = queryOf(req);
    auto who = caller(q, res);
    if (!who) return;
    auto module = readBrandJson(who->first.network, who->second, "module/" + req.matches[1].str() + ".json");
    if (!module) return replyError(res, 404, "no such module");
    // A deployment can put another screen first in the menu: the item whose link has that type leads.
    if (const char* first = std::getenv("ZELVOR_BACKEND_MENU_FIRST"); first && *first) moveMenuItemFirst(*module, first);
    pageTiles(*module, toLong(queryValue(q, "start"), 0), toLong(queryValue(q, "size"), 0));
    replyJson(res, withBase(withServingDays(std::move(*module), now())));
  });

  // Game records by id (games.json of the brand), in the games service's form {"games": {"game": record}};
  // an id the brand does not know gets {"games": {}}.
  s.Get("/games", [this, caller](const httplib::Request& req, httplib::Response& res) {
    auto q = queryOf(req);
    auto who = caller(q, res);
    if (!who) return;
    std::string id = queryValue(q, "game");
    auto data = readBrandJson(who->first.network, who->second, "games.json");
    const platform::Value* game = data ? platform::findPath(*data, "games") : nullptr;
    game = game && game->is_object() ? platform::find(*game, id) : nullptr;
    platform::Value reply{{"games", platform::Value::object()}};
    if (game) reply["games"]["game"] = *game;
    replyJson(res, withBase(withServingDays(std::move(reply), now())));
  });

  s.Post("/geo", [this, caller](const httplib::Request& req, httplib::Response& res) {
    auto fields = fieldsOf(req);
    auto who = caller(fields, res);
    if (!who) return;
    auto reply = readBrandJson(who->first.network, who->second, "geo.json");
    if (!reply) return replyError(res, 404, "no geolocation data");
    platform::Value out = withTimes(std::move(*reply), now());
    if (out.contains("user") && out["user"].is_object()) out["user"]["ip"] = req.remote_addr;
    replyJson(res, withBase(std::move(out)));
  });

  auto brandFile = [this, caller](const std::string& file) {
    return [this, caller, file](const httplib::Request& req, httplib::Response& res) {
      auto who = caller(queryOf(req), res);
      if (!who) return;
      auto reply = readBrandJson(who->first.network, who->second, file);
      if (!reply) return replyError(res, 404, "no data");
      replyJson(res, withBase(std::move(*reply)));
    };
  };
  s.Get("/channels", brandFile("channels.json"));
  s.Get("/distributors", brandFile("distributors.json"));

  // Anonymous identity: the identity comes from the URL, else from the "KVUN" cookie, else a new one;
  // the cookie is (re)set and a token bound to that identity is returned.
  s.Post("/token", [this, caller](const httplib::Request& req, httplib::Response& res) {
    auto q = queryOf(req);
    auto who = caller(q, res);
    if (!who) return;
    std::string kvun = queryValue(q, "kvun");
    if (!isIdentityValue(kvun)) kvun = cookieValue(req, "KVUN");
    if (!isIdentityValue(kvun)) kvun = randomHex(16);
    platform::Value header{{"alg", "none"}, {"typ", "JWT"}};
    platform::Value claims{{"sub", kvun}, {"brand", who->first.network}, {"iat", static_cast<long>(now())}};
    std::string token = base64Url(header.dump()) + "." + base64Url(claims.dump()) + "." + randomHex(16);
    {
      std::lock_guard<std::mutex> lock(mutex);
      issuedTokens[token] = kvun;
      tokenBrands[token] = who->first.network;
      saveStateLocked();
    }
    res.set_header("Set-Cookie", "KVUN=" + kvun + "; Path=/; Max-Age=31536000");
    replyJson(res, platform::Value{{"jwt", token}});
  });

  // Viewing progress: 401 without a "JWT <token>" authorisation, 403 when the token was not issued here
  // for that identity (the client then resets its identity), 400 for a body of the wrong shape.
  s.Post(R"(/progress/([^/]+)/([^/]+)/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
    std::string brandName = req.matches[1].str(), kvun = req.matches[2].str();
    std::string auth = req.get_header_value("Authorization");
    if (auth.rfind("JWT ", 0) != 0 || auth.size() <= 4) return replyError(res, 401, "missing token");
    {
      std::lock_guard<std::mutex> lock(mutex);
      auto it = issuedTokens.find(auth.substr(4));
      if (it == issuedTokens.end() || it->second != kvun) return replyError(res, 403, "token does not match");
    }
    auto brands = readJson("brands.json");
    bool knownBrand = false;
    if (brands && brands->is_object()) {
      for (const auto& [network, info] : brands->items()) knownBrand |= info.value("brandName", "") == brandName;
    }
    if (!knownBrand) return replyError(res, 404, "unknown brand name");
    auto body = platform::parseJson(req.body);
    bool valid = body && body->is_object() && body->value("type", "") == "VIDEO" && body->contains("progress") &&
                 (*body)["progress"].is_number_integer() &&
                 (!body->contains("isCompleted") || (*body)["isCompleted"].is_boolean());
    if (!valid) return replyError(res, 400, "bad progress body");
    {
      std::lock_guard<std::mutex> lock(mutex);
      auto& watched = watchedVideos[kvun];
      std::string video = req.matches[3].str();
      std::erase(watched, video);
      watched.insert(watched.begin(), video);
      saveStateLocked();
    }
    replyJson(res, platform::Value{{"status", "ok"}});
  });

  // The viewer's profile list: the brand's video tiles the identity of the token uploaded progress for,
  // latest first, paged like a tile group. 401 without a "JWT <token>" authorisation, 403 for a token not
  // issued here.
  s.Get("/profile/history", [this](const httplib::Request& req, httplib::Response& res) {
    std::string auth = req.get_header_value("Authorization");
    if (auth.rfind("JWT ", 0) != 0 || auth.size() <= 4) return replyError(res, 401, "missing token");
    std::string network;
    std::vector<std::string> watched;
    {
      std::lock_guard<std::mutex> lock(mutex);
      auto it = issuedTokens.find(auth.substr(4));
      if (it == issuedTokens.end()) return replyError(res, 403, "unknown token");
      network = tokenBrands[it->first];
      watched = watchedVideos[it->second];
    }
    platform::Value tiles = platform::Value::array();
    auto source = readBrandJson(network, DeviceKind::Phone, "module/featured-new.json");
    const platform::Value* all = source ? platform::findPath(*source, "tilegroup.tiles.tile") : nullptr;
    for (const auto& id : watched) {
      if (!all || !all->is_array()) break;
      for (const auto& tile : *all) {
        const platform::Value* video = platform::findPath(tile, "video.id");
        if (video && video->is_string() && video->get<std::string>() == id) tiles.push_back(tile);
      }
    }
    platform::Value module{{"id", "continue-watching"},
                           {"type", "tilegroup"},
                           {"title", "Continue Watching"},
                           {"tilegroup", {{"title", "Continue Watching"}, {"tiles", {{"tile", tiles}}}}}};
    auto q = queryOf(req);
    pageTiles(module, toLong(queryValue(q, "start"), 0), toLong(queryValue(q, "size"), 0));
    replyJson(res, withBase(withServingDays(std::move(module), now())));
  });

  // Monitoring events of the application ({"token", "event", "attributes"}): they are read back from the
  // request log; a body that is not an event is refused.
  s.Post("/monitoring/events", [](const httplib::Request& req, httplib::Response& res) {
    auto body = platform::parseJson(req.body);
    bool valid = body && body->is_object() && body->contains("event") && (*body)["event"].is_string() &&
                 (!body->contains("attributes") || (*body)["attributes"].is_object());
    if (!valid) return replyError(res, 400, "bad monitoring event");
    replyJson(res, platform::Value{{"status", "ok"}});
  });
}

}  // namespace backend
