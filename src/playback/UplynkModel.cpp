/*
 * Reads host, session id and session key from a record; null passes through the same lookups, and
 * any other kind throws first.
 */
#include "playback/UplynkModel.h"

#include "playback/ReplyReading.h"

#include <stdexcept>

std::shared_ptr<UplynkModel> UplynkModel::initWithDictionary(const platform::Value& d) {
  if (!d.is_null() && !d.is_object()) throw std::invalid_argument("uplynk is not a record");
  auto m = std::make_shared<UplynkModel>();
  m->host_ = ReplyReading::text(d, "host");
  m->sid_ = ReplyReading::text(d, "@sid");
  m->sessionKey_ = ReplyReading::text(d, "sessionKey");
  return m;
}
