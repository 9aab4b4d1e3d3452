// Feeds arbitrary bytes, read as the sign-in client reads a reply body, to every reading of the sign-in
// service's replies: requestor set-up, authentication, provider list, media token, metadata and refusal.

#include "platform/clients/AuthServiceReply.h"
#include "platform/foundation/Value.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using clients::AuthServiceReply;
  auto parsed = platform::parseJson(std::string(reinterpret_cast<const char*>(data), size));
  const platform::Value* reply = parsed ? &*parsed : nullptr;
  size_t total = AuthServiceReply::requestorSetUp(reply);
  if (auto a = AuthServiceReply::authentication(reply)) {
    if (a->provider.empty()) __builtin_trap();  // a sign-in always names its provider
    total += a->userId.size();
  }
  if (auto list = AuthServiceReply::providers(reply))
    for (const auto& p : *list) {
      if (p.identifier.empty()) __builtin_trap();
      total += p.name.size() + p.tier.size() + p.logoUrl.size();
    }
  if (auto t = AuthServiceReply::token(reply)) {
    // A kept token's life is a finite span within the client's bound.
    if (!(t->ttl >= 0 && t->ttl <= AuthServiceReply::kMaxTokenSeconds) || t->token.empty()) __builtin_trap();
    total += t->resource.size();
  }
  if (auto m = AuthServiceReply::metadata(reply)) total += m->value.dump().size();
  auto f = AuthServiceReply::failure(reply, "fallback");
  total += f.code.size() + f.description.size();
  return total == SIZE_MAX;
}
