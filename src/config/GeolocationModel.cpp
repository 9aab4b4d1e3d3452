/*
 * Handles a reply in two independent ways. validatedReply builds a reduced copy field by field and
 * gives up on the first value of a wrong kind, so its result is complete or absent.
 * storeDictionary is lenient: it takes any object and turns what it cannot read as text into an
 * empty string.
 */
#include "config/GeolocationModel.h"

#include "config/ValueReading.h"

#include <stdexcept>

std::shared_ptr<GeolocationModel> GeolocationModel::initWithDictionary(const platform::Value& reply) {
  auto m = std::make_shared<GeolocationModel>();
  m->storeDictionary(reply);
  return m;
}

namespace {

// Copies the texts named from `from` into `to`; false when one of them is of another kind.
bool copyTexts(const platform::Value& from, platform::Value& to, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    const platform::Value* v = platform::find(from, key);
    // Null counts as missing, and the key is left out of the copy.
    if (!v || v->is_null()) continue;
    // The size is in bytes, not characters: 1024 pass, 1025 fail. On false, `to` may already hold
    // earlier keys, so callers must discard it.
    if (!v->is_string() || v->get_ref<const std::string&>().size() > GeolocationModel::kMaxTextBytes) return false;
    to[key] = *v;
  }
  return true;
}

// An object holding only texts among `keys`, or absent; false when it is of another shape.
bool copyObjectOfTexts(const platform::Value& from, platform::Value& to, const char* key,
                       std::initializer_list<const char*> keys) {
  const platform::Value* v = platform::find(from, key);
  if (!v) return true;
  // Unlike a null text, a null object is refused: "xff":null rejects the whole reply.
  if (!v->is_object()) return false;
  platform::Value out = platform::Value::object();
  if (!copyTexts(*v, out, keys)) return false;
  to[key] = std::move(out);
  return true;
}

}  // namespace

std::optional<platform::Value> GeolocationModel::validatedReply(const platform::Value& reply) {
  if (!reply.is_object()) return std::nullopt;
  platform::Value out = platform::Value::object();
  if (const platform::Value* user = platform::find(reply, "user")) {
    if (!user->is_object()) return std::nullopt;
    platform::Value u = platform::Value::object();
    if (!copyTexts(*user, u, {"id", "time", "ip", "proxy", "zipcode", "city", "country", "state"})) return std::nullopt;
    if (const platform::Value* allowed = platform::find(*user, "allowed"); allowed && !allowed->is_null()) {
      // A boolean, a number (non-zero allows) or a text, as the service may send any of them.
      if (allowed->is_boolean() || allowed->is_number()) u["allowed"] = *allowed;
      else if (!copyTexts(*user, u, {"allowed"})) return std::nullopt;
    }
    if (!copyObjectOfTexts(*user, u, "xff", {"ip"}) || !copyObjectOfTexts(*user, u, "error", {"message"}))
      return std::nullopt;
    out["user"] = std::move(u);
  }
  if (!copyObjectOfTexts(reply, out, "server", {"time"})) return std::nullopt;
  // Both parts are optional, so a reply such as {"pad":1} passes and gives an empty object.
  return out;
}

void GeolocationModel::storeDictionary(const platform::Value& reply) {
  if (!reply.is_object()) throw std::invalid_argument("geolocation reply is not a dictionary");
  // Numbers and booleans become their JSON text, so 12 reads as "12" and true as "true"; null,
  // lists and objects read as empty.
  auto text = [&reply](const char* path) {
    const platform::Value* v = ValueReading::path(reply, path);
    if (!v) return std::string();
    if (v->is_string()) return v->get<std::string>();
    if (v->is_number() || v->is_boolean()) return v->dump();
    return std::string();
  };
  // Every field is assigned, found or not, so nothing of an earlier reply survives when the object
  // is used again.
  userId = text("user.id");
  serverTimestamp = text("server.time");
  timestamp = text("user.time");
  const platform::Value* a = ValueReading::path(reply, "user.allowed");
  // Keeps its original kind, so false and "false" stay distinct here; a missing verdict is null.
  allowed = a ? *a : platform::Value();
  ip = text("user.ip");
  proxy = text("user.proxy");
  xff = text("user.xff.ip");
  zip = text("user.zipcode");
  city = text("user.city");
  country = text("user.country");
  state = text("user.state");
  errorMessage = text("user.error.message");
}
