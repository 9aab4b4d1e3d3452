/*
 * Turns an entitlement reply into a model in one pass: a null reply is read as an empty record,
 * the two sub-records are parsed by their own models, and an error is built only when "errors" is
 * present.
 */
#include "playback/EntitlementModel.h"

#include "playback/ReplyReading.h"

#include <stdexcept>

std::shared_ptr<EntitlementModel> EntitlementModel::initWithDictionary(const platform::Value& dictionary) {
  if (!dictionary.is_null() && !dictionary.is_object()) throw std::invalid_argument("entitlement is not a record");
  static const platform::Value empty = platform::Value::object();
  const platform::Value& d = dictionary.is_object() ? dictionary : empty;
  auto m = std::make_shared<EntitlementModel>();
  m->uplynk_ = UplynkModel::initWithDictionary(ReplyReading::record(d, "uplynk"));
  m->system_ = SystemModel::initWithDictionary(ReplyReading::record(d, "system"));
  if (ReplyReading::member(d, "errors")) {
    const platform::Value* error = ReplyReading::member(ReplyReading::record(d, "errors"), "error");
    // The error may come as a single record or as a list, of which only the first entry is used.
    // An empty list becomes null and is refused below, so a reply with "errors" never yields a
    // model without an error.
    if (error && error->is_array()) error = error->empty() ? nullptr : &(*error)[0];
    if (!error || !error->is_object()) throw std::invalid_argument("entitlement error is not a record");
    const platform::Value* code = ReplyReading::member(*error, "@code");
    if (!code || !(code->is_string() || code->is_number())) throw std::invalid_argument("entitlement error has no code");
    std::string text = ReplyReading::text(*error, "@code");
    m->error_ = platform::Error::make(kParserErrorDomain, ReplyReading::int32(*error, "@code"), text);
  }
  return m;
}
