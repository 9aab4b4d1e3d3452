#pragma once
// URLs: parsing with a validity test, parts, resolution against a base, composition from parts, and
// percent-encoding of components and of query parameters.
//
// Parsing follows the platform's strict reading: a text with a blank, a control or non-ASCII character,
// a "%" not followed by two hex digits, or a bad port is no URL (nullopt); callers percent-encode
// first. Three shapes are accepted:
//   - hierarchical "scheme://authority/path?query#fragment" (any scheme: http, https, file, the
//     application's own), read by libcurl's URL parser;
//   - opaque "scheme:rest" ("about:blank", "mailto:a@b.c"): scheme and resource specifier only;
//   - a relative reference without a scheme ("/a/b", "a/b?c"): empty scheme and host.
// absoluteString() is the text exactly as given (no normalisation), so two URLs compare by their text.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// Characters left as they are by percentEncode; every other byte becomes "%XX" (upper-case hex).
enum class UrlAllowed {
  Unreserved,  // A-Z a-z 0-9 - . _ ~ (a component inside a query value, a path segment)
  Query,       // Unreserved and / ? : @ ! $ ' ( ) * , ; (a query text whose & = + # are data)
  Path,        // Unreserved and / : @ ! $ & ' ( ) * + , ; =
  Fragment,    // Unreserved and / ? : @ ! $ & ' ( ) * + , ; =
};

// Key/value pairs of a query or a form body, kept in the order they were added.
class UrlQuery {
 public:
  UrlQuery() = default;
  UrlQuery(std::initializer_list<std::pair<std::string, std::string>> items) : items_(items) {}

  UrlQuery& add(std::string key, std::string value) {
    items_.emplace_back(std::move(key), std::move(value));
    return *this;
  }
  const std::vector<std::pair<std::string, std::string>>& items() const { return items_; }
  // The first value of a key.
  std::optional<std::string> value(std::string_view key) const;

  // "k1=v1&k2=v2" with keys and values percent-encoded (UrlAllowed::Unreserved, so "&", "=", "+" and
  // blanks are escaped: a blank is "%20").
  std::string encoded() const;
  // The same as an HTML form body (application/x-www-form-urlencoded): a blank is "+".
  std::string formEncoded() const;

  // Reads "a=b&c=d" (form rules: "+" is a blank, then percent-decoding). A pair without "=" has an empty
  // value; empty pairs are skipped; an undecodable part is kept as written.
  static UrlQuery parse(std::string_view query);

 private:
  std::vector<std::pair<std::string, std::string>> items_;
};

// The parts to compose a URL from. Path and fragment are plain text and are encoded here; query is
// taken as already encoded (build it with UrlQuery).
struct UrlComponents {
  std::string scheme;
  std::string host;
  std::optional<int> port;
  std::string path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;
};

class Url {
 public:
  static std::optional<Url> fromString(std::string_view text);
  // A reference ("../b", "?q", "//host/p", or a whole URL) resolved against a base, as a browser does.
  static std::optional<Url> fromStringRelativeTo(std::string_view text, const Url& base);
  // "file://" + the absolute form of the path, percent-encoded; a relative path is taken from the
  // working directory.
  static Url fileUrlWithPath(std::string_view path);
  static std::optional<Url> fromComponents(const UrlComponents& parts);

  const std::string& absoluteString() const { return text_; }
  const std::string& scheme() const { return scheme_; }   // lower case, "" for a relative reference
  const std::string& host() const { return host_; }       // "" when none
  std::optional<int> port() const { return port_; }       // only when the text names one
  std::string path() const;  // percent-decoded, a final "/" kept; "" when none and for an opaque URL
  const std::string& percentEncodedPath() const { return path_; }
  const std::optional<std::string>& query() const { return query_; }        // as written
  const std::optional<std::string>& fragment() const { return fragment_; }  // as written
  // Everything after "scheme:" ("//host/p?q" of "http://host/p?q", "blank" of "about:blank").
  std::string resourceSpecifier() const;
  std::string lastPathComponent() const;
  bool isFileUrl() const { return scheme_ == "file"; }
  UrlQuery queryItems() const { return UrlQuery::parse(query_.value_or("")); }

  bool operator==(const Url& other) const { return text_ == other.text_; }

  static std::string percentEncode(std::string_view text, UrlAllowed allowed = UrlAllowed::Unreserved);
  // nullopt when a "%" is not followed by two hex digits or the result is not UTF-8.
  static std::optional<std::string> percentDecode(std::string_view text);

 private:
  Url() = default;
  std::string text_;
  std::string scheme_;
  std::string host_;
  std::optional<int> port_;
  std::string path_;
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
};

}  // namespace platform
