/*
 * Reads a text into URL parts and builds URL text back from parts. Resolution and composition both
 * end in Url::fromString, which refuses forbidden characters, picks one of three shapes from the
 * scheme, and asks libcurl only for host and port; path, query and fragment are cut from the text
 * itself by splitTail(). File URLs are assembled directly from an encoded path. The path is stored
 * encoded and decoded on request, and UrlQuery runs its keys and values through the same
 * percentEncode and percentDecode.
 */
#include "platform/foundation/Url.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <memory>

namespace platform {

namespace {

// Ties the libcurl handle to a unique_ptr, so the early returns in the parsing methods release it
// too.
struct CurlUrlDeleter {
  void operator()(CURLU* h) const { curl_url_cleanup(h); }
};
using CurlUrl = std::unique_ptr<CURLU, CurlUrlDeleter>;

std::optional<std::string> getPart(CURLU* h, CURLUPart part) {
  char* value = nullptr;
  if (curl_url_get(h, part, &value, 0) != CURLUE_OK || !value) return std::nullopt;
  std::string out(value);
  curl_free(value);
  return out;
}

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Needs a digit already checked with isHex. Setting bit 0x20 turns "A" to "F" into lower case, so
// both "C" and "c" give 12.
int hexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// Characters the platform's strict reader refused anywhere in a URL, and broken escapes.
bool hasOnlyUrlCharacters(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    // The cast to unsigned char matters: bytes of non-ASCII characters become 0x80 and above
    // instead of negative, and fall under the second test.
    if (c <= 0x20 || c >= 0x7F) return false;
    if (std::string_view("\"<>\\^`{|}").find(static_cast<char>(c)) != std::string_view::npos) return false;
    // Both digits must lie inside the text, so "100%" and "100%2" are refused before text[i + 2]
    // could be read past the end.
    if (c == '%' && (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2]))) return false;
  }
  return true;
}

