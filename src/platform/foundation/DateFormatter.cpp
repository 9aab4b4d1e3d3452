/*
 * Formats and reads dates through an ICU SimpleDateFormat that is built lazily from separately
 * kept settings. Locale, zone, pattern and styles live in Impl; the first format or read creates
 * the ICU object from them, and later setters must update that object as well as the setting.
 * Styles are resolved to an explicit pattern, so both directions work from the pattern alone. Even
 * the const methods may create or use the shared ICU object, which is why two threads cannot share
 * a formatter.
 */
#include "platform/foundation/DateFormatter.h"

#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <cmath>

namespace platform {

// The caller owns the result; the uses below hand it straight to adoptTimeZone, which takes it
// over.
icu::TimeZone* createIcuTimeZone(const TimeZone& zone);

struct DateFormatter::Impl {
  Locale locale = Locale::current();
  TimeZone zone = TimeZone::defaultZone();
  std::string pattern;
  Style dateStyle = Style::None;
  Style timeStyle = Style::None;
  // Made on first use and kept: a new pattern is applied to it, a new zone is given to it; only a new
  // locale makes a new one.
  mutable std::unique_ptr<icu::SimpleDateFormat> icu;

  // Creates the ICU object if there is none, so setters may leave it absent and trust the next use
  // to pick up the current settings.
  icu::SimpleDateFormat& formatter() const {
    if (!icu) {
      UErrorCode status = U_ZERO_ERROR;
      icu = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(pattern),
                                                    icu::Locale(locale.identifier().c_str()), status);
      if (U_FAILURE(status)) {
        // A pattern ICU refuses (an unknown field letter): keep a formatter with an empty pattern,
        // which formats nothing and reads nothing.
        status = U_ZERO_ERROR;
        icu = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(),
                                                      icu::Locale(locale.identifier().c_str()), status);
      }
      // Set after the fallback above, so that strict reading and the zone apply to whichever
      // object was kept.
      icu->setLenient(false);
      icu->adoptTimeZone(createIcuTimeZone(zone));
    }
    return *icu;
  }

  // Derives the pattern from both styles and the locale. It must run again when one of them
  // changes, and two None styles leave an empty pattern.
  void applyStyles() {
    if (dateStyle == Style::None && timeStyle == Style::None) {
      pattern.clear();
    } else {
      auto toIcu = [](Style s) {
        switch (s) {
          case Style::None: return icu::DateFormat::kNone;
          case Style::Short: return icu::DateFormat::kShort;
          case Style::Medium: return icu::DateFormat::kMedium;
          case Style::Long: return icu::DateFormat::kLong;
          case Style::Full: return icu::DateFormat::kFull;
        }
        return icu::DateFormat::kNone;
      };
      std::unique_ptr<icu::DateFormat> styled(icu::DateFormat::createDateTimeInstance(
          toIcu(dateStyle), toIcu(timeStyle), icu::Locale(locale.identifier().c_str())));
      // The factory returns the base class, and the pattern can be read from a SimpleDateFormat
      // alone. If the cast gives null, the pattern ends up empty.
      auto* simple = dynamic_cast<icu::SimpleDateFormat*>(styled.get());
      icu::UnicodeString p;
      if (simple) simple->toPattern(p);
      // toUTF8String appends, so the old pattern has to go first.
      pattern.clear();
      p.toUTF8String(pattern);
    }
    if (icu) icu->applyPattern(icu::UnicodeString::fromUTF8(pattern));
  }
};

DateFormatter::DateFormatter() : impl_(std::make_unique<Impl>()) {}

DateFormatter::DateFormatter(std::string_view dateFormat, Locale locale, TimeZone zone)
    : impl_(std::make_unique<Impl>()) {
  impl_->locale = std::move(locale);
  impl_->zone = std::move(zone);
  // No ICU object exists yet, so setting the fields is enough.
  impl_->pattern = std::string(dateFormat);
}

DateFormatter::~DateFormatter() = default;
DateFormatter::DateFormatter(DateFormatter&&) noexcept = default;
DateFormatter& DateFormatter::operator=(DateFormatter&&) noexcept = default;

void DateFormatter::setDateFormat(std::string_view pattern) {
  // Cleared before the early return: even when the text equals the pattern a style produced, a
  // later setLocale must not replace it with a style's pattern.
  impl_->dateStyle = impl_->timeStyle = Style::None;
  if (impl_->pattern == pattern) return;
  impl_->pattern = std::string(pattern);
  if (impl_->icu) impl_->icu->applyPattern(icu::UnicodeString::fromUTF8(impl_->pattern));
}

const std::string& DateFormatter::dateFormat() const { return impl_->pattern; }

void DateFormatter::setDateStyle(Style style) {
  impl_->dateStyle = style;
  impl_->applyStyles();
}

void DateFormatter::setTimeStyle(Style style) {
  impl_->timeStyle = style;
  impl_->applyStyles();
}

DateFormatter::Style DateFormatter::dateStyle() const { return impl_->dateStyle; }
DateFormatter::Style DateFormatter::timeStyle() const { return impl_->timeStyle; }

void DateFormatter::setLocale(const Locale& locale) {
  if (impl_->locale == locale) return;
  impl_->locale = locale;
  // Dropped before the styles are applied, so applyStyles just renews the pattern and the next use
  // builds an object for the new locale. A pattern set by hand is kept.
  impl_->icu.reset();
  if (impl_->dateStyle != Style::None || impl_->timeStyle != Style::None) impl_->applyStyles();
}

const Locale& DateFormatter::locale() const { return impl_->locale; }

void DateFormatter::setTimeZone(const TimeZone& zone) {
  if (impl_->zone == zone) return;
  impl_->zone = zone;
  if (impl_->icu) impl_->icu->adoptTimeZone(createIcuTimeZone(zone));
}

const TimeZone& DateFormatter::timeZone() const { return impl_->zone; }

// Rounds down instead of towards zero, so a time just before 1970, say -0.0004 s, becomes -1 ms
// and not 0.
std::string DateFormatter::stringFromDate(Date date) const {
  icu::UnicodeString out;
  // Whole milliseconds, as the formatter's fields go no finer.
  impl_->formatter().format(std::floor(date.secondsSince1970 * 1000.0), out);
  std::string text;
  out.toUTF8String(text);
  return text;
}

std::optional<Date> DateFormatter::dateFromString(std::string_view text) const {
  if (impl_->pattern.empty() || text.empty()) return std::nullopt;
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  icu::ParsePosition pos(0);
  UDate ms = impl_->formatter().parse(u, pos);
  // ICU may stop early without an error, so the end position is checked too: "2026-12-15T10:00"
  // under "yyyy-MM-dd" ends at 10 of 16. The comparison uses the converted text, because ICU
  // counts UTF-16 units and not UTF-8 bytes.
  if (pos.getErrorIndex() >= 0 || pos.getIndex() != u.length()) return std::nullopt;
  return Date{ms / 1000.0};
}

}  // namespace platform
