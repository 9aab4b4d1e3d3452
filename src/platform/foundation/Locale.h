#pragma once
// A locale by its identifier ("en_US_POSIX", "es_US", "fr_CA"). Formatters and calendars take one.

#include <string>
#include <string_view>

namespace platform {

class Locale {
 public:
  explicit Locale(std::string identifier = "en_US_POSIX") : identifier_(std::move(identifier)) {}

  // The fixed locale for machine-readable dates: English names, Gregorian calendar, no user overrides.
  static Locale posix() { return Locale("en_US_POSIX"); }
  // The device's locale: the one set with setCurrent, else the one the environment (LANG) names.
  static Locale current();
  // Device profiles and tests choose the device's locale; an empty identifier goes back to the environment's.
  static void setCurrent(const std::string& identifier);

  const std::string& identifier() const { return identifier_; }
  std::string languageCode() const;  // "en" of "en_US"
  std::string countryCode() const;   // "US" of "en_US", empty when none

  // The text in capitals by this locale's rules (accented letters keep their accents, "ß" becomes "SS").
  std::string uppercase(std::string_view text) const;
  std::string lowercase(std::string_view text) const;

  bool operator==(const Locale&) const = default;

 private:
  std::string identifier_;
};

}  // namespace platform
