/*
 * Turns free text into one moment in two stages: a hand-written reader for a few fixed-width
 * forms, then regular expressions searched over the text. The search takes one form after another,
 * turns a match's groups into calendar fields and a zone, and keeps the leftmost match that gives
 * a real date, the longer one on a tie. Group numbers tie the patterns to the code that reads
 * them, so a pattern and its case in dateOf must change together. The compiled patterns are built
 * once and shared by later calls.
 */
#include "platform/foundation/DateDetector.h"

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Regex.h"
#include "platform/foundation/TimeZone.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

namespace platform {

namespace {

// Pieces shared by the forms. Every group is named by its role in `Form` below.
constexpr std::string_view kMonthName =
    "(Jan(?:uary)?|Feb(?:ruary)?|Mar(?:ch)?|Apr(?:il)?|May|June?|July?|Aug(?:ust)?|Sep(?:t(?:ember)?)?"
    "|Oct(?:ober)?|Nov(?:ember)?|Dec(?:ember)?)\\b\\.?";
// Captures nothing, so the date groups keep their numbers with or without a day name. A day name
// that is there still counts in the start and length of the match.
constexpr std::string_view kDayName =
    "(?:(?:Mon|Tue|Wed|Thu|Fri|Sat|Sun)[a-z]*\\.?,?\\s+)?";
// hour, minute, second, am/pm, zone: five groups.
constexpr std::string_view kTime =
    "(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:[.,]\\d{1,9})?)?"
    "(?:\\s*([ap])\\.?m\\b\\.?)?"
    "(?:\\s*(Z(?![A-Za-z])|[+-]\\d{2}(?::?\\d{2})?(?!\\d)|(?:GMT|UTC|UT)(?:[+-]\\d{1,2}(?::?\\d{2})?)?|[ECMP][SD]T\\b))?";

enum class Order { YearMonthDay, DayMonthNameYear, MonthNameDayYear, MonthDayYear };

struct Form {
  Order order;
  std::string pattern;  // groups 1-3: the date fields in `order`; groups 4-8: the time (kTime)
};

// Built on the first call and kept for the life of the process, since compiling the patterns for
// each text would be wasteful.
const std::vector<std::pair<Order, Regex>>& forms() {
  static const std::vector<std::pair<Order, Regex>> compiled = [] {
    std::string time(kTime);
    // The lookarounds keep a date from being cut out of a longer number: "12026-12-15" gives
    // nothing. The time is optional as a whole, so "2026-12-15 at noon" still matches as a bare
    // date, while "2026-12-15 25:00" matches with its time and is refused later by dateOf.
    std::vector<Form> list = {
        {Order::YearMonthDay,
         "(?<!\\d)(\\d{4})([-/])(\\d{1,2})\\2(\\d{1,2})(?!\\d)(?:(?:T|\\s+)" + time + ")?"},
        {Order::DayMonthNameYear,
         std::string(kDayName) + "(?<!\\d)(\\d{1,2})\\s+" + std::string(kMonthName) +
             ",?\\s+(\\d{4})(?!\\d)(?:,?\\s+(?:at\\s+)?" + time + ")?"},
        {Order::MonthNameDayYear,
         std::string(kDayName) + std::string(kMonthName) +
             "\\s+(\\d{1,2})(?:st|nd|rd|th)?(?!\\d),?\\s+(\\d{4})(?!\\d)(?:,?\\s+(?:at\\s+)?" + time + ")?"},
        {Order::MonthDayYear,
         "(?<![\\d/])(\\d{1,2})/(\\d{1,2})/(\\d{4}|\\d{2})(?![\\d/])(?:,?\\s+" + time + ")?"},
    };
    std::vector<std::pair<Order, Regex>> out;
    for (auto& f : list) {
      auto r = Regex::compile(f.pattern, Regex::CaseInsensitive);
      // A pattern the regex engine refuses is left out, and the remaining forms still work.
      if (r) out.emplace_back(f.order, std::move(*r));
    }
    return out;
  }();
  return compiled;
}

// Compares the first three letters in lower case, so "Sept." and "September" both give 9. Returns
// 0 for anything else, which dateOf's range check refuses.
int monthFromName(std::string_view name) {
  static constexpr std::array<std::string_view, 12> kNames = {"jan", "feb", "mar", "apr", "may", "jun",
                                                               "jul", "aug", "sep", "oct", "nov", "dec"};
  std::string lower;
  for (size_t i = 0; i < 3 && i < name.size(); ++i) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
  for (size_t i = 0; i < kNames.size(); ++i)
    if (lower == kNames[i]) return static_cast<int>(i) + 1;
  return 0;
}

// An absent group counts as 0, so "10:00" gets second 0. The patterns capture at most four digits
// for a number, so atoi cannot overflow.
int number(const std::optional<std::string>& s) { return s ? std::atoi(s->c_str()) : 0; }

// Gives seconds east of GMT, or nullopt for a zone it cannot read. "GMT+5:30" loses its prefix and
// colon, leaving "530", which splits into 5 hours and 30 minutes: 19800.
std::optional<long> zoneOffset(std::string zone) {
  for (char& c : zone) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (zone == "Z" || zone == "GMT" || zone == "UTC" || zone == "UT") return 0;
  static const std::array<std::pair<std::string_view, long>, 8> kNamed = {{{"EST", -5}, {"EDT", -4}, {"CST", -6},
                                                                          {"CDT", -5}, {"MST", -7}, {"MDT", -6},
                                                                          {"PST", -8}, {"PDT", -7}}};
  for (const auto& [name, hours] : kNamed)
    if (zone == name) return hours * 3600;
  std::string_view sign = zone;
  // UTC must come before UT: otherwise "UTC+1" would lose just "UT", and the "C" left in front
  // would hide the sign.
  for (std::string_view prefix : {"GMT", "UTC", "UT"}) {
    if (sign.rfind(prefix, 0) == 0) {
      sign.remove_prefix(prefix.size());
      break;
    }
  }
  if (sign.empty() || (sign[0] != '+' && sign[0] != '-')) return std::nullopt;
  std::string digits;
  for (char c : sign.substr(1))
    if (c != ':') digits += c;
  long hours = 0, minutes = 0;
  // One or two digits are hours alone; with more, the last two are minutes.
  if (digits.size() <= 2) {
    hours = std::atol(digits.c_str());
  } else {
    hours = std::atol(digits.substr(0, digits.size() - 2).c_str());
    minutes = std::atol(digits.substr(digits.size() - 2).c_str());
  }
  // An offset out of range makes dateOf drop the whole reading instead of falling back to the
  // default zone.
  if (hours > 18 || minutes >= 60) return std::nullopt;
  long seconds = hours * 3600 + minutes * 60;
  return sign[0] == '-' ? -seconds : seconds;
}

// Converts one match to a moment. A nullopt means the fields are impossible and tells firstDate to
// go on to the next match of the same form.
std::optional<Date> dateOf(Order order, const RegexMatch& m) {
  DateComponents c;
  // The time groups start at 4 except in YearMonthDay, which also captures its separator so that
  // \2 can demand the same one twice ("2026-12/15" does not match). That moves its time groups up
  // to 5.
  size_t timeGroup = 4;
  switch (order) {
    case Order::YearMonthDay:  // groups: year, separator, month, day
      c.year = number(m.group(1));
      c.month = number(m.group(3));
      c.day = number(m.group(4));
      timeGroup = 5;
      break;
    case Order::DayMonthNameYear:
      c.day = number(m.group(1));
      c.month = monthFromName(m.group(2).value_or(""));
      c.year = number(m.group(3));
      break;
    case Order::MonthNameDayYear:
      c.month = monthFromName(m.group(1).value_or(""));
      c.day = number(m.group(2));
      c.year = number(m.group(3));
      break;
    case Order::MonthDayYear: {
      c.month = number(m.group(1));
      c.day = number(m.group(2));
      std::string year = m.group(3).value_or("");
      c.year = std::atoi(year.c_str());
      // The length decides, not the value: "26" becomes 2026, while a four-digit "0026" stays year
      // 26.
      if (year.size() == 2) c.year += c.year < 50 ? 2000 : 1900;
      break;
    }
  }
  TimeZone zone = TimeZone::defaultZone();
  // The hour group is set exactly when the optional time part matched.
  if (m.group(timeGroup)) {
    c.hour = number(m.group(timeGroup));
    c.minute = number(m.group(timeGroup + 1));
    c.second = number(m.group(timeGroup + 2));
    if (auto ampm = m.group(timeGroup + 3)) {
      if (c.hour < 1 || c.hour > 12) return std::nullopt;
      bool pm = std::tolower(static_cast<unsigned char>((*ampm)[0])) == 'p';
      // The remainder turns 12 into 0 before the afternoon is added: 12 AM is 0, 12 PM is 12 and
      // 10 PM is 22.
      c.hour = c.hour % 12 + (pm ? 12 : 0);
    }
    if (c.hour > 23 || c.minute > 59 || c.second > 59) return std::nullopt;
    if (auto zoneText = m.group(timeGroup + 4)) {
      auto offset = zoneOffset(*zoneText);
      if (!offset) return std::nullopt;
      zone = TimeZone::withSecondsFromGmt(*offset);
    }
  } else {
    c.hour = 12;
  }
  if (c.month < 1 || c.month > 12 || c.day < 1 || c.day > 31) return std::nullopt;
  // The calendar refuses days the month lacks (31 April, 29 February of a common year).
  return Calendar(zone).dateFromComponents(c);
}

// The two forms services write nearly every date in, read without the general search when they are the
// whole text: "Tue, 15 Dec 2026 10:00:00 -0500" (also "+0100" or "GMT") and "2026-12-15T10:00:00Z" (also
// "+01:00" or "+0100"). Each carries its zone, so the moment is plain arithmetic. A whole-text reading at
// the start is the one the search would give (nothing starts further left, nothing at the start is longer);
// anything else, including an impossible day or an unusual spelling, returns nullopt and takes the search.
class ExactForm {
 public:
  // Keeps a view and no copy, so the text must outlive the reader.
  explicit ExactForm(std::string_view text) : s_(text) {}

