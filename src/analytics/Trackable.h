#pragma once
// The analytics payload that every subsystem fills.

#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

class Trackable {
 public:
  void addContextForKeyValue(const std::optional<std::string>& key, const std::optional<std::string>& value) {
    if (!key || !value) return;
    if (!contextData.is_object()) contextData = platform::Value::object();
    contextData[*key] = *value;
  }
  void setContextData(platform::Value data) { contextData = std::move(data); }
  // Prop and eVar N are kept under the decimal text of N; named props ("pageName", "channel", "linkName",
  // "linkType") under their names.
  void addPropForIntForString(long n, const std::string& value) { props[std::to_string(n)] = value; }
  void addEvarForIntForString(long n, const std::string& value) { eVars[std::to_string(n)] = value; }
  void addPropValue(const std::string& key, const std::string& value) { props[key] = value; }
  void addEvent(const std::string& name) { events.push_back(name); }
  // Extra parameters of the event (read by the web-analytics tracker); a missing key or value adds nothing.
  void addParamForKeyValue(const std::optional<std::string>& key, const platform::Value& value) {
    if (!key || value.is_null()) return;
    params[*key] = value;
  }

  // The context value under key when it is a text (a record under "ad" or "adGroup" is not one).
  std::optional<std::string> context(const std::string& key) const {
    const auto* v = contextData.is_object() ? platform::find(contextData, key) : nullptr;
    if (!v || v->is_null()) return std::nullopt;
    if (v->is_string()) return v->get<std::string>();
    if (v->is_number() || v->is_boolean()) return v->dump();
    return std::nullopt;
  }
  bool hasContext() const { return contextData.is_object(); }

  // The payload as the hub's notifications carry it, and back (null: no payload).
  platform::Value payload() const {
    return platform::Value{{"contextData", contextData}, {"props", props}, {"eVars", eVars}, {"events", events},
                           {"params", params}};
  }
  static std::shared_ptr<Trackable> fromPayload(const platform::Value& payload) {
    if (!payload.is_object()) return nullptr;
    auto t = std::make_shared<Trackable>();
    auto take = [&payload](const char* key, platform::Value& into, bool object) {
      const auto* v = platform::find(payload, key);
      if (v && (object ? v->is_object() : v->is_array())) into = *v;
    };
    if (const auto* c = platform::find(payload, "contextData"); c && c->is_object()) t->contextData = *c;
    take("props", t->props, true);
    take("eVars", t->eVars, true);
    take("events", t->events, false);
    take("params", t->params, true);
    return t;
  }

  platform::Value contextData;  // null until first use
  platform::Value props = platform::Value::object();
  platform::Value eVars = platform::Value::object();
  platform::Value events = platform::Value::array();
  platform::Value params = platform::Value::object();
};
