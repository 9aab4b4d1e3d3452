#pragma once
// Readings of the sign-in service's replies (docs/signin-service.md). Each takes whatever the body parsed
// to (possibly nothing, possibly of the wrong kind) and never throws: a reply that does not have the fields
// a reading needs gives nullopt, and the client treats it as a failure of that call.

#include "platform/clients/AuthClient.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <vector>

namespace clients {

class AuthServiceReply {
 public:
  struct Authentication {
    std::string provider, userId;
  };
  struct Token {
    std::string token, resource;
    double ttl = 0;  // seconds the token is good for
  };
  struct Failure {
    std::string code, description;
  };
  struct Metadata {
    platform::Value value;
    bool encrypted = false;
  };

  // Longest media-token life the client keeps a token for, whatever the service says.
  static constexpr double kMaxTokenSeconds = 24 * 3600;

  static bool requestorSetUp(const platform::Value* reply);
  static std::optional<Authentication> authentication(const platform::Value* reply);
  static std::optional<std::vector<AuthProvider>> providers(const platform::Value* reply);
  static std::optional<Token> token(const platform::Value* reply);
  static std::optional<Metadata> metadata(const platform::Value* reply);
  // The error of a refused call; fallback when the reply names none.
  static Failure failure(const platform::Value* reply, const std::string& fallbackCode);
};

}  // namespace clients
