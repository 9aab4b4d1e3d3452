// The web-analytics collection service: the application's tracking server ("omniture" "server" of the
// configuration, "{base}/analytics"). Hits are only recorded in the request log, where tests read them in
// the order they arrived. Format: docs/service-formats.md, "Analytics hits".
//
// The audience-measurement and attribution collectors ("/collect/measurement", "/collect/attribution"):
// batches of events from a publisher (or app) whose secret comes as a bearer credential, checked against
// "common/collectors.json". Each event is kept once by its id: a batch sent again (its answer lost) adds
// nothing. Formats: docs/service-formats.md, "Audience measurement" and "Attribution events".

#include "backend/ServicesImpl.h"

namespace backend {

namespace {

constexpr size_t kMaxBatch = 500;

// Compares without stopping at the first difference, so that the time taken says nothing of the secret.
bool sameSecret(const std::string& a, const std::string& b) {
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ (i < b.size() ? b[i] : 0));
  return diff == 0 && !a.empty();
}

// The secret of the publisher or app in the collector's section of collectors.json: {"<id>": "<secret>"}.
std::optional<std::string> secretOf(const std::optional<platform::Value>& doc, const std::string& collector,
                                    const std::string& id) {
  const auto* section = doc && doc->is_object() ? platform::find(*doc, collector) : nullptr;
  const auto* secret = section && section->is_object() ? platform::find(*section, id) : nullptr;
  if (!secret || !secret->is_string()) return std::nullopt;
  return secret->get<std::string>();
}

bool text(const platform::Value& v, const char* key) {
  const auto* t = platform::find(v, key);
  return t && t->is_string() && !t->get_ref<const std::string&>().empty();
}

// One collector: the id member of the batch and what makes one of its events whole.
void registerCollector(Router& s, const std::string& collector, const std::string& idField,
                       std::function<bool(const platform::Value&)> whole) {
  auto& impl = s.impl;
  s.Post("/collect/" + collector, [&impl, collector, idField, whole](const httplib::Request& req, httplib::Response& res) {
    auto batch = platform::parseJson(req.body);
    if (!batch || !batch->is_object() || !text(*batch, idField.c_str())) return replyError(res, 400, "not a batch");
    const std::string id = (*batch)[idField].get<std::string>();
    const std::string auth = req.get_header_value("Authorization");
    const std::string bearer = "Bearer ";
    auto secret = secretOf(impl.readJson("common/collectors.json"), collector, id);
    if (!secret || auth.rfind(bearer, 0) != 0 || !sameSecret(auth.substr(bearer.size()), *secret))
      return replyError(res, 401, "unknown publisher or wrong secret");
    const auto* events = platform::find(*batch, "events");
    if (!events || !events->is_array() || events->empty() || events->size() > kMaxBatch)
      return replyError(res, 400, "a batch holds 1 to 500 events");
    for (const auto& e : *events)
      if (!e.is_object() || !text(e, "id") || !whole(e)) return replyError(res, 400, "incomplete event");
    std::lock_guard<std::mutex> lock(impl.mutex);
    for (const auto& e : *events)
      if (impl.collectedIds[collector].insert(e["id"].get<std::string>()).second)
        impl.collected[collector].push_back({{"publisher", id}, {"event", e}});
    res.status = 204;
  });
}

}  // namespace

void registerAnalyticsRoutes(Router& s) {
  registerCollector(s, "measurement", "publisherId", [](const platform::Value& e) {
    const auto* type = platform::find(e, "type");
    if (!type || !type->is_string()) return false;
    const auto& t = type->get_ref<const std::string&>();
    if (t == "stop") return true;
    const auto* media = platform::find(e, "mediaType");
    const auto* metadata = platform::find(e, "metadata");
    return (t == "contentPlay" || t == "adPlay") && media && media->is_number_integer() && metadata &&
           metadata->is_object();
  });
  registerCollector(s, "attribution", "appId", [](const platform::Value& e) {
    const auto* value = platform::find(e, "value");
    return text(e, "name") && value && value->is_string();
  });

  s.Post("/analytics/hit", [](const httplib::Request& req, httplib::Response& res) {
    auto hit = platform::parseJson(req.body);
    const platform::Value* type = hit && hit->is_object() ? platform::find(*hit, "type") : nullptr;
    if (!type || !type->is_string()) return replyError(res, 400, "not a hit");
    const std::string& kind = type->get_ref<const std::string&>();
    auto text = [&hit](const char* key) {
      const auto* v = platform::find(*hit, key);
      return v && v->is_string() && !v->get_ref<const std::string&>().empty();
    };
    bool complete = (kind == "page" && text("pageName")) || (kind == "link" && text("linkType") && text("linkName")) ||
                    (kind == "events" && text("events"));
    if (!complete) return replyError(res, 400, "incomplete hit");
    res.status = 204;
  });
}

}  // namespace backend
