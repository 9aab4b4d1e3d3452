#include "platform/foundation/Value.h"

#include <cstring>

namespace platform {

std::size_t jsonNestingDepth(std::string_view text, std::size_t stopAbove) {
  std::size_t depth = 0, deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;  // the escaped character cannot end the string
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) {
        deepest = depth;
        if (deepest > stopAbove) break;
      }
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

std::optional<Value> parseJson(std::string_view text, const JsonLimits& limits) {
  if (text.size() > limits.maxBytes) return std::nullopt;
  if (jsonNestingDepth(text, limits.maxDepth) > limits.maxDepth) return std::nullopt;
  Value v = Value::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (v.is_discarded()) return std::nullopt;
  return v;
}

static Value jsonSafe(const Value& v) {
  if (v.is_binary()) {
    if (auto d = dateOf(v)) return *d;
    static const char* tbl = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto& b = v.get_binary();
    std::string out;
    for (size_t i = 0; i < b.size(); i += 3) {
      uint32_t n = uint32_t(b[i]) << 16;
      if (i + 1 < b.size()) n |= uint32_t(b[i + 1]) << 8;
      if (i + 2 < b.size()) n |= b[i + 2];
      out += tbl[(n >> 18) & 63];
      out += tbl[(n >> 12) & 63];
      out += i + 1 < b.size() ? tbl[(n >> 6) & 63] : '=';
      out += i + 2 < b.size() ? tbl[n & 63] : '=';
    }
    return out;
  }
  if (v.is_object()) {
    Value out = Value::object();
    for (auto it = v.begin(); it != v.end(); ++it) out[it.key()] = jsonSafe(it.value());
    return out;
  }
  if (v.is_array()) {
    Value out = Value::array();
    for (const auto& e : v) out.push_back(jsonSafe(e));
    return out;
  }
  return v;
}

std::string toJsonString(const Value& value) {
  return jsonSafe(value).dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

Value valueFromData(const Bytes& bytes) { return Value::binary(Bytes(bytes), kValueDataSubtype); }

Value valueFromDate(double secondsSince1970) {
  Bytes b(sizeof(double));
  std::memcpy(b.data(), &secondsSince1970, sizeof(double));
  return Value::binary(std::move(b), kValueDateSubtype);
}

bool isData(const Value& v) {
  return v.is_binary() && (!v.get_binary().has_subtype() || v.get_binary().subtype() == kValueDataSubtype);
}

bool isDate(const Value& v) {
  return v.is_binary() && v.get_binary().has_subtype() && v.get_binary().subtype() == kValueDateSubtype &&
         v.get_binary().size() == sizeof(double);
}

Bytes dataOf(const Value& v) {
  if (!isData(v)) return {};
  return Bytes(v.get_binary().begin(), v.get_binary().end());
}

std::optional<double> dateOf(const Value& v) {
  if (!isDate(v)) return std::nullopt;
  double d;
  std::memcpy(&d, v.get_binary().data(), sizeof(double));
  return d;
}

const Value* find(const Value& v, std::string_view key) {
  if (!v.is_object()) return nullptr;
  auto it = v.find(key);
  return it == v.end() ? nullptr : &*it;
}

const Value* findPath(const Value& v, std::string_view path) {
  const Value* cur = &v;
  while (cur) {
    auto dot = path.find('.');
    cur = find(*cur, path.substr(0, dot));
    if (dot == std::string_view::npos) break;
    path.remove_prefix(dot + 1);
  }
  return cur;
}

std::string stringOr(const Value& v, std::string_view key, std::string fallback) {
  const Value* f = find(v, key);
  return f && f->is_string() ? f->get<std::string>() : fallback;
}

}  // namespace platform
