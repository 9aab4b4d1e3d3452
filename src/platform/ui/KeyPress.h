#pragma once
// One press or release of a key: a key of a keyboard (a character, delete, return) or one of the device's own
// buttons (the volume keys). The event injector makes them (tests and scripts; the software keyboard's keys
// make them too) and the window delivers them: the device's buttons to the application, which does what the
// system does with them, the keyboard's keys to the first responder when it takes text.

#include <optional>
#include <string>

namespace ui {

enum class KeyCode { Character, DeleteBackward, Return, VolumeUp, VolumeDown };
enum class KeyPhase { Down, Up };

struct KeyPress {
  KeyCode code = KeyCode::Character;
  std::string characters;  // a character key's text (one UTF-8 character); empty for the other keys
  KeyPhase phase = KeyPhase::Down;
  double timestamp = 0;

  static KeyPress character(std::string text) { return KeyPress{KeyCode::Character, std::move(text)}; }
  static KeyPress key(KeyCode code) { return KeyPress{code, {}}; }
  // The key a script names: "volume-up", "volume-down", "delete", "return", "space", or one character
  // (one UTF-8 sequence). nullopt for anything else.
  static std::optional<KeyPress> named(const std::string& name);
  // The name a script gives the key (the character itself for a character key).
  std::string name() const;
  // The device's own buttons: the system handles them before any window (the volume keys).
  bool isDeviceButton() const { return code == KeyCode::VolumeUp || code == KeyCode::VolumeDown; }
};

// The length of the UTF-8 sequence that begins with this byte (1 for a stray continuation byte).
size_t utf8SequenceLength(unsigned char lead);

}  // namespace ui
