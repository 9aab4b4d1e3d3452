/*
 * Builds a song from a record of texts, reading its numbers with a hand-written parser that gives
 * 0, not an exception, for text without digits.
 */
#include "radio/RadioMusic.h"

#include <cctype>
#include <limits>

long long RadioMusic::integerOf(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  // Takes one sign at most: in "--5" the second one is no digit, so the result is 0.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  unsigned long long magnitude = 0;
  const unsigned long long limit = static_cast<unsigned long long>(std::numeric_limits<long long>::max()) + 1;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    magnitude = magnitude * 10 + static_cast<unsigned>(text[i] - '0');
    if (magnitude > limit) return 0;
  }
  // The lowest long long has no positive counterpart, so it is returned directly instead of by
  // negation.
  if (negative) return magnitude == limit ? std::numeric_limits<long long>::min() : -static_cast<long long>(magnitude);
  if (magnitude == limit) return 0;
  return static_cast<long long>(magnitude);
}

std::shared_ptr<RadioMusic> RadioMusic::initWithMusicInfo(const platform::Value& record) {
  // Only string values count: a songLength stored as a number is treated as missing and gives "0".
  auto text = [&](const char* key) -> std::optional<std::string> {
    const platform::Value* v = platform::find(record, key);
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
  };
  auto music = std::make_shared<RadioMusic>();
  music->artist_ = text("artist");
  music->title_ = text("title");
  music->duration_ = std::to_string(integerOf(text("songLength").value_or("")) / 1000);
  music->start_ = platform::Date::fromSecondsSince1970(static_cast<double>(integerOf(text("startTime").value_or(""))));
  return music;
}
