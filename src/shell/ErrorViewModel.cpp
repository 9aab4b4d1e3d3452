/*
 * Builds a filled-in model for any code, known or not. The entry is fetched first, then each text
 * is read from it on its own, so a partly filled entry takes defaults only for what it lacks.
 */
#include "shell/ErrorViewModel.h"

#include "config/AppPropertiesFiles.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"

std::optional<platform::Value> ErrorViewModel::dictionaryWithCode(long code) {
  // Read on every call: the table is small and read only when something failed.
  auto table = AppPropertiesFiles::propertiesWithFileName("Errors.plist");
  if (!table) return std::nullopt;
  const platform::Value* entry = platform::find(*table, std::to_string(code));
  if (!entry || !entry->is_object()) return std::nullopt;
  return *entry;
}

ErrorViewModel ErrorViewModel::initWithCode(long code) {
  ErrorViewModel m;
  m.type = code;
  auto entry = dictionaryWithCode(code);
  if (!entry) platform::Log::linef("Error code [%ld] not found.", code);
  // An empty object stands in for a missing entry, so that every lookup below fails and takes its
  // default.
  platform::Value e = entry.value_or(platform::Value::object());
  auto text = [&e](const char* key) -> std::optional<std::string> {
    const platform::Value* v = platform::find(e, key);
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
  };
  std::string generic =
      platform::Bundle::mainBundle()->localizedStringForKeyValueTable("Generic Error", "", "LocalizableErrors");
  m.code = text("code").value_or("MissedCode:" + std::to_string(code));
  // Title and other button get no default: their absence tells the alert code to leave them out.
  m.title = text("title");
  m.message = text("message").value_or(generic);
  m.failureReason = text("failureReason").value_or(generic);
  m.cancelButtonTitle = text("cancelButtonTitle").value_or("OK");
  m.otherButtonTitle = text("otherButtonTitle");
  return m;
}
