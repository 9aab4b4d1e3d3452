// Routes for the tests of the HTTP client and the media players: echo, statuses, cookies, images, files.

#include "backend/ServicesImpl.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace backend {

namespace {

namespace fs = std::filesystem;

// Query or form fields as a JSON object: one text per key, a list of texts for a key that repeats.
platform::Value fieldsObject(const std::multimap<std::string, std::string>& fields) {
  platform::Value out = platform::Value::object();
  for (const auto& [k, v] : fields) {
    if (!out.contains(k)) {
      out[k] = v;
    } else {
      if (!out[k].is_array()) out[k] = platform::Value::array({out[k]});
      out[k].push_back(v);
    }
  }
  return out;
}

bool isCookieName(const std::string& s) {
  if (s.empty()) return false;
  for (unsigned char c : s) {
    if (c <= 0x20 || c >= 0x7f || std::string("()<>@,;:\\\"/[]?={}").find(static_cast<char>(c)) != std::string::npos)
      return false;
  }
  return true;
}

bool isCookieValue(const std::string& s) {
  for (unsigned char c : s) {
    if (c <= 0x20 || c >= 0x7f || c == '"' || c == ',' || c == ';' || c == '\\') return false;
  }
  return true;
}

std::string lowerExtension(const fs::path& p) {
  std::string ext = p.extension().string();
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

std::optional<std::string> readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A relative path from a URL, refused when any part of it could leave the folder it is served from.
bool isSafeRelativePath(const std::string& rel) {
  if (rel.empty() || rel.front() == '/' || rel.find('\0') != std::string::npos || rel.find('\\') != std::string::npos)
    return false;
  std::stringstream ss(rel);
  std::string part;
  while (std::getline(ss, part, '/')) {
    if (part.empty() || part == "." || part == "..") return false;
  }
  return rel.back() != '/';
}

}  // namespace

std::optional<std::string> readMediaFile(const std::vector<std::string>& dirs, const std::string& rel) {
  if (!isSafeRelativePath(rel)) return std::nullopt;
  for (const auto& dir : dirs) {
    std::error_code ec;
    fs::path candidate = fs::path(dir) / rel;
    if (!fs::is_regular_file(candidate, ec)) continue;
    // A link inside a media folder must not lead out of it.
    fs::path root = fs::canonical(dir, ec);
    fs::path real = fs::canonical(candidate, ec);
    if (ec) continue;
    auto [rootEnd, realIt] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
    if (rootEnd != root.end()) continue;
    if (auto bytes = readFile(real)) return bytes;
  }
  return std::nullopt;
}

std::string contentTypeForPath(const std::string& path) {
  static const std::map<std::string, std::string> types = {
      {".m3u8", "application/vnd.apple.mpegurl"},
      {".ts", "video/mp2t"},
      {".mp4", "video/mp4"},
      {".m4a", "audio/mp4"},
      {".aac", "audio/aac"},
      {".mp3", "audio/mpeg"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".html", "text/html"},
      {".htm", "text/html"},
      {".js", "application/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".txt", "text/plain"},
      {".vtt", "text/vtt"},
      {".xml", "application/xml"},
  };
  auto it = types.find(lowerExtension(fs::path(path)));
  return it == types.end() ? "application/octet-stream" : it->second;
}

void Services::Impl::registerDebugRoutes(Router& s) {
  auto echo = [this](const httplib::Request& req, httplib::Response& res) {
    RequestRecord r = record(req);
    platform::Value out = platform::Value::object();
    out["method"] = r.method;
    out["path"] = r.path;
    out["query"] = fieldsObject(r.query);
    platform::Value headers = platform::Value::object();
    for (const auto& [k, v] : r.headers) headers[k] = v;
    out["headers"] = std::move(headers);
    out["body"] = r.body;
    std::string type = req.get_header_value("Content-Type");
    if (type.rfind("application/x-www-form-urlencoded", 0) == 0) {
      out["form"] = fieldsObject(parseQueryText(req.body));
    } else if (type.rfind("application/json", 0) == 0) {
      if (auto json = platform::parseJson(req.body)) out["json"] = *json;
    }
    replyJson(res, out);
  };
  s.Get("/debug/echo", echo);
  s.Post("/debug/echo", echo);
  s.Put("/debug/echo", echo);
  s.Delete("/debug/echo", echo);
  s.Patch("/debug/echo", echo);
  s.Options("/debug/echo", echo);

  s.Get(R"(/debug/status/(\d{3}))", [](const httplib::Request& req, httplib::Response& res) {
    int code = std::stoi(req.matches[1].str());
    if (code < 200 || code > 599) return replyError(res, 400, "status out of range");
    replyJson(res, platform::Value{{"status", code}}, code);
  });

  // A server redirect to a local file, for the web views' refusal of such addresses (a fixed target: the route
  // takes no address from the request).
  s.Get("/debug/redirect-to-file", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("file:///etc/hostname", 302);
  });

  s.Get("/debug/cookie", [](const httplib::Request& req, httplib::Response& res) {
    auto q = queryOf(req);
    std::string name = queryValue(q, "name"), value = queryValue(q, "value");
    // Outside text goes into a header: refuse anything that could end the cookie or the header early.
    if (!isCookieName(name) || !isCookieValue(value)) return replyError(res, 400, "bad cookie name or value");
    res.set_header("Set-Cookie", name + "=" + value + "; Path=/");
    replyJson(res, platform::Value{{"name", name}, {"value", value}});
  });

  auto image = [this](const std::string& file) {
    return [this, file](const httplib::Request&, httplib::Response& res) {
      auto bytes = readFile(fs::path(dataDir) / "debug" / file);
      if (!bytes) return replyError(res, 404, "no such image");
      res.set_content(*bytes, contentTypeForPath(file));
    };
  };
  s.Get("/debug/image.png", image("image.png"));
  s.Get("/debug/image.jpg", image("image.jpg"));

  // Static files: <data>/media first, then the folders added at run time. httplib answers Range requests
  // of a reply set whole (206 with the asked bytes).
  s.Get(R"(/media/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
    std::string rel = req.matches[1].str();
    std::vector<std::string> dirs{dataDir + "/media"};
    {
      std::lock_guard<std::mutex> lock(mutex);
      dirs.insert(dirs.end(), mediaDirs.begin(), mediaDirs.end());
    }
    auto bytes = readMediaFile(dirs, rel);
    if (!bytes) return replyError(res, 404, "no such file");
    res.set_content(std::move(*bytes), contentTypeForPath(rel));
  });
}

}  // namespace backend