  std::optional<Date> read() {
    // The length alone picks the form. Nineteen characters of date and time plus "Z", "+0100" or
    // "+01:00" make 20, 24 or 25; the 26 characters up to the zone plus "GMT" or "+0100" make 29
    // or 31.
    if (s_.size() == 20 || s_.size() == 24 || s_.size() == 25) return iso();
    if (s_.size() == 29 || s_.size() == 31) return rfc();
    return std::nullopt;
  }

 private:
  std::string_view s_;
  // Index of the next unread character. It never passes the end of the text, which literal() needs
  // because substr throws on a start beyond the end.
  size_t at_ = 0;

  // Moves on only when the word matches, so a caller can try several words at the same place, as
  // rfc() does with day and month names.
  bool literal(std::string_view word) {
    if (s_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }
  // Reads exactly count ASCII digits. On failure the position stays put, but out may already be
  // overwritten.
  bool digits(size_t count, int& out) {
    if (at_ + count > s_.size()) return false;
    out = 0;
    for (size_t i = 0; i < count; ++i) {
      char c = s_[at_ + i];
      if (c < '0' || c > '9') return false;
      out = out * 10 + (c - '0');
    }
    at_ += count;
    return true;
  }
  bool time(DateComponents& c) {
    return digits(2, c.hour) && literal(":") && digits(2, c.minute) && literal(":") && digits(2, c.second);
  }
  // "+hhmm" or, with the colon, "+hh:mm"; nullopt past what a zone can be.
  std::optional<long> offset(bool colon) {
    if (at_ >= s_.size() || (s_[at_] != '+' && s_[at_] != '-')) return std::nullopt;
    bool west = s_[at_++] == '-';
    int hours = 0, minutes = 0;
    if (!digits(2, hours) || (colon && !literal(":")) || !digits(2, minutes)) return std::nullopt;
    // Larger offsets are not judged here: the text goes on to the search, where zoneOffset has its
    // own limit of 18 hours.
    if (hours > 14 || minutes >= 60) return std::nullopt;
    long seconds = hours * 3600L + minutes * 60L;
    return west ? -seconds : seconds;
  }

  std::optional<Date> iso() {
    DateComponents c;
    if (!digits(4, c.year) || !literal("-") || !digits(2, c.month) || !literal("-") || !digits(2, c.day) ||
        !literal("T") || !time(c))
      return std::nullopt;
    std::optional<long> zone;
    // Twenty characters leave room for "Z" alone, and just the 25-character form has a colon in
    // its offset.
    if (s_.size() == 20) zone = literal("Z") ? std::optional<long>(0) : std::nullopt;
    else zone = offset(s_.size() == 25);
    return finish(c, zone);
  }

  std::optional<Date> rfc() {
    static constexpr std::array<std::string_view, 7> kDays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    bool named = false;
    // Once a name has matched, the short circuit stops further reading. The name is not compared
    // with the date, so a wrong weekday is accepted.
    for (auto day : kDays) named = named || literal(day);
    DateComponents c;
    if (!named || !literal(", ") || !digits(2, c.day) || !literal(" ")) return std::nullopt;
    for (size_t i = 0; i < kMonths.size() && c.month == 0; ++i)
      if (literal(kMonths[i])) c.month = static_cast<int>(i) + 1;
    if (c.month == 0 || !literal(" ") || !digits(4, c.year) || !literal(" ") || !time(c) || !literal(" "))
      return std::nullopt;
    if (s_.size() != 29) return finish(c, offset(false));
    return literal("GMT") ? finish(c, 0L) : std::nullopt;
  }

  // Checks the fields and computes the moment. A missing zone, unread text or a field out of range
  // gives nullopt, which hands the text to the search.
  std::optional<Date> finish(const DateComponents& c, std::optional<long> zone) const {
    if (!zone || at_ != s_.size()) return std::nullopt;
    // Years well inside the Gregorian reckoning; others take the search and the calendar.
    if (c.year < 1900 || c.year > 2199 || c.month < 1 || c.month > 12 || c.day < 1) return std::nullopt;
    static constexpr std::array<int, 12> kLength = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (c.year % 4 == 0 && c.year % 100 != 0) || c.year % 400 == 0;
    int length = kLength[static_cast<size_t>(c.month - 1)] + (c.month == 2 && leap ? 1 : 0);
    if (c.day > length || c.hour > 23 || c.minute > 59 || c.second > 59) return std::nullopt;
    // Days from 1970-01-01 to the civil date (the era-based count of the proleptic Gregorian calendar).
    long y = c.year - (c.month <= 2 ? 1 : 0);
    // The year is counted from March, so a leap day falls at its end. With y at least 1899, plain
    // integer division rounds down as needed.
    long era = y / 400;
    long yearOfEra = y - era * 400;
    // The first term is the number of days before the month, counted from March: 0 for March, 31
    // for April, 61 for May. For 15 December it is 275, and the day brings the result to 289.
    long dayOfYear = (153L * (c.month + (c.month > 2 ? -3 : 9)) + 2) / 5 + c.day - 1;
    long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // For 2026-12-15, era 5 and year 26 give 26 * 365 + 6 - 0 + 289 = 9785, so days is 730485 +
    // 9785 - 719468 = 20802. The last constant makes 1970-01-01 day 0.
    long days = era * 146097 + dayOfEra - 719468;
    // The zone is subtracted because local time runs ahead of UTC in the east: 10:00 at +0100 is
    // 36000 - 3600, or 09:00 UTC.
    long seconds = days * 86400 + c.hour * 3600L + c.minute * 60L + c.second - *zone;
    return Date{static_cast<double>(seconds)};
  }
};

}  // namespace

// Returns nullopt when no form yields a possible date, which includes empty text.
std::optional<Date> DateDetector::firstDate(std::string_view text) {
  struct Found {
    size_t start;
    size_t length;
    Date date;
  };
  if (auto exact = ExactForm(text).read()) return exact;
  std::optional<Found> best;
  for (const auto& [order, regex] : forms()) {
    // The callback's result steers the search within one form: true asks for the next match, false
    // ends it.
    regex.enumerateMatches(text, [&, order = order](const RegexMatch& m) {
      TextRange r = m.utf8Range(0);
      // Matches come from left to right. One that starts exactly at the best so far is still
      // converted, as it may be longer.
      if (best && r.location > best->start) return false;  // nothing further on can win
      if (auto date = dateOf(order, m)) {
        // A later form can replace an earlier find: in "from 01/02/2027 until 2026-12-15" the
        // first form finds position 22, then the numeric form wins with position 5.
        if (!best || r.location < best->start || (r.location == best->start && r.length > best->length)) {
          best = Found{r.location, r.length, *date};
        }
        return false;
      }
      return true;
    });
  }
  if (!best) return std::nullopt;
  return best->date;
}

}  // namespace platform
