#pragma once
// Checks texts against named regular expressions (ICU syntax, no options). A text is valid only when the
// pattern's non-overlapping matches, found left to right, cover all of it: so the empty text passes every
// pattern, a valid address followed by a blank fails, and a pattern that does not compile passes only the
// empty text.
//
// Asking for a name that was never registered, or registering a name twice, is a programming error and throws
// RegexValidatorError with the name "Could not find Regex Name" or "Duplicate Regex Name".

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

class RegexValidatorError : public std::logic_error {
 public:
  RegexValidatorError(std::string name, const std::string& reason) : std::logic_error(reason), name_(std::move(name)) {}
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

class RegexValidator {
 public:
  static constexpr const char* kIsANumber = "is_a_number_regex";
  static constexpr const char* kHasSpaces = "has_spaces_regex";
  static constexpr const char* kIsAnEmail = "is_an_email";
  static constexpr const char* kIsCanadianPostalCode = "is_canadian_postal_code";
  static constexpr const char* kIsAmericanZip = "is_american_zip";
  static constexpr const char* kIsCreditCard = "is_credit_card";
  static constexpr const char* kIsNorthAmericanPhoneNumber = "is_north_american_phone_number";
  static constexpr const char* kIsValidDate = "is_valid_date";

  // Registers the eight named patterns.
  RegexValidator();
  // The shared validator, made on first use.
  static std::shared_ptr<RegexValidator> gInstance();

  // Throws "Duplicate Regex Name" for a name already registered.
  void addRegexWithString(const std::string& name, const std::string& pattern);
  // False for no value (without looking the name up); otherwise the whole-text rule with the named pattern,
  // which throws "Could not find Regex Name" when the name is unknown.
  bool checkAgainstRegexWithValue(const std::string& name, const std::optional<std::string>& value) const;
  // The whole-text rule; no pattern throws "Could not find Regex Name".
  static bool validateStringWithPattern(const std::string& text, const std::optional<std::string>& pattern);

  bool isNumber(const std::optional<std::string>& value) const;
  bool isValidDate(const std::optional<std::string>& value) const;
  bool hasSpaces(const std::optional<std::string>& value) const;
  bool isCanadianPostalCode(const std::optional<std::string>& value) const;
  bool isCreditCardNumber(const std::optional<std::string>& value) const;
  bool isNorthAmericanPhoneNumber(const std::optional<std::string>& value) const;
  bool isAmericanZIP(const std::optional<std::string>& value) const;
  bool isEmail(const std::optional<std::string>& value) const;

 private:
  std::map<std::string, std::string> regexes_;
};
