/*
 * Holds the process-wide locale choice and answers language, country and letter-case questions
 * through ICU. An override string behind a mutex decides current(); while it is empty, ICU's
 * default locale does. The instance methods build an ICU locale from identifier_ on each call and
 * touch no shared state.
 */
#include "platform/foundation/Locale.h"

#include "platform/foundation/Singletons.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <mutex>

namespace platform {

namespace {

std::mutex& currentMutex() {
  static std::mutex m;
  return m;
}

std::string& currentOverride() {
  static std::string value;
  return value;
}

}  // namespace

Locale Locale::current() {
  {
    // The override is copied while the lock is held, so a concurrent setCurrent cannot change the
    // string halfway through.
    std::lock_guard lock(currentMutex());
    if (!currentOverride().empty()) return Locale(currentOverride());
  }
  // ICU reads LANG / LC_ALL; "C" and "POSIX" come back as "en_US_POSIX".
  return Locale(icu::Locale::getDefault().getName());
}

void Locale::setCurrent(const std::string& identifier) {
  static std::once_flag hook;
  // Registers the hook once, however often setCurrent runs; a reset then clears the override.
  std::call_once(hook, [] { Singletons::addResetHook([] { Locale::setCurrent(""); }); });
  std::lock_guard lock(currentMutex());
  currentOverride() = identifier;
}

std::string Locale::languageCode() const { return icu::Locale(identifier_.c_str()).getLanguage(); }

std::string Locale::countryCode() const { return icu::Locale(identifier_.c_str()).getCountry(); }

std::string Locale::uppercase(std::string_view text) const {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toUpper(icu::Locale(identifier_.c_str()))
      .toUTF8String(out);
  return out;
}

std::string Locale::lowercase(std::string_view text) const {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toLower(icu::Locale(identifier_.c_str()))
      .toUTF8String(out);
  return out;
}

}  // namespace platform
