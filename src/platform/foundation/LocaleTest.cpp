// Capitals by a locale's rules.
#include "platform/foundation/Locale.h"

#include <gtest/gtest.h>

// Case mapping can change more than ASCII letters: é becomes É, a single ß grows into SS, and a
// Turkish i keeps its dot as İ.
TEST(LocaleTest, UppercaseFollowsTheLanguageNotJustAscii) {
  struct Case {
    const char* locale;
    const char* text;
    const char* expected;
  } cases[] = {
      {"en_US", "Video & Image Quality", "VIDEO & IMAGE QUALITY"},
      {"es_US", "Ayuda técnica", "AYUDA TÉCNICA"},
      {"de_DE", "Straße", "STRASSE"},
      {"tr_TR", "istanbul", "İSTANBUL"},
      {"en_US", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::Locale(c.locale).uppercase(c.text), c.expected) << c.text;
}
