/*
 * Makes lower-case slugs from titles, words counts with their unit, and tests text for digits,
 * usable tokens and UTF-8 form. A slug goes through the lower-casing helper, then trim, then a
 * pattern that drops the characters it may not hold. The only state is the character table handle
 * and the two patterns, built on first use and kept.
 */
#include "shell/StringUtility.h"

#include "platform/foundation/Regex.h"

#include <cctype>
#include <clocale>
#include <cwctype>
#include <locale.h>

namespace {
// Unicode lower case through the C library's UTF-8 character tables (no locale of the process changes).
std::string lowercase(const std::string& in) {
  static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  std::string out;
  size_t i = 0;
  while (i < in.size()) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    // The lead byte gives the sequence length and the mask keeps its payload bits. For C3 89, n is
    // 2 and cp is 3 << 6 | 9 = 0xC9; its lower case 0xE9 is written back as C3 A9.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    // A sequence cut short by the end of the text is treated as a single byte, so the loop below
    // stays within the string.
    if (i + n > in.size()) n = 1;
    char32_t cp = n == 1 ? c : (c & (0xFF >> (n + 1)));
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(in[i + k]) & 0x3F);
    if (n == 1 && c >= 0x80) {  // not UTF-8: keep the byte as it is
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    if (utf8) cp = static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), utf8));
    else if (cp < 0x80) cp = static_cast<char32_t>(std::tolower(static_cast<int>(cp)));
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    i += n;
  }
  return out;
}
}  // namespace

std::string StringUtility::trim(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  return std::string(text.substr(b, e - b));
}

bool StringUtility::isValidJWTToken(std::string_view token) {
  return !trim(token).empty() && token != "null" && token != "(null)";
}

std::string StringUtility::URLifyString(std::string_view text) {
  std::string s(text);
  // Spaces become hyphens before trim runs, so an outer space stays as a hyphen and trim takes off
  // only other white space. "Tom & Jerry" ends as "tom--jerry".
  for (char& c : s) {
    if (c == ' ') c = '-';
  }
  s = lowercase(s);
  s = trim(s);
  static const auto strip = platform::Regex::compile("[^\\p{L}\\p{M}\\p{N}_-]");
  return strip ? strip->replaceAll(s, "") : s;
}

// The plural starts at 2: "hour" gives "0 hour", "1 hour" and "2 hours".
std::string StringUtility::getDurationStringForTimeUnitValue(const std::string& unit, long value) {
  return std::to_string(value) + " " + (value >= 2 ? unit + "s" : unit);
}

bool StringUtility::isStringNumeric(std::string_view text) {
  static const auto nonDigit = platform::Regex::compile("[^\\p{Nd}]");
  // Looks for a single character that is not a decimal digit of some script, so empty text counts
  // as numeric.
  return nonDigit && nonDigit->numberOfMatches(text) == 0;
}

bool StringUtility::isValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n;
    if (c < 0x80) n = 0;
    else if ((c >> 5) == 6) n = 1;
    else if ((c >> 4) == 14) n = 2;
    else if ((c >> 3) == 30) n = 3;
    else return false;
    // Here n counts only the bytes after the lead byte, so i + n is the last index needed; a lone
    // C3 gives 1 >= 1 and fails.
    if (i + n >= s.size() && n > 0) return false;
    for (size_t k = 1; k <= n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    }
    i += n + 1;
  }
  return true;
}
