// The support service: the support document the settings tab reads (help topics, inquiry options and the
// feedback ticket's template, XML) and the ticket service that takes a filled ticket. Formats:
// docs/service-formats.md.

#include "backend/ServicesImpl.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace backend {

namespace {

constexpr std::size_t kMaxTicketBytes = 32 * 1024;

// The network code of a brand named by its code or its generic brand number; nullopt for an unknown one.
std::optional<std::string> networkNamed(const std::optional<platform::Value>& brands, const std::string& text) {
  if (!brands || !brands->is_object() || text.empty()) return std::nullopt;
  for (const auto& [network, info] : brands->items())
    if (text == network || text == std::to_string(info.value("genericBrand", -1L))) return network;
  return std::nullopt;
}

std::optional<std::string> readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Writes the ticket to a file of its own in dir (made when missing), whole or not at all.
void writeTicketFile(const std::string& dir, const std::string& id, const platform::Value& ticket) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::string path = dir + "/ticket-" + id + ".json";
  const std::string partial = path + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << ticket.dump(2) << '\n';
    if (!out) return;
  }
  std::filesystem::rename(partial, path, ec);
}

}  // namespace

void registerSupportRoutes(Router& s) {
  auto& impl = s.impl;

  // The brand's own document, else the common one with the brand's title put in for "{title}".
  s.Get("/support", [&impl](const httplib::Request& req, httplib::Response& res) {
    auto q = queryOf(req);
    auto network = networkNamed(impl.readJson("brands.json"), queryValue(q, "brand"));
    if (!network) return replyError(res, 404, "unknown brand");
    if (!isPlatformCode(queryValue(q, "device"))) return replyError(res, 400, "unknown device");
    auto doc = readText(impl.dataDir + "/" + *network + "/support.xml");
    if (!doc) doc = readText(impl.dataDir + "/common/support.xml");
    if (!doc) return replyError(res, 404, "no support document");
    std::string title = *network;
    if (auto brands = impl.readJson("brands.json"); brands && brands->contains(*network))
      title = (*brands)[*network].value("title", *network);
    const std::string escaped = htmlEscape(title);  // the same five characters end XML text
    for (size_t at = doc->find("{title}"); at != std::string::npos; at = doc->find("{title}", at + escaped.size()))
      doc->replace(at, 7, escaped);
    res.set_content(*doc, "application/xml; charset=utf-8");
  });

  // A ticket: the form fields brand, device and ticket (a JSON object). It is kept, and the reply names it.
  s.Post("/support/ticket", [&impl](const httplib::Request& req, httplib::Response& res) {
    if (req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) != 0)
      return replyError(res, 415, "a ticket is a form");
    auto form = parseQueryText(req.body);
    auto network = networkNamed(impl.readJson("brands.json"), queryValue(form, "brand"));
    if (!network) return replyError(res, 400, "unknown brand");
    const std::string device = queryValue(form, "device");
    if (!isPlatformCode(device)) return replyError(res, 400, "unknown device");
    if (form.count("ticket") != 1) return replyError(res, 400, "one ticket expected");
    const std::string text = queryValue(form, "ticket");
    if (text.empty() || text.size() > kMaxTicketBytes) return replyError(res, 400, "empty or oversized ticket");
    auto ticket = platform::parseJson(text);
    if (!ticket || !ticket->is_object()) return replyError(res, 400, "the ticket is not a JSON object");
    const std::string id = randomHex(8);
    platform::Value record = {{"id", id}, {"brand", *network}, {"device", device}, {"ticket", *ticket},
                              {"time", impl.now()}};
    std::string dir;
    {
      std::lock_guard<std::mutex> lock(impl.mutex);
      impl.tickets.push_back(record);
      dir = impl.ticketDir;
    }
    if (!dir.empty()) writeTicketFile(dir, id, record);
    res.set_content("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<response><status>created</status><ticket>" + id +
                        "</ticket></response>\n",
                    "application/xml; charset=utf-8");
  });
}

}  // namespace backend
