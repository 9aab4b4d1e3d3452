/*
 * Hashes a fixed 16-byte namespace followed by the text with SHA-1 and prints the first 16 digest
 * bytes as a UUID, or returns an empty string when a digest step fails.
 */
#include "platform/clients/DeviceIdentifier.h"

#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <cstdio>

namespace clients {

namespace {
// The namespace of our device identifiers (a random UUID, fixed once).
constexpr std::array<std::uint8_t, 16> kNamespace = {0xaf, 0x0c, 0xfe, 0xda, 0xea, 0xbe, 0x40, 0x6b,
                                                     0x9c, 0x83, 0x1e, 0x26, 0x08, 0x7e, 0xc5, 0xea};
}  // namespace

std::string did(std::string_view text) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // The chain stops at the first failing step, and a null ctx skips them all; freeing null is
  // allowed, so both outcomes share one cleanup.
  bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_sha1(), nullptr) == 1 &&
            EVP_DigestUpdate(ctx, kNamespace.data(), kNamespace.size()) == 1 &&
            EVP_DigestUpdate(ctx, text.data(), text.size()) == 1 &&
            EVP_DigestFinal_ex(ctx, digest.data(), &length) == 1 && length >= 16;
  EVP_MD_CTX_free(ctx);
  if (!ok) return {};
  // Just the high four bits change: 0xC7 becomes 0x57.
  digest[6] = static_cast<unsigned char>((digest[6] & 0x0f) | 0x50);  // version 5
  digest[8] = static_cast<unsigned char>((digest[8] & 0x3f) | 0x80);  // RFC 4122 variant
  std::string out;
  out.reserve(36);
  char hex[3];
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    std::snprintf(hex, sizeof(hex), "%02X", digest[static_cast<size_t>(i)]);
    out += hex;
  }
  return out;
}

}  // namespace clients
