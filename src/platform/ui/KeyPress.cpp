/*
 * Translates between key presses and the names scripts give them. One table serves both
 * directions, and a name outside it must be exactly one UTF-8 character.
 */
#include "platform/ui/KeyPress.h"

namespace ui {

namespace {

struct NamedKey {
  const char* name;
  KeyCode code;
  const char* characters;
};

const NamedKey kNamedKeys[] = {
    {"volume-up", KeyCode::VolumeUp, ""},      {"volume-down", KeyCode::VolumeDown, ""},
    {"delete", KeyCode::DeleteBackward, ""},   {"return", KeyCode::Return, ""},
    {"space", KeyCode::Character, " "},
};

}  // namespace

// 0xe2, which begins the euro sign, gives 3.
size_t utf8SequenceLength(unsigned char lead) {
  if (lead >= 0xf0) return 4;
  if (lead >= 0xe0) return 3;
  if (lead >= 0xc0) return 2;
  return 1;
}

std::optional<KeyPress> KeyPress::named(const std::string& name) {
  for (const auto& k : kNamedKeys)
    if (name == k.name) return KeyPress{k.code, k.characters};
  // "ab" has two bytes but its first announces one, so it is refused.
  if (name.empty() || name.size() != utf8SequenceLength(static_cast<unsigned char>(name[0]))) return std::nullopt;
  // A control character is not a key of its own; delete and return have their names.
  if (static_cast<unsigned char>(name[0]) < 0x20 || name[0] == 0x7f) return std::nullopt;
  for (size_t i = 1; i < name.size(); ++i)
    if ((static_cast<unsigned char>(name[i]) & 0xc0) != 0x80) return std::nullopt;
  return character(name);
}

std::string KeyPress::name() const {
  // The text is compared too: space shares its code with the other character keys, which would
  // otherwise be named "space".
  for (const auto& k : kNamedKeys)
    if (code == k.code && characters == k.characters) return k.name;
  return characters;
}

}  // namespace ui
