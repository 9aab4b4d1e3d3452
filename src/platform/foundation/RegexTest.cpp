/*
 * Exercises the regex wrapper on text where bytes, UTF-16 units and characters differ in number,
 * and on a table of patterns with their expected counts and replacements. Each table row runs
 * through counting, listing, first match and both replacements, so those paths must agree with
 * each other. The remaining tests cover patterns that do not compile, literal and escaped
 * patterns, and the options that change anchors, dots and whitespace.
 */
#include "platform/foundation/Regex.h"

#include "testing/ZelvorTest.h"

using platform::Regex;
using platform::RegexMatch;
using platform::TextRange;

class RegexTest : public ZelvorTest {};

TEST_F(RegexTest, CaseInsensitiveLazyPatternGivesCaptureRangesInUtf16AndUtf8) {
  // A quoted title with curly quotes or guillemets, an optional season number, then a lazy tail.
  auto re = Regex::compile(R"(\b(watch|see)\s+[“«"](.+?)[”»"](?:\s+season\s+(\d{1,2}))?(.*?)\.)",
                           Regex::CaseInsensitive);
  ASSERT_TRUE(re.has_value());
  // The season wrapper is non-capturing, so four groups remain: verb, title, season digits and
  // tail. numberOfRanges is one more, as it counts the whole match.
  EXPECT_EQ(re->numberOfCaptureGroups(), 4u);

  // "é" is one UTF-16 unit and two bytes; "🎬" is two units and four bytes.
  const std::string text = "Vidéo 🎬: WATCH «Zoé’s Café» now. See “Ann” Season 12 again.";
  auto all = re->matches(text);
  ASSERT_EQ(all.size(), 2u);

  const RegexMatch& first = all[0];
  ASSERT_EQ(first.numberOfRanges(), 5u);
  EXPECT_EQ(first.group(1), "WATCH");
  EXPECT_EQ(first.group(2), "Zoé’s Café");
  EXPECT_FALSE(first.group(3).has_value());  // the optional season took no part
  EXPECT_EQ(first.range(3), (TextRange{TextRange::npos, 0}));
  EXPECT_FALSE(first.utf8Range(3).found());
  EXPECT_EQ(first.group(4), " now");
  // "Vidéo 🎬: " is 10 UTF-16 units and 13 bytes; the match is 23 units and 29 bytes.
  EXPECT_EQ(first.range(0), (TextRange{10, 23}));
  EXPECT_EQ(first.utf8Range(0), (TextRange{13, 29}));
  // "«" takes one unit but two bytes, so the title starts 7 units and 8 bytes into the match: 10 +
  // 7 = 17 and 13 + 8 = 21. Its 10 units are 14 bytes because each é adds one byte and ’ adds two.
  EXPECT_EQ(first.range(2), (TextRange{17, 10}));
  EXPECT_EQ(first.utf8Range(2), (TextRange{21, 14}));
  for (size_t g = 0; g < first.numberOfRanges(); ++g) {
    // Group 3 has location npos here, and substr throws for a position beyond the text.
    if (!first.utf8Range(g).found()) continue;
    EXPECT_EQ(text.substr(first.utf8Range(g).location, first.utf8Range(g).length), *first.group(g));
  }

  const RegexMatch& second = all[1];
  EXPECT_EQ(second.group(1), "See");
  EXPECT_EQ(second.group(2), "Ann");
  EXPECT_EQ(second.group(3), "12");
  EXPECT_EQ(second.group(4), " again");
  // The second match starts at 34, after the full stop at 32 and a space; the digits come 17 units
  // later.
  EXPECT_EQ(second.range(3), (TextRange{51, 2}));

  EXPECT_EQ(re->firstMatch(text)->range(0), first.range(0));
  EXPECT_EQ(re->numberOfMatches(text), 2u);
}

