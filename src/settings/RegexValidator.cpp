/*
 * Holds a table of named patterns and tests whole texts against them. The constructor fills the
 * table; each named check passes its key to checkAgainstRegexWithValue(), which looks up the
 * pattern and leaves the verdict to validateStringWithPattern(). That last step adds up the
 * lengths of the matches and compares the sum with the text's length, so even a pattern without
 * anchors must account for every byte.
 */
#include "settings/RegexValidator.h"

#include "platform/foundation/Regex.h"
#include "platform/foundation/Singletons.h"

RegexValidator::RegexValidator() {
  // Every part is optional, so "5." and ".5" both pass.
  addRegexWithString(kIsANumber, R"(\-?[0-9]*\.?[0-9]*)");
  // One match takes a single run of blanks with the words around it. "a b c" is covered by "a b"
  // and then " c".
  addRegexWithString(kHasSpaces, R"(\S*[\s]{1,}\S*)");
  addRegexWithString(kIsAnEmail, R"([A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,6})");
  addRegexWithString(kIsCanadianPostalCode, R"(^[a-zA-Z]{1}[0-9]{1}[a-zA-Z]{1}[0-9]{1}[a-zA-Z]{1}[0-9]{1}$)");
  // The separator is optional within the optional last part, so five digits and nine digits in a
  // row both pass.
  addRegexWithString(kIsAmericanZip, R"(^[0-9]{5}([\-|' ']?[0-9]{4})?$)");
  addRegexWithString(kIsCreditCard,
                     R"(^[0-9]{4}[\-|' ']{1}[0-9]{4}[\-|' ']{1}[0-9]{4}[\-|' ']{1}[0-9]{3,4}$)");
  addRegexWithString(kIsNorthAmericanPhoneNumber,
                     R"(^(\+?[0-9]{1}[' '|\-]{1})?(\({1}[0-9]{3}\){1}|[0-9]{3}){1}[' '|\-]{1}[0-9]{3}[' '|\-]{1}[0-9]{4}$)");
  // Day first, then month, then a year from 1900 to 2099.
  addRegexWithString(kIsValidDate,
                     R"(^(0?[1-9]|[12][0-9]|3[01])[/|' '|\-](0?[1-9]|1[012])[/|' '|\-]((19|20)[0-9][0-9])$)");
}

std::shared_ptr<RegexValidator> RegexValidator::gInstance() { return platform::Singletons::get<RegexValidator>(); }

void RegexValidator::addRegexWithString(const std::string& name, const std::string& pattern) {
  // Checked before the assignment, which would otherwise silently replace the pattern. After the
  // throw the first one is still in place.
  if (regexes_.count(name)) throw RegexValidatorError("Duplicate Regex Name", "This regex name is already added.");
  regexes_[name] = pattern;
}

bool RegexValidator::checkAgainstRegexWithValue(const std::string& name,
                                                const std::optional<std::string>& value) const {
  if (!value) return false;
  auto it = regexes_.find(name);
  // An unknown name is passed on as no pattern, so the error is thrown in one place for both entry
  // points.
  return validateStringWithPattern(*value, it == regexes_.end() ? std::nullopt
                                                                 : std::optional<std::string>(it->second));
}

bool RegexValidator::validateStringWithPattern(const std::string& text, const std::optional<std::string>& pattern) {
  if (!pattern)
    throw RegexValidatorError("Could not find Regex Name", "The regular expression name couldn't not be found.");
  auto regex = platform::Regex::compile(*pattern);
  size_t covered = 0;
  if (regex) {
    // Matches never overlap, so they cover the text exactly when their lengths add up to its length.
    for (const auto& match : regex->matches(text)) covered += match.utf8Range().length;
  }
  // Both sides count UTF-8 bytes, so an accented letter weighs the same in each. When the pattern
  // did not compile, covered is still 0.
  return covered == text.size();
}

bool RegexValidator::isNumber(const std::optional<std::string>& v) const { return checkAgainstRegexWithValue(kIsANumber, v); }
bool RegexValidator::isValidDate(const std::optional<std::string>& v) const { return checkAgainstRegexWithValue(kIsValidDate, v); }
bool RegexValidator::hasSpaces(const std::optional<std::string>& v) const { return checkAgainstRegexWithValue(kHasSpaces, v); }
bool RegexValidator::isCanadianPostalCode(const std::optional<std::string>& v) const {
  return checkAgainstRegexWithValue(kIsCanadianPostalCode, v);
}
bool RegexValidator::isCreditCardNumber(const std::optional<std::string>& v) const {
  return checkAgainstRegexWithValue(kIsCreditCard, v);
}
bool RegexValidator::isNorthAmericanPhoneNumber(const std::optional<std::string>& v) const {
  return checkAgainstRegexWithValue(kIsNorthAmericanPhoneNumber, v);
}
bool RegexValidator::isAmericanZIP(const std::optional<std::string>& v) const { return checkAgainstRegexWithValue(kIsAmericanZip, v); }
bool RegexValidator::isEmail(const std::optional<std::string>& v) const { return checkAgainstRegexWithValue(kIsAnEmail, v); }
