// Web pages the application shows in its web views: the update pages with their "update:" links, the terms,
// the privacy policy, a page of links to other sites, and a page for the web layer's own tests. Files of
// <data>/web, plus two redirects.
#include "backend/ServicesImpl.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace backend {

namespace fs = std::filesystem;

namespace {

// Page names are plain: letters, digits, '-', '_' and '.', in at most one folder; nothing can leave <data>/web.
bool isPageName(const std::string& rel) {
  if (rel.empty() || rel.size() > 200 || rel.front() == '.' || rel.find("..") != std::string::npos) return false;
  int slashes = 0;
  for (char c : rel) {
    if (c == '/') {
      if (++slashes > 1) return false;
    } else if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') {
      return false;
    }
  }
  return rel.back() != '/' && rel.find("/.") == std::string::npos;
}

std::string pageType(const std::string& rel) {
  auto ends = [&](const std::string& ext) {
    return rel.size() >= ext.size() && rel.compare(rel.size() - ext.size(), ext.size(), ext) == 0;
  };
  if (ends(".html")) return "text/html; charset=utf-8";
  if (ends(".css")) return "text/css; charset=utf-8";
  if (ends(".js")) return "text/javascript; charset=utf-8";
  if (ends(".json")) return "application/json";
  if (ends(".png")) return "image/png";
  return "application/octet-stream";
}

}  // namespace

void registerWebRoutes(Router& s) {
  auto& impl = s.impl;  // lives as long as the server

  // A redirect within this server, and one to the same server under another host name ("localhost"), which a
  // web view's navigation hook sees as another site.
  s.Get("/web/redirect-home", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("/web/terms.html", 302);
  });
  s.Get("/web/redirect-away", [&impl](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("http://localhost:" + std::to_string(impl.port) + "/web/terms.html", 302);
  });

  s.Get(R"(/web/(.+))", [&impl](const httplib::Request& req, httplib::Response& res) {
    std::string rel = req.matches[1].str();
    if (!isPageName(rel)) return replyError(res, 404, "no such page");
    fs::path path = fs::path(impl.dataDir) / "web" / rel;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec) || fs::is_symlink(path, ec)) return replyError(res, 404, "no such page");
    std::ifstream in(path, std::ios::binary);
    if (!in) return replyError(res, 404, "no such page");
    std::stringstream bytes;
    bytes << in.rdbuf();
    res.set_content(bytes.str(), pageType(rel));
  });
}

}  // namespace backend
