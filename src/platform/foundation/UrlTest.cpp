/*
 * Checks URL parsing, resolution, composition and percent-encoding, largely through tables of
 * inputs and expected results. Each loop prints the input with a failure, so the row at fault can
 * be found. Where a result is about to be dereferenced in a table loop, an ASSERT comes first to
 * end the test instead of reading an empty optional. The last part covers UrlQuery in both
 * directions, writing pairs and reading them back.
 */
#include "platform/foundation/Url.h"

#include "testing/ZelvorTest.h"

#include <filesystem>

using platform::Url;
using platform::UrlAllowed;
using platform::UrlComponents;
using platform::UrlQuery;

class UrlTest : public ZelvorTest {};

TEST_F(UrlTest, ParsesHierarchicalOpaqueAndRelativeUrlsIntoTheirParts) {
  struct Case {
    const char* text;
    const char* scheme;
    const char* host;
    std::optional<int> port;
    const char* path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;
    const char* resourceSpecifier;
  };
  const Case cases[] = {
      {"https://api.example.com:8443/v1/a%20b?x=1&y=%C3%A9#top", "https", "api.example.com", 8443, "/v1/a b",
       "x=1&y=%C3%A9", "top", "//api.example.com:8443/v1/a%20b?x=1&y=%C3%A9#top"},
      {"http://host", "http", "host", std::nullopt, "", std::nullopt, std::nullopt, "//host"},
      {"HTTP://Example.com/?", "http", "Example.com", std::nullopt, "/", "", std::nullopt, "//Example.com/?"},
      {"http://[::1]:8080/x", "http", "[::1]", 8080, "/x", std::nullopt, std::nullopt, "//[::1]:8080/x"},
      {"zelvor://deeplink/show/12?autoplay=1", "zelvor", "deeplink", std::nullopt, "/show/12", "autoplay=1",
       std::nullopt, "//deeplink/show/12?autoplay=1"},
      {"zelvor://", "zelvor", "", std::nullopt, "", std::nullopt, std::nullopt, "//"},
      {"file:///tmp/a%20b.txt", "file", "", std::nullopt, "/tmp/a b.txt", std::nullopt, std::nullopt,
       "///tmp/a%20b.txt"},
      {"about:blank", "about", "", std::nullopt, "", std::nullopt, std::nullopt, "blank"},
      {"mailto:help@example.com?subject=Hi", "mailto", "", std::nullopt, "", "subject=Hi", std::nullopt,
       "help@example.com?subject=Hi"},
      {"/relative/path?q#f", "", "", std::nullopt, "/relative/path", "q", "f", "/relative/path?q#f"},
      {"page.html", "", "", std::nullopt, "page.html", std::nullopt, std::nullopt, "page.html"},
  };
  for (const auto& c : cases) {
    auto url = Url::fromString(c.text);
    ASSERT_TRUE(url.has_value()) << c.text;
    // The text must come back unchanged, capitals and escapes included, even where scheme() or
    // path() return a converted form.
    EXPECT_EQ(url->absoluteString(), c.text);
    EXPECT_EQ(url->scheme(), c.scheme) << c.text;
    EXPECT_EQ(url->host(), c.host) << c.text;
    EXPECT_EQ(url->port(), c.port) << c.text;
    EXPECT_EQ(url->path(), c.path) << c.text;
    EXPECT_EQ(url->query(), c.query) << c.text;
    EXPECT_EQ(url->fragment(), c.fragment) << c.text;
    EXPECT_EQ(url->resourceSpecifier(), c.resourceSpecifier) << c.text;
  }
  EXPECT_EQ(Url::fromString("http://h/a/b.mp4")->lastPathComponent(), "b.mp4");
  EXPECT_EQ(*Url::fromString("http://h/a"), *Url::fromString("http://h/a"));
  // Equality compares texts, so a final slash alone makes two URLs different.
  EXPECT_FALSE(*Url::fromString("http://h/a") == *Url::fromString("http://h/a/"));
}

TEST_F(UrlTest, TextsThatAreNoUrlGiveNothing) {
  // The rows cover the separate grounds for refusal: empty text, blanks and control characters,
  // non-ASCII bytes, broken escapes, a port out of range, a missing host for http, and forbidden
  // punctuation.
  for (const char* bad : {"", "http://host/a b", "http://host/é", "http://host/%zz", "http://host/100%",
                          "http://host:99999/", "http://", "https://exa mple.com", "http://host/<x>",
                          "http://host/\"q\"", "http://host/a\tb", " http://host/"}) {
    EXPECT_FALSE(Url::fromString(bad).has_value()) << bad;
  }
}

TEST_F(UrlTest, ResolvesReferencesAgainstABase) {
  auto base = Url::fromString("http://h/a/b/c?q#f");
  ASSERT_TRUE(base.has_value());
  struct Case {
    const char* reference;
    std::optional<std::string> expected;
  };
  // "d" replaces the last segment "c", "?z" keeps the path but replaces the query, and "" keeps
  // the query and loses only the fragment. "a b" is refused for its blank before any resolving.
  const Case cases[] = {
      {"d", "http://h/a/b/d"},         {"../d", "http://h/a/d"},
      {"./d/../e", "http://h/a/b/e"},  {"/x/y", "http://h/x/y"},
      {"?z", "http://h/a/b/c?z"},      {"#g", "http://h/a/b/c?q#g"},
      {"//other/p", "http://other/p"}, {"https://abs/x", "https://abs/x"},
      {"", "http://h/a/b/c?q"},        {"a b", std::nullopt},
  };
  for (const auto& c : cases) {
    auto url = Url::fromStringRelativeTo(c.reference, *base);
    // Comparing the two has_value() results first means that *c.expected below is read only when
    // it is set.
    ASSERT_EQ(url.has_value(), c.expected.has_value()) << c.reference;
    if (url) {
      EXPECT_EQ(url->absoluteString(), *c.expected) << c.reference;
    }
  }
  // An opaque base has no path to resolve "x" against.
  EXPECT_FALSE(Url::fromStringRelativeTo("x", *Url::fromString("about:blank")).has_value());
}

