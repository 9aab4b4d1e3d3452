/*
 * Turns a method, an address and a parameter value into a UrlRequest. Nested parameters are
 * flattened into key and value pairs, escaped and joined; GET, HEAD and DELETE carry the result in
 * the address, while other methods leave it to encodeBody, which writes form text or, in
 * JsonRequestSerializer, JSON. Default headers and the time-out are copied into each request, so
 * later changes to the serializer do not reach requests already built.
 */
#include "platform/net/HttpRequestSerializer.h"

#include "platform/foundation/Url.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace net {

namespace {

// Strings are returned as they are because dump() would add JSON quotes. Booleans become 1 or 0,
// null an empty text, data its raw bytes, and a number its JSON form.
std::string scalarText(const platform::Value& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_boolean()) return v.get<bool>() ? "1" : "0";
  if (v.is_null()) return {};
  if (platform::isData(v)) {
    auto b = platform::dataOf(v);
    return std::string(b.begin(), b.end());
  }
  return v.dump();
}

// {"b": {"y": 2, "x": [1, 3]}, "a": true} gives a=1, b[x][]=1, b[x][]=3, b[y]=2. Keys are sorted,
// so equal parameters give equal text; array items keep their order. An empty object or array adds
// no pair at all.
void collectPairs(const std::string& key, const platform::Value& v, std::vector<std::pair<std::string, std::string>>& out) {
  if (v.is_object()) {
    std::vector<std::string> keys;
    for (auto it = v.begin(); it != v.end(); ++it) keys.push_back(it.key());
    std::sort(keys.begin(), keys.end());
    for (auto& k : keys) collectPairs(key.empty() ? k : key + "[" + k + "]", v.at(k), out);
  } else if (v.is_array()) {
    for (auto& item : v) collectPairs(key + "[]", item, out);
  } else {
    out.emplace_back(key, scalarText(v));
  }
}

bool queryInUrl(const std::string& method) { return method == "GET" || method == "HEAD" || method == "DELETE"; }

}  // namespace

std::shared_ptr<HttpRequestSerializer> HttpRequestSerializer::serializer() {
  return std::make_shared<HttpRequestSerializer>();
}

std::shared_ptr<JsonRequestSerializer> JsonRequestSerializer::serializer() {
  return std::make_shared<JsonRequestSerializer>();
}

// Passing no value removes the field; an empty string keeps it with an empty value.
void HttpRequestSerializer::setValueForHTTPHeaderField(const std::optional<std::string>& value, const std::string& field) {
  if (value) headers_[field] = *value;
  else headers_.erase(field);
}

std::optional<std::string> HttpRequestSerializer::valueForHTTPHeaderField(const std::string& field) const {
  auto it = headers_.find(field);
  if (it == headers_.end()) return std::nullopt;
  return it->second;
}

std::string HttpRequestSerializer::percentEscape(const std::string& text) {
  // Unreserved characters of RFC 3986 stay; everything else, "&", "=", "+", "?" and "/" included, is escaped.
  return platform::Url::percentEncode(text, platform::UrlAllowed::Unreserved);
}

// Only an object has keys to write, so a top-level array or scalar gives an empty string. Escaping
// comes after flattening, so the brackets are escaped too: b[x]=1 goes out as b%5Bx%5D=1.
std::string HttpRequestSerializer::queryStringFromParameters(const platform::Value& parameters) {
  if (!parameters.is_object()) return {};
  std::vector<std::pair<std::string, std::string>> pairs;
  collectPairs("", parameters, pairs);
  std::string out;
  for (auto& [k, v] : pairs) {
    if (!out.empty()) out += '&';
    out += percentEscape(k);
    out += '=';
    out += percentEscape(v);
  }
  return out;
}

UrlRequest HttpRequestSerializer::requestWithMethodURLStringParameters(const std::string& method,
                                                                       const std::string& url,
                                                                       const platform::Value& parameters) const {
  UrlRequest request = UrlRequest::requestWithUrl(url);
  request.httpMethod = method;
  request.timeoutInterval = timeoutInterval_;
  request.allHTTPHeaderFields = headers_;
  // Null parameters mean no query, no body and no Content-Type added.
  if (parameters.is_null()) return request;
  if (queryInUrl(method)) {
    std::string query = queryStringFromParameters(parameters);
    if (!query.empty()) {
      // The query belongs before the fragment: "/p?x=1#top" with a=b becomes "/p?x=1&a=b#top". The
      // fragment is cut off first, so a "?" inside it is not taken for the start of a query.
      auto fragment = request.url.find('#');
      std::string tail = fragment == std::string::npos ? "" : request.url.substr(fragment);
      request.url = request.url.substr(0, fragment);
      request.url += request.url.find('?') == std::string::npos ? '?' : '&';
      request.url += query + tail;
    }
  } else {
    encodeBody(request, parameters);
  }
  return request;
}

// A Content-Type that is already set wins, and only the header yields: the body is form text
// either way.
void HttpRequestSerializer::encodeBody(UrlRequest& request, const platform::Value& parameters) const {
  if (!request.valueForHTTPHeaderField("Content-Type"))
    request.setValueForHTTPHeaderField("application/x-www-form-urlencoded", "Content-Type");
  std::string body = queryStringFromParameters(parameters);
  request.httpBody.assign(body.begin(), body.end());
}

// Unlike the form text, JSON can carry a top-level array or scalar, so such parameters are sent
// whole.
void JsonRequestSerializer::encodeBody(UrlRequest& request, const platform::Value& parameters) const {
  if (!request.valueForHTTPHeaderField("Content-Type"))
    request.setValueForHTTPHeaderField("application/json", "Content-Type");
  std::string body = platform::toJsonString(parameters);
  request.httpBody.assign(body.begin(), body.end());
}

}  // namespace net
