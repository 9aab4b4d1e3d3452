/*
 * Compiles patterns with ICU and runs them over UTF-8 text. ICU matches on UTF-16 here, so a
 * search first converts the text and records where each UTF-16 unit came from; a match is then
 * reported in both measures and as a substring of the original text. The compiled pattern is
 * shared and never changed, while each call makes its own matcher, which is where the search state
 * lives. The methods that return matches go through enumerateMatches; counting and replacing drive
 * a matcher directly.
 */
#include "platform/foundation/Regex.h"

#include <unicode/regex.h>
#include <unicode/utf8.h>

namespace platform {

struct Regex::Compiled {
  std::unique_ptr<icu::RegexPattern> pattern;
};

namespace {

// The text in UTF-16 with, for every UTF-16 index (and the end), the byte offset in the UTF-8 text.
struct MappedText {
  icu::UnicodeString utf16;
  std::vector<size_t> byteOffset;
};

// Walks the text one code point at a time. For "é🎬" the offsets are 0, 2, 2, 6: one entry for é,
// two for the surrogate pair, and the end. UTF-16 never needs more units than UTF-8 needs bytes,
// so the reservation is enough.
MappedText mapText(std::string_view text) {
  MappedText m;
  m.byteOffset.reserve(text.size() + 1);
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  int32_t length = static_cast<int32_t>(text.size());
  int32_t i = 0;
  while (i < length) {
    int32_t start = i;
    UChar32 c;
    U8_NEXT(s, i, length, c);
    if (c < 0) c = 0xFFFD;
    m.byteOffset.push_back(static_cast<size_t>(start));
    if (c > 0xFFFF) m.byteOffset.push_back(static_cast<size_t>(start));  // the low surrogate
    m.utf16.append(c);
  }
  // A match's end index may equal the text's UTF-16 length, so that index needs an entry too.
  m.byteOffset.push_back(text.size());
  return m;
}

RegexMatch makeMatch(icu::RegexMatcher& matcher, const MappedText& mapped, std::string_view text) {
  RegexMatch match;
  int32_t groups = matcher.groupCount();
  for (int32_t g = 0; g <= groups; ++g) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t start = matcher.start(g, status);
    int32_t end = matcher.end(g, status);
    // A group that took no part has start -1. It still gets an entry in all three vectors, so that
    // index i means group i in each.
    if (U_FAILURE(status) || start < 0) {
      match.ranges.push_back(TextRange{});
      match.utf8Ranges.push_back(TextRange{});
      match.groups.push_back(std::nullopt);
      continue;
    }
    size_t b0 = mapped.byteOffset[static_cast<size_t>(start)];
    size_t b1 = mapped.byteOffset[static_cast<size_t>(end)];
    match.ranges.push_back(TextRange{static_cast<size_t>(start), static_cast<size_t>(end - start)});
    match.utf8Ranges.push_back(TextRange{b0, b1 - b0});
    match.groups.emplace_back(std::string(text.substr(b0, b1 - b0)));
  }
  return match;
}

}  // namespace

std::optional<Regex> Regex::compile(std::string_view pattern, unsigned options, std::string* error) {
  uint32_t flags = 0;
  if (options & CaseInsensitive) flags |= UREGEX_CASE_INSENSITIVE;
  if (options & AllowCommentsAndWhitespace) flags |= UREGEX_COMMENTS;
  if (options & IgnoreMetacharacters) flags |= UREGEX_LITERAL;
  if (options & DotMatchesLineSeparators) flags |= UREGEX_DOTALL;
  if (options & AnchorsMatchLines) flags |= UREGEX_MULTILINE;
  UErrorCode status = U_ZERO_ERROR;
  UParseError parseError{};
  auto compiled = std::make_shared<Compiled>();
  icu::UnicodeString p = icu::UnicodeString::fromUTF8(
      icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size())));
  compiled->pattern.reset(icu::RegexPattern::compile(p, flags, parseError, status));
  if (U_FAILURE(status) || !compiled->pattern) {
    if (error) {
      *error = std::string(u_errorName(status)) + " at offset " + std::to_string(parseError.offset);
    }
    return std::nullopt;
  }
  return Regex(std::string(pattern), options, std::move(compiled));
}

size_t Regex::numberOfCaptureGroups() const {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(status));
  return U_SUCCESS(status) ? static_cast<size_t>(matcher->groupCount()) : 0;
}

void Regex::enumerateMatches(std::string_view text, const std::function<bool(const RegexMatch&)>& block) const {
  MappedText mapped = mapText(text);
  UErrorCode status = U_ZERO_ERROR;
  // The matcher refers to mapped.utf16 without copying it, so mapped has to outlive the matcher.
  std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(mapped.utf16, status));
  if (U_FAILURE(status)) return;
  // An ICU error during the search ends the loop quietly; matches already handed to the block
  // stand.
  while (matcher->find(status) && U_SUCCESS(status)) {
    if (!block(makeMatch(*matcher, mapped, text))) return;
  }
}

size_t Regex::numberOfMatches(std::string_view text) const {
  MappedText mapped = mapText(text);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(mapped.utf16, status));
  if (U_FAILURE(status)) return 0;
  size_t count = 0;
  while (matcher->find(status) && U_SUCCESS(status)) ++count;
  return count;
}

std::optional<RegexMatch> Regex::firstMatch(std::string_view text) const {
  std::optional<RegexMatch> first;
  // Returning false stops the search after one match. The match is copied because it exists only
  // for the duration of the call.
  enumerateMatches(text, [&](const RegexMatch& m) {
    first = m;
    return false;
  });
  return first;
}

std::vector<RegexMatch> Regex::matches(std::string_view text) const {
  std::vector<RegexMatch> all;
  enumerateMatches(text, [&](const RegexMatch& m) {
    all.push_back(m);
    return true;
  });
  return all;
}

// The result is converted back from UTF-16, so malformed bytes in the text come out as U+FFFD even
// when nothing matched; the failure returns give the text back byte for byte.
std::string Regex::replace(std::string_view text, std::string_view replacementTemplate, bool all) const {
  MappedText mapped = mapText(text);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(mapped.utf16, status));
  if (U_FAILURE(status)) return std::string(text);
  icu::UnicodeString replacement = icu::UnicodeString::fromUTF8(
      icu::StringPiece(replacementTemplate.data(), static_cast<int32_t>(replacementTemplate.size())));
  icu::UnicodeString result = all ? matcher->replaceAll(replacement, status) : matcher->replaceFirst(replacement, status);
  // A template naming a group the pattern lacks ("$7") fails as a whole: the text stays as it was.
  if (U_FAILURE(status)) return std::string(text);
  std::string out;
  result.toUTF8String(out);
  return out;
}

std::string Regex::replaceAll(std::string_view text, std::string_view replacementTemplate) const {
  return replace(text, replacementTemplate, true);
}

std::string Regex::replaceFirst(std::string_view text, std::string_view replacementTemplate) const {
  return replace(text, replacementTemplate, false);
}

// Gives "1\+1" for "1+1". Space, tab, line breaks and # are in the list because
// AllowCommentsAndWhitespace would otherwise skip them. Working byte by byte is enough: the bytes
// of a multi-byte UTF-8 character are all 0x80 or above and match none of these.
// IgnoreMetacharacters must not be combined with the result, since it takes the backslashes as
// text.
std::string Regex::escapedPattern(std::string_view text) {
  static constexpr std::string_view kSpecial = "\\^$.|?*+()[]{}-#&~ \t\n\r";
  std::string out;
  out.reserve(text.size() * 2);
  for (char c : text) {
    if (kSpecial.find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

}  // namespace platform