// The scheme of "scheme:..." (letters, digits, "+", "-", "." after a first letter), or "" when the
// text is a relative reference.
std::string schemeOf(std::string_view text) {
  size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  // A colon after the first "/", "?" or "#" belongs to the path, query or fragment: "a/b:c" is a
  // relative reference, not a scheme "a/b".
  size_t stop = text.find_first_of("/?#");
  if (stop != std::string_view::npos && stop < colon) return {};
  if (!std::isalpha(static_cast<unsigned char>(text[0]))) return {};
  std::string scheme;
  for (size_t i = 0; i < colon; ++i) {
    char c = text[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
    // Lower-casing keeps the length, so fromString and resourceSpecifier() can skip the scheme in
    // the original text by scheme size plus one.
    scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return scheme;
}

// Walks the text one character at a time: the lead byte gives the number n of following bytes and
// the first bits of the code point, and each following byte adds six bits. For C3 A9, n is 1 and
// cp goes from 3 to 3 * 64 + 41 = 233, which is U+00E9.
bool isValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t n = 0;
    uint32_t cp = 0;
    // C0 and C1 are left out because they could only start an overlong form of an ASCII character.
    if (c >= 0xC2 && c <= 0xDF) {
      n = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // i + n is the index of the character's last byte, so a sequence cut off by the end of the
    // text is refused here.
    if (i + n >= s.size()) return false;
    for (size_t k = 1; k <= n; ++k) {
      auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Refuses overlong forms, surrogates and values above U+10FFFF. ED A0 80, for example, gives
    // 0xD800, a surrogate.
    if ((n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
      return false;
    i += n + 1;
  }
  return true;
}

// "%" is in none of the sets, so text that is already encoded gets encoded again: "%20" becomes
// "%2520". "?" is missing from Path because there it would start the query.
bool isAllowed(unsigned char c, UrlAllowed allowed) {
  if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') return true;
  switch (allowed) {
    case UrlAllowed::Unreserved: return false;
    case UrlAllowed::Query: return std::string_view("/?:@!$'()*,;").find(static_cast<char>(c)) != std::string_view::npos;
    case UrlAllowed::Path: return std::string_view("/:@!$&'()*+,;=").find(static_cast<char>(c)) != std::string_view::npos;
    case UrlAllowed::Fragment: return std::string_view("/?:@!$&'()*+,;=").find(static_cast<char>(c)) != std::string_view::npos;
  }
  return false;
}

// Splits "path?query#fragment".
void splitTail(std::string_view rest, std::string& path, std::optional<std::string>& query,
               std::optional<std::string>& fragment) {
  // The fragment has to be cut first, since a "?" after "#" is part of it: "/p#a?b" has the
  // fragment "a?b" and no query. A bare "?" gives an empty query, which differs from no query at
  // all.
  size_t hash = rest.find('#');
  if (hash != std::string_view::npos) {
    fragment = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  size_t question = rest.find('?');
  if (question != std::string_view::npos) {
    query = std::string(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }
  path = std::string(rest);
}

}  // namespace

std::optional<std::string> UrlQuery::value(std::string_view key) const {
  for (const auto& [k, v] : items_)
    if (k == key) return v;
  return std::nullopt;
}

std::string UrlQuery::encoded() const {
  std::string out;
  for (const auto& [k, v] : items_) {
    // After the first pair the output holds at least "=", so the test also works when that pair
    // has an empty key and value.
    if (!out.empty()) out += '&';
    out += Url::percentEncode(k) + "=" + Url::percentEncode(v);
  }
  return out;
}

std::string UrlQuery::formEncoded() const {
  auto form = [](const std::string& s) {
    std::string e = Url::percentEncode(s);
    std::string out;
    for (size_t i = 0; i < e.size(); ++i) {
      // A "+" in the data is already "%2B" and a "%" is "%25" at this point, so "%20" can only
      // stand for a blank and the new "+" stays unambiguous.
      if (e.compare(i, 3, "%20") == 0) {
        out += '+';
        i += 2;
      } else {
        out += e[i];
      }
    }
    return out;
  };
  std::string out;
  for (const auto& [k, v] : items_) {
    if (!out.empty()) out += '&';
    out += form(k) + "=" + form(v);
  }
  return out;
}

UrlQuery UrlQuery::parse(std::string_view query) {
  UrlQuery q;
  auto decode = [](std::string_view s) {
    std::string plus(s);
    // Plus signs are replaced before decoding; the other way round, a "%2B" would first become "+"
    // and then a blank.
    for (char& c : plus)
      if (c == '+') c = ' ';
    return Url::percentDecode(plus).value_or(plus);
  };
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    // Only the first "=" separates key and value, so "e=f=g" gives the key "e" and the value
    // "f=g".
    size_t eq = pair.find('=');
    if (eq == std::string_view::npos) {
      q.add(decode(pair), "");
    } else {
      q.add(decode(pair.substr(0, eq)), decode(pair.substr(eq + 1)));
    }
  }
  return q;
}

std::optional<Url> Url::fromString(std::string_view text) {
  if (text.empty() || !hasOnlyUrlCharacters(text)) return std::nullopt;
  Url url;
  url.text_ = std::string(text);
  url.scheme_ = schemeOf(text);
  if (url.scheme_.empty()) {
    splitTail(text, url.path_, url.query_, url.fragment_);
    return url;
  }
  std::string_view rest = text.substr(url.scheme_.size() + 1);
  // One slash is not enough for an authority: "file:/x" takes this branch as well and ends up with
  // an empty path.
  if (rest.substr(0, 2) != "//") {
    // Opaque: no authority, no path of its own.
    std::string ignored;
    splitTail(rest, ignored, url.query_, url.fragment_);
    return url;
  }
  CurlUrl h(curl_url());
  if (!h) return std::nullopt;
  std::string whole(text);
  // The first flag admits schemes libcurl has no support for, the second leaves "." and ".."
  // segments alone.
  CURLUcode rc = curl_url_set(h.get(), CURLUPART_URL, whole.c_str(), CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS);
  if (rc == CURLUE_OK) {
    url.host_ = getPart(h.get(), CURLUPART_HOST).value_or("");
    if (auto port = getPart(h.get(), CURLUPART_PORT)) url.port_ = std::stoi(*port);
  } else if (rc == CURLUE_NO_HOST && url.scheme_ != "http" && url.scheme_ != "https" && url.scheme_ != "ftp") {
    // "app://" and "app:///x": the application's own schemes may go without a host.
  } else {
    return std::nullopt;
  }
  // Path, query and fragment as written (the parser would add a "/" where the text has no path).
  std::string_view afterAuthority = rest.substr(2);
  size_t stop = afterAuthority.find_first_of("/?#");
  splitTail(stop == std::string_view::npos ? std::string_view() : afterAuthority.substr(stop), url.path_,
            url.query_, url.fragment_);
  return url;
}

std::optional<Url> Url::fromStringRelativeTo(std::string_view text, const Url& base) {
  if (!hasOnlyUrlCharacters(text)) return std::nullopt;
  if (!schemeOf(text).empty()) return fromString(text);
  std::string baseText = base.text_;
  if (size_t hash = baseText.find('#'); hash != std::string::npos) baseText.resize(hash);
  if (text.empty()) return fromString(baseText);
  // Handled by joining texts, so it also works for a base libcurl could not resolve against: "#x"
  // on "about:blank" gives "about:blank#x".
  if (text[0] == '#') return fromString(baseText + std::string(text));
  if (base.scheme_.empty() || base.resourceSpecifier().rfind("//", 0) != 0) return std::nullopt;
  CurlUrl h(curl_url());
  if (!h || curl_url_set(h.get(), CURLUPART_URL, baseText.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return std::nullopt;
  }
  std::string reference(text);
  // Setting a URL on a handle that already holds one makes libcurl resolve it against the first,
  // so the base must be set before. Without CURLU_PATH_AS_IS the dot segments are folded: "../d"
  // on "/a/b/c" becomes "/a/d".
  if (curl_url_set(h.get(), CURLUPART_URL, reference.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return std::nullopt;
  }
  auto resolved = getPart(h.get(), CURLUPART_URL);
  return resolved ? fromString(*resolved) : std::nullopt;
}

Url Url::fileUrlWithPath(std::string_view path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(std::string(path)), ec);
  // Normalising works on the text alone: "." and ".." are folded without looking at symbolic
  // links. If the working directory cannot be had, the path is used as given.
  std::string absolute = ec ? std::string(path) : p.lexically_normal().string();
  if (absolute.empty() || absolute[0] != '/') absolute.insert(absolute.begin(), '/');
  std::string text = "file://" + percentEncode(absolute, UrlAllowed::Path);
  Url url;
  url.text_ = text;
  url.scheme_ = "file";
  url.path_ = text.substr(7);
  return url;
}

std::optional<Url> Url::fromComponents(const UrlComponents& parts) {
  if (parts.scheme.empty()) return std::nullopt;
  std::string path = percentEncode(parts.path, UrlAllowed::Path);
  // Without the slash, host "h" and path "v1" would run together as "hv1".
  if (!path.empty() && path[0] != '/' && !parts.host.empty()) path.insert(path.begin(), '/');
  std::string text = parts.scheme + "://" + parts.host;
  if (parts.port) text += ":" + std::to_string(*parts.port);
  text += path;
  if (parts.query) text += "?" + *parts.query;
  if (parts.fragment) text += "#" + percentEncode(*parts.fragment, UrlAllowed::Fragment);
  // The result must stand as a URL of its own (a host with a blank, a port out of range: none).
  CurlUrl h(curl_url());
  if (!h) return std::nullopt;
  if (!parts.host.empty() &&
      curl_url_set(h.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS) != CURLUE_OK) {
    return std::nullopt;
  }
  return fromString(text);
}

// A path whose escapes do not decode to UTF-8, such as "/%FF", is returned still encoded.
std::string Url::path() const { return percentDecode(path_).value_or(path_); }

std::string Url::resourceSpecifier() const {
  if (scheme_.empty()) return text_;
  return text_.substr(scheme_.size() + 1);
}

// Final slashes are dropped first, so "/a/b/" gives "b"; "/" gives "/", and a path without a slash
// is returned whole.
std::string Url::lastPathComponent() const {
  std::string p = path();
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (p == "/") return p;
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string Url::percentEncode(std::string_view text, UrlAllowed allowed) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (char ch : text) {
    // Must be unsigned: the high half serves as an index into kHex, and a negative char would
    // point outside it. Byte 0xC3 gives 12 and 3, hence "%C3".
    auto c = static_cast<unsigned char>(ch);
    if (isAllowed(c, allowed)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

std::optional<std::string> Url::percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return std::nullopt;
    out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
    i += 2;
  }
  // The check waits for the whole result because one character may be spread over several escapes,
  // as in "%C3%A9".
  if (!isValidUtf8(out)) return std::nullopt;
  return out;
}

}  // namespace platform
