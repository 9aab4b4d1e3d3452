#pragma once
// The fields of one geolocation reply, as texts taken from the reply as it stands.

#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

class GeolocationModel {
 public:
  static std::shared_ptr<GeolocationModel> initWithDictionary(const platform::Value& reply);
  // The part of a reply worth keeping, when the reply has the shape the service gives: an object whose
  // "user" (if any) is an object of texts ("allowed" may also be a boolean; "xff" and "error" are objects
  // holding the texts "ip" and "message") and whose "server" (if any) is an object with the text "time".
  // Null stands for a missing text. nullopt for anything else (a null user, arrays or numbers in place of
  // texts, texts longer than kMaxTextBytes): such a reply must not replace the last good one. Fields the
  // application does not read are left out, so what is stored stays small whatever the reply holds.
  static std::optional<platform::Value> validatedReply(const platform::Value& reply);
  static constexpr std::size_t kMaxTextBytes = 1024;
  // Throws std::invalid_argument when the reply is not a dictionary.
  void storeDictionary(const platform::Value& reply);

  std::string userId, serverTimestamp, timestamp, ip, proxy, xff, zip, city, country, state, errorMessage;
  platform::Value allowed;  // a boolean or a text, as served
};
