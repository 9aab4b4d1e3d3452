// The eight named checks under the whole-text rule, and the two programming errors.

#include "settings/RegexValidator.h"
#include "testing/ZelvorTest.h"

#include <optional>
#include <string>

namespace {

class RegexValidatorTest : public ZelvorTest {};

// Runs every text through the public check, so the link from method to name to pattern is tested
// along with the pattern. Failures come from uncovered bytes: in "12a" the matches cover 2 of 3,
// and in the address with a trailing blank 15 of 16. In the address with the accented letter the
// match starts only at the "d" and covers 13 of 16 bytes.
TEST_F(RegexValidatorTest, NamedChecksAcceptOnlyTextsTheirMatchesCoverEndToEnd) {
  using Check = bool (RegexValidator::*)(const std::optional<std::string>&) const;
  struct Case {
    const char* check;
    Check fn;
    // No value and the empty text are different inputs: the first fails every check, the second
    // passes.
    std::optional<std::string> text;
    bool valid;
  } cases[] = {
      {"number", &RegexValidator::isNumber, "12.5", true},
      {"number", &RegexValidator::isNumber, "-3", true},
      {"number", &RegexValidator::isNumber, "1-2", true},  // two matches end to end
      {"number", &RegexValidator::isNumber, "12a", false},
      {"number", &RegexValidator::isNumber, std::nullopt, false},
      {"spaces", &RegexValidator::hasSpaces, "a b c", true},
      {"spaces", &RegexValidator::hasSpaces, "ab", false},
      {"email", &RegexValidator::isEmail, "kid@example.org", true},
      {"email", &RegexValidator::isEmail, "", true},  // no matches, no length
      {"email", &RegexValidator::isEmail, std::nullopt, false},
      {"email", &RegexValidator::isEmail, "kid@example.org ", false},
      {"email", &RegexValidator::isEmail, "kid@example", false},
      {"email", &RegexValidator::isEmail, "k\u00efd@example.org", false},
      {"postal", &RegexValidator::isCanadianPostalCode, "k1a0B1", true},
      {"postal", &RegexValidator::isCanadianPostalCode, "K1A 0B1", false},
      {"zip", &RegexValidator::isAmericanZIP, "12345", true},
      {"zip", &RegexValidator::isAmericanZIP, "12345-6789", true},
      {"zip", &RegexValidator::isAmericanZIP, "123456789", true},
      {"zip", &RegexValidator::isAmericanZIP, "12345|6789", true},  // the bar is in the set
      {"zip", &RegexValidator::isAmericanZIP, "12345-678", false},
      {"card", &RegexValidator::isCreditCardNumber, "1234 5678 9012 3456", true},
      {"card", &RegexValidator::isCreditCardNumber, "1234-5678-9012-345", true},
      {"card", &RegexValidator::isCreditCardNumber, "1234567890123456", false},
      {"phone", &RegexValidator::isNorthAmericanPhoneNumber, "+1 (555) 123-4567", true},
      {"phone", &RegexValidator::isNorthAmericanPhoneNumber, "555-123-4567", true},
      {"phone", &RegexValidator::isNorthAmericanPhoneNumber, "5551234567", false},
      {"phone", &RegexValidator::isNorthAmericanPhoneNumber, "(555 123-4567", false},
      {"date", &RegexValidator::isValidDate, "01/01/1999", true},
      {"date", &RegexValidator::isValidDate, "1 1 2099", true},
      {"date", &RegexValidator::isValidDate, "31/13/2000", false},
      {"date", &RegexValidator::isValidDate, "01/01/1899", false},
  };
  auto validator = RegexValidator::gInstance();
  // The message prints "(none)" for a missing text, which keeps it apart from an empty one in a
  // failure report.
  for (const auto& c : cases)
    EXPECT_EQ(((*validator).*c.fn)(c.text), c.valid) << c.check << " \"" << c.text.value_or("(none)") << "\"";
}

// Covers the two errors by their names, then the two neighbouring cases that must not throw: no
// value under an unknown name, and a pattern that does not compile.
TEST_F(RegexValidatorTest, UnknownAndDuplicateNamesAreProgrammingErrors) {
  auto validator = RegexValidator::gInstance();
  // Runs f and returns the name of the error it threw, or empty text when nothing was thrown. Only
  // RegexValidatorError is caught; another exception would fail the test.
  auto errorName = [](const std::function<void()>& f) -> std::string {
    try {
      f();
    } catch (const RegexValidatorError& e) {
      return e.name();
    }
    return "";
  };
  // The validator is shared, but this leaves it unchanged, because the duplicate is refused before
  // "x" could replace the email pattern.
  EXPECT_EQ(errorName([&] { validator->addRegexWithString(RegexValidator::kIsAnEmail, "x"); }),
            "Duplicate Regex Name");
  EXPECT_EQ(errorName([&] { validator->checkAgainstRegexWithValue("nope", std::string("x")); }),
            "Could not find Regex Name");
  // The missing value is answered before the name is looked up, so the same unknown name that
  // threw above gives false here.
  EXPECT_FALSE(validator->checkAgainstRegexWithValue("nope", std::nullopt));
  // A pattern that does not compile matches nothing: only the empty text is covered.
  EXPECT_TRUE(RegexValidator::validateStringWithPattern("", std::string("(")));
  // Nothing is covered, and 0 is not the text's length of 1.
  EXPECT_FALSE(RegexValidator::validateStringWithPattern("a", std::string("(")));
}

}  // namespace
