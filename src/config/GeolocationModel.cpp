#include "config/GeolocationModel.h"

#include "config/ValueReading.h"

#include <stdexcept>

std::shared_ptr<GeolocationModel> GeolocationModel::initWithDictionary(const platform::Value& reply) {
  auto m = std::make_shared<GeolocationModel>();
  m->storeDictionary(reply);
  return m;
}

void GeolocationModel::storeDictionary(const platform::Value& reply) {
  if (!reply.is_object()) throw std::invalid_argument("geolocation reply is not a dictionary");
  auto text = [&reply](const char* path) {
    const platform::Value* v = ValueReading::path(reply, path);
    if (!v) return std::string();
    if (v->is_string()) return v->get<std::string>();
    if (v->is_number() || v->is_boolean()) return v->dump();
    return std::string();
  };
  userId = text("user.id");
  serverTimestamp = text("server.time");
  timestamp = text("user.time");
  const platform::Value* a = ValueReading::path(reply, "user.allowed");
  allowed = a ? *a : platform::Value();
  ip = text("user.ip");
  proxy = text("user.proxy");
  xff = text("user.xff.ip");
  zip = text("user.zipcode");
  city = text("user.city");
  country = text("user.country");
  state = text("user.state");
  errorMessage = text("user.error.message");
}
