#pragma once
// Property lists (XML and binary) to and from platform::Value.
//
// Kinds: dictionary <-> object (keys keep their order), array <-> array, string <-> string,
// integer <-> integer, real <-> floating number, boolean <-> boolean, date <-> valueFromDate,
// data <-> valueFromData. Property lists have no null: a Value holding null anywhere cannot be written.
// Integers above the signed 64-bit range are written as reals.

#include "platform/foundation/Value.h"

#include <optional>
#include <string_view>

namespace platform {

class PropertyList {
 public:
  // Reads an XML or binary property list. nullopt for anything that is not a well-formed property list,
  // is larger than kMaxBytes, nests deeper than kMaxDepth (both checked before anything is built), or (binary) shares containers so that its expanded tree would be larger
  // than the file itself. Never throws, never crashes.
  static std::optional<Value> read(const std::uint8_t* data, std::size_t size);
  static std::optional<Value> read(const Bytes& data) { return read(data.data(), data.size()); }
  static std::optional<Value> read(std::string_view data) {
    return read(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
  }

  // Binary property list ("bplist00"); nullopt when the value holds null or nests deeper than kMaxDepth.
  static std::optional<Bytes> writeBinary(const Value& value);
  // XML property list text; same limits.
  static std::optional<std::string> writeXml(const Value& value);

  // True when the value can be written (no null anywhere, depth within the limit).
  static bool isRepresentable(const Value& value);

  static constexpr int kMaxDepth = 256;
  static constexpr std::size_t kMaxBytes = 64u << 20;
};

}  // namespace platform
