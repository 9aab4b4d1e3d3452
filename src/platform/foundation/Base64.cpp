/*
 * Turns bytes into base64 text and back. Both encoders share one routine, which packs three bytes
 * into 24 bits and writes them as four characters of six bits each, breaking lines on request.
 * Decoding first filters the text, then reverses the packing on groups of four. Both directions
 * rest on the one alphabet string, since the reverse table is computed from it at compile time.
 */
#include "platform/foundation/Base64.h"

#include <array>

namespace platform {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> makeReverse() {
  std::array<int8_t, 256> table{};
  // Zero is the value of 'A', so characters outside the alphabet need -1. '=' gets -1 too, which
  // is why decode() tests for it separately.
  for (auto& v : table) v = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  return table;
}
constexpr auto kReverse = makeReverse();

std::string encodeRaw(const unsigned char* data, size_t size, size_t lineLength) {
  std::string out;
  out.reserve((size + 2) / 3 * 4 + (lineLength ? size / lineLength * 2 : 0));
  size_t column = 0;
  auto put = [&](char c) {
    // The break goes before the next character, not after a full line, so text that ends exactly
    // at lineLength gets no trailing break.
    if (lineLength && column == lineLength) {
      out += "\r\n";
      column = 0;
    }
    out += c;
    ++column;
  };
  size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    unsigned v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    put(kAlphabet[(v >> 18) & 63]);
    put(kAlphabet[(v >> 12) & 63]);
    put(kAlphabet[(v >> 6) & 63]);
    put(kAlphabet[v & 63]);
  }
  // One byte left gives two characters and two pads: 'M' (0x4D) splits into 19 and 16, so "TQ==".
  if (size - i == 1) {
    unsigned v = data[i] << 16;
    put(kAlphabet[(v >> 18) & 63]);
    put(kAlphabet[(v >> 12) & 63]);
    put('=');
    put('=');
  } else if (size - i == 2) {
    unsigned v = (data[i] << 16) | (data[i + 1] << 8);
    put(kAlphabet[(v >> 18) & 63]);
    put(kAlphabet[(v >> 12) & 63]);
    put(kAlphabet[(v >> 6) & 63]);
    put('=');
  }
  return out;
}

}  // namespace

std::string Base64::encode(const Bytes& bytes, size_t lineLength) {
  return encodeRaw(bytes.data(), bytes.size(), lineLength);
}

std::string Base64::encode(std::string_view bytes, size_t lineLength) {
  return encodeRaw(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), lineLength);
}

std::optional<Bytes> Base64::decode(std::string_view text, bool ignoreUnknownCharacters) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text) {
    if (c == '=' || kReverse[static_cast<unsigned char>(c)] >= 0) {
      clean += c;
    } else if (!ignoreUnknownCharacters) {
      return std::nullopt;
    }
  }
  // Counted after filtering, so skipped characters do not matter. Empty text passes and decodes to
  // no bytes.
  if (clean.size() % 4 != 0) return std::nullopt;
  Bytes out;
  out.reserve(clean.size() / 4 * 3);
  for (size_t i = 0; i < clean.size(); i += 4) {
    bool last = i + 4 == clean.size();
    int pad = 0;
    unsigned v = 0;
    for (size_t k = 0; k < 4; ++k) {
      char c = clean[i + k];
      if (c == '=') {
        // Padding only at the end of the last group, and at most two characters of it.
        if (!last || k < 2) return std::nullopt;
        ++pad;
        // A pad still shifts in six zero bits to keep the bytes in place: "TQ==" gives 0x4D0000
        // and, with two pads, the single byte 0x4D.
        v <<= 6;
      } else {
        if (pad) return std::nullopt;
        v = (v << 6) | static_cast<unsigned>(kReverse[static_cast<unsigned char>(c)]);
      }
    }
    out.push_back(static_cast<uint8_t>(v >> 16));
    if (pad < 2) out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    if (pad < 1) out.push_back(static_cast<uint8_t>(v & 0xFF));
  }
  return out;
}

}  // namespace platform
