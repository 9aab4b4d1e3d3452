/*
 * Reads loosely typed service replies into typed results. Two helpers carry the shared checks, and
 * both accept a null pointer or a reply that is not an object. A missing required field gives
 * nullopt, while an optional one falls back to a default. The provider list, metadata and failure
 * readings do not look at the status.
 */
#include "platform/clients/AuthServiceReply.h"

#include <cmath>

namespace clients {

namespace {

// A field that is present but empty comes back as an empty string, not nullopt, so callers that
// need content test for both.
std::optional<std::string> text(const platform::Value* v, const char* key) {
  if (!v || !v->is_object()) return std::nullopt;
  const platform::Value* f = platform::find(*v, key);
  if (!f || !f->is_string()) return std::nullopt;
  return f->get<std::string>();
}

// Only the integer 1 counts as success; true or the text "1" does not.
bool succeeded(const platform::Value* v) {
  if (!v || !v->is_object()) return false;
  const platform::Value* s = platform::find(*v, "status");
  return s && s->is_number_integer() && s->get<long long>() == 1;
}

}  // namespace

bool AuthServiceReply::requestorSetUp(const platform::Value* reply) { return succeeded(reply); }

std::optional<AuthServiceReply::Authentication> AuthServiceReply::authentication(const platform::Value* reply) {
  auto provider = text(reply, "provider");
  if (!succeeded(reply) || !provider || provider->empty()) return std::nullopt;
  return Authentication{*provider, text(reply, "userId").value_or("")};
}

std::optional<std::vector<AuthProvider>> AuthServiceReply::providers(const platform::Value* reply) {
  if (!reply || !reply->is_object()) return std::nullopt;
  const platform::Value* list = platform::find(*reply, "providers");
  if (!list || !list->is_array()) return std::nullopt;
  std::vector<AuthProvider> out;
  for (const auto& p : *list) {
    auto id = text(&p, "id");
    // An entry without an id is skipped and the rest kept, so a list with no usable entry gives an
    // empty vector, while a missing list gives nullopt.
    if (!id || id->empty()) continue;
    out.push_back({*id, text(&p, "name").value_or(""), text(&p, "tier").value_or(""), text(&p, "logo").value_or("")});
  }
  return out;
}

std::optional<AuthServiceReply::Token> AuthServiceReply::token(const platform::Value* reply) {
  auto token = text(reply, "token");
  auto resource = text(reply, "resource");
  // Passing succeeded() also establishes that reply is a non-null object, which the dereference
  // below relies on. The resource must be present but may be empty.
  if (!succeeded(reply) || !token || token->empty() || !resource) return std::nullopt;
  const platform::Value* ttl = platform::find(*reply, "ttl");
  double seconds = ttl && ttl->is_number() ? ttl->get<double>() : 0;
  // A life that is not a number, or is negative, means the token is good for this one use only.
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  // The cap applies to finite lives: 600 stays 600 and 90000 becomes 86400, but an infinite one
  // has already become 0.
  return Token{*token, *resource, std::min(seconds, kMaxTokenSeconds)};
}

std::optional<AuthServiceReply::Metadata> AuthServiceReply::metadata(const platform::Value* reply) {
  if (!reply || !reply->is_object()) return std::nullopt;
  const platform::Value* value = platform::find(*reply, "value");
  if (!value) return std::nullopt;
  const platform::Value* encrypted = platform::find(*reply, "encrypted");
  return Metadata{*value, encrypted && encrypted->is_boolean() && encrypted->get<bool>()};
}

AuthServiceReply::Failure AuthServiceReply::failure(const platform::Value* reply, const std::string& fallbackCode) {
  // The fallback replaces only a missing or non-text code; an empty errorCode is passed on as it
  // is.
  return Failure{text(reply, "errorCode").value_or(fallbackCode), text(reply, "errorDescription").value_or("")};
}

}  // namespace clients