TEST_F(UrlTest, FileUrlsAndComposedUrlsEncodeTheirParts) {
  Url file = Url::fileUrlWithPath("/tmp/My Files/ä.txt");
  EXPECT_EQ(file.absoluteString(), "file:///tmp/My%20Files/%C3%A4.txt");
  EXPECT_EQ(file.path(), "/tmp/My Files/ä.txt");
  EXPECT_TRUE(file.isFileUrl());
  // fileUrlWithPath fills the parts without parsing, so this makes sure that parsing its text
  // yields the same path.
  EXPECT_EQ(Url::fromString(file.absoluteString())->path(), file.path());
  // A relative path is completed from the working directory, so the expected value is worked out
  // at run time.
  Url relative = Url::fileUrlWithPath("clips/splash.mp4");
  EXPECT_EQ(relative.path(), (std::filesystem::current_path() / "clips/splash.mp4").string());

  UrlComponents parts;
  parts.scheme = "https";
  parts.host = "api.example.com";
  parts.port = 8443;
  parts.path = "/v1/a b";
  // The "&" and "=" inside the value are escaped here; left plain, they would split "a&b=c" into
  // two pairs when queryItems() reads the query back.
  parts.query = UrlQuery{{"q", "a&b=c"}, {"x", "é"}}.encoded();
  parts.fragment = "frag ment";
  auto composed = Url::fromComponents(parts);
  ASSERT_TRUE(composed.has_value());
  EXPECT_EQ(composed->absoluteString(), "https://api.example.com:8443/v1/a%20b?q=a%26b%3Dc&x=%C3%A9#frag%20ment");
  EXPECT_EQ(composed->queryItems().value("q"), "a&b=c");
  EXPECT_EQ(composed->queryItems().value("x"), "é");
  EXPECT_EQ(composed->path(), "/v1/a b");

  // The remaining parts stay valid, so the refusal can only come from the blank in the host.
  parts.host = "bad host";
  EXPECT_FALSE(Url::fromComponents(parts).has_value());
  parts.host = "ok";
  // The host is valid again at this point, which leaves the missing scheme as the one reason for
  // refusal.
  parts.scheme = "";
  EXPECT_FALSE(Url::fromComponents(parts).has_value());
}

TEST_F(UrlTest, PercentEncodingOfComponentsAndQueries) {
  struct Case {
    const char* text;
    UrlAllowed allowed;
    const char* expected;
  };
  // Similar characters under different sets show where the sets differ: "/" is escaped only for
  // Unreserved, and "?" stays in a query or fragment but becomes "%3F" in a path.
  const Case cases[] = {
      {"a b&c=d/é~", UrlAllowed::Unreserved, "a%20b%26c%3Dd%2F%C3%A9~"},
      {"a b&c=d/é?+#", UrlAllowed::Query, "a%20b%26c%3Dd/%C3%A9?%2B%23"},
      {"/a b/c;d=1?", UrlAllowed::Path, "/a%20b/c;d=1%3F"},
      {"top 1/2?", UrlAllowed::Fragment, "top%201/2?"},
      {"", UrlAllowed::Unreserved, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Url::percentEncode(c.text, c.allowed), c.expected) << c.text;
    EXPECT_EQ(Url::percentDecode(c.expected), c.text) << c.text;
  }
  // percentDecode leaves "+" alone, as turning it into a blank is a form rule applied by
  // UrlQuery::parse. Lower-case hex digits are accepted.
  EXPECT_EQ(Url::percentDecode("a+b%2b"), "a+b+");
  // The first three are broken escapes. The others are well-formed escapes whose bytes are not
  // UTF-8: a lead byte without its successor, bytes that cannot start a character, and an encoded
  // surrogate.
  for (const char* bad : {"%zz", "%4", "%", "%C3", "%FF%FE", "%ED%A0%80"}) {
    EXPECT_FALSE(Url::percentDecode(bad).has_value()) << bad;
  }

  UrlQuery q;
  q.add("name", "Zoé & Co").add("page", "2").add("empty", "").add("name", "second");
  // The two forms differ only in the blanks, "%20" here and "+" in the form body.
  EXPECT_EQ(q.encoded(), "name=Zo%C3%A9%20%26%20Co&page=2&empty=&name=second");
  EXPECT_EQ(q.formEncoded(), "name=Zo%C3%A9+%26+Co&page=2&empty=&name=second");
  EXPECT_EQ(q.value("name"), "Zoé & Co");  // the first of a repeated key
  EXPECT_FALSE(q.value("missing").has_value());

  // Seven pieces give six pairs: the empty one between "&&" is skipped, "c" gets an empty value,
  // "=v" an empty key, and "%zz" stays because it cannot be decoded.
  UrlQuery parsed = UrlQuery::parse("a=1&b=x+y%21&c&&d=%zz&=v&e=f=g");
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"a", "1"}, {"b", "x y!"}, {"c", ""}, {"d", "%zz"}, {"", "v"}, {"e", "f=g"}};
  EXPECT_EQ(parsed.items(), expected);
  // Writing and reading back must keep the order, the empty value and the repeated key.
  EXPECT_EQ(UrlQuery::parse(q.formEncoded()).items(), q.items());
}
