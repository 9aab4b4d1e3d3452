/*
 * Reads the system record member by member through ReplyReading.
 */
#include "playback/SystemModel.h"

#include "playback/ReplyReading.h"

#include <stdexcept>

std::shared_ptr<SystemModel> SystemModel::initWithDictionary(const platform::Value& d) {
  // Null is let through and leaves zeros and empty texts, as a missing member does.
  if (!d.is_null() && !d.is_object()) throw std::invalid_argument("system is not a record");
  auto m = std::make_shared<SystemModel>();
  m->brand_ = ReplyReading::int32(d, "@brand");
  m->device_ = ReplyReading::text(d, "@device");
  m->build_ = ReplyReading::int32(d, "@build");
  m->ipAddress_ = ReplyReading::text(d, "ipaddress");
  return m;
}
