// The web-analytics collection service: the application's tracking server ("omniture" "server" of the
// configuration, "{base}/analytics"). Hits are only recorded in the request log, where tests read them in
// the order they arrived. Format: docs/service-formats.md, "Analytics hits".

#include "backend/ServicesImpl.h"

namespace backend {

void registerAnalyticsRoutes(Router& s) {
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
