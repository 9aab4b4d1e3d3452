#pragma once
// Regular expressions with ICU's syntax and Unicode semantics (\w, \b and case folding know every
// script; classes may hold any character, such as curly quotes and guillemets).
//
// Texts are UTF-8. Ranges come in two measures: `range` counts UTF-16 code units, as the platform's
// string ranges did (an "é" is 1, an emoji is 2), so that lengths computed by code written for that
// platform stay right; `utf8Range` counts bytes of the UTF-8 text given, for taking substrings of it.
// `group(i)` gives the captured text itself. A group that took no part in the match has both ranges at
// location TextRange::npos (the platform's "not found") and length 0, and group(i) gives nullopt.
//
// Invalid UTF-8 bytes are read as U+FFFD, each one UTF-16 unit and one byte wide in the maps.
//
// A compiled Regex is immutable and may be used from any number of threads at once.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct TextRange {
  static constexpr size_t npos = static_cast<size_t>(-1);
  size_t location = npos;
  size_t length = 0;
  bool found() const { return location != npos; }
  size_t end() const { return location + length; }
  bool operator==(const TextRange&) const = default;
};

struct RegexMatch {
  std::vector<TextRange> ranges;      // UTF-16 units; [0] is the whole match, [i] capture group i
  std::vector<TextRange> utf8Ranges;  // bytes of the UTF-8 text, same indexing
  std::vector<std::optional<std::string>> groups;

  size_t numberOfRanges() const { return ranges.size(); }
  TextRange range(size_t i = 0) const { return i < ranges.size() ? ranges[i] : TextRange{}; }
  TextRange utf8Range(size_t i = 0) const { return i < utf8Ranges.size() ? utf8Ranges[i] : TextRange{}; }
  std::optional<std::string> group(size_t i = 0) const { return i < groups.size() ? groups[i] : std::nullopt; }
};

class Regex {
 public:
  enum Option : unsigned {
    None = 0,
    CaseInsensitive = 1u << 0,
    AllowCommentsAndWhitespace = 1u << 1,
    IgnoreMetacharacters = 1u << 2,   // the pattern is literal text
    DotMatchesLineSeparators = 1u << 3,
    AnchorsMatchLines = 1u << 4,
  };

  // nullopt when the pattern does not compile; the reason goes to *error when given.
  static std::optional<Regex> compile(std::string_view pattern, unsigned options = None,
                                      std::string* error = nullptr);

  const std::string& pattern() const { return pattern_; }
  unsigned options() const { return options_; }
  size_t numberOfCaptureGroups() const;

  // Non-overlapping matches, left to right, over the whole text (an empty match moves on by one character).
  size_t numberOfMatches(std::string_view text) const;
  std::optional<RegexMatch> firstMatch(std::string_view text) const;
  std::vector<RegexMatch> matches(std::string_view text) const;
  // Calls the block for each match in order until it returns false.
  void enumerateMatches(std::string_view text, const std::function<bool(const RegexMatch&)>& block) const;

  // The template uses "$0"..."$9" for the groups and "\" to escape "$" or "\" (an unmatched group gives "").
  std::string replaceAll(std::string_view text, std::string_view replacementTemplate) const;
  std::string replaceFirst(std::string_view text, std::string_view replacementTemplate) const;

  // The text with every metacharacter escaped, for use inside a pattern.
  static std::string escapedPattern(std::string_view text);

 private:
  struct Compiled;
  Regex(std::string pattern, unsigned options, std::shared_ptr<const Compiled> compiled)
      : pattern_(std::move(pattern)), options_(options), compiled_(std::move(compiled)) {}
  std::string replace(std::string_view text, std::string_view replacementTemplate, bool all) const;

  std::string pattern_;
  unsigned options_ = None;
  std::shared_ptr<const Compiled> compiled_;
};

}  // namespace platform