TEST_F(RegexTest, CountsFindsAndReplacesOverTheWholeText) {
  struct Case {
    const char* pattern;
    unsigned options;
    const char* text;
    size_t count;
    const char* replacement;
    const char* replacedAll;
    const char* replacedFirst;
  };
  // Some counts worth tracing: \d{2,3} takes 333 whole and 444 out of 4444, leaving a single 4
  // that is too short. x* matches empty at 0, 1 and 2 in "ab", giving three. The replacement
  // "\\\\" is two backslashes to the template, which yields one.
  const Case cases[] = {
      {"<[^>]+>", 0, "<p>Hi <b>there</b></p>", 4, "\n", "\nHi \nthere\n\n", "\nHi <b>there</b></p>"},
      {" [ ]+", 0, "a  b   c d", 2, "", "abc d", "ab   c d"},
      {"\\d{2,3}", 0, "1 22 333 4444", 3, "#", "1 # # #4", "1 # 333 4444"},
      {"(\\w+)@(\\w+)", 0, "ana@site bo@x", 2, "$2:$1", "site:ana x:bo", "site:ana bo@x"},
      {"ÉTÉ", Regex::CaseInsensitive, "été, Été", 2, "summer", "summer, summer", "summer, Été"},
      {"\\bcat\\b", 0, "cat concat cat.", 2, "dog", "dog concat dog.", "dog concat cat."},
      {"(?:ab)+?", 0, "ababab", 3, "-", "---", "-abab"},
      {"x*", 0, "ab", 3, "-", "-a-b-", "-ab"},  // empty matches move on by one character
      {"\\$", 0, "a$b", 1, "\\\\", "a\\b", "a\\b"},
      {"nothing", 0, "text", 0, "!", "text", "text"},
  };
  for (const auto& c : cases) {
    auto re = Regex::compile(c.pattern, c.options);
    ASSERT_TRUE(re.has_value()) << c.pattern;
    EXPECT_EQ(re->numberOfMatches(c.text), c.count) << c.pattern;
    EXPECT_EQ(re->matches(c.text).size(), c.count) << c.pattern;
    EXPECT_EQ(re->firstMatch(c.text).has_value(), c.count > 0) << c.pattern;
    EXPECT_EQ(re->replaceAll(c.text, c.replacement), c.replacedAll) << c.pattern;
    EXPECT_EQ(re->replaceFirst(c.text, c.replacement), c.replacedFirst) << c.pattern;
  }
}

TEST_F(RegexTest, BadPatternsGiveNoRegexAndAReason) {
  for (const char* bad : {"(", "[a-", "a{2,1}", "*a", "(?<name", "\\"}) {
    std::string error;
    EXPECT_FALSE(Regex::compile(bad, 0, &error).has_value()) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
  // Literal mode takes the metacharacters as text, as does an escaped pattern.
  auto literal = Regex::compile("a.b(", Regex::IgnoreMetacharacters);
  ASSERT_TRUE(literal.has_value());
  // Only the first piece counts: the dot is no wildcard here, so "axb(" does not match.
  EXPECT_EQ(literal->numberOfMatches("a.b( axb("), 1u);
  auto escaped = Regex::compile(Regex::escapedPattern("1+1=2? [yes] {x} $5 ^_^ a|b \\ #"));
  ASSERT_TRUE(escaped.has_value());
  EXPECT_EQ(escaped->numberOfMatches("1+1=2? [yes] {x} $5 ^_^ a|b \\ #"), 1u);
  // A template that names a missing group leaves the text as it was.
  EXPECT_EQ(Regex::compile("a")->replaceAll("banana", "$3"), "banana");
}

TEST_F(RegexTest, OptionsChangeAnchorsAndDots) {
  const std::string text = "one\ntwo";
  // \w does not match the newline, and without AnchorsMatchLines ^ and $ do not stop at the inner
  // line break.
  EXPECT_EQ(Regex::compile("^\\w+$")->numberOfMatches(text), 0u);
  EXPECT_EQ(Regex::compile("^\\w+$", Regex::AnchorsMatchLines)->numberOfMatches(text), 2u);
  EXPECT_EQ(Regex::compile("one.two")->numberOfMatches(text), 0u);
  EXPECT_EQ(Regex::compile("one.two", Regex::DotMatchesLineSeparators)->numberOfMatches(text), 1u);
  EXPECT_EQ(Regex::compile("o n e # the word", Regex::AllowCommentsAndWhitespace)->numberOfMatches(text), 1u);
  // \w knows letters of every script; invalid UTF-8 is one replacement character wide.
  auto word = Regex::compile("\\w+");
  EXPECT_EQ(word->firstMatch("— Ñandú")->group(0), "Ñandú");
  // The literal is split because "\xFFb" would read b as another hex digit. The bad byte becomes
  // U+FFFD, which is no word character, so a and b match separately.
  auto bytes = word->matches("a\xFF" "b");
  ASSERT_EQ(bytes.size(), 2u);
  EXPECT_EQ(bytes[1].range(0), (TextRange{2, 1}));
  EXPECT_EQ(bytes[1].utf8Range(0), (TextRange{2, 1}));
}
