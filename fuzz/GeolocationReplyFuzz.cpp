// Feeds arbitrary bytes to the geolocation reply reader: the record, the authorisation reading and the
// server-time date form.

#include "config/GeolocationModel.h"
#include "config/ValueReading.h"
#include "shell/DateFormatterUtility.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto reply = platform::parseJson(text);
  if (!reply) {
    // The date reader sees service texts too.
    DateFormatterUtility::dateFromEMString(std::string(text.substr(0, 256)));
    return 0;
  }
  try {
    auto model = GeolocationModel::initWithDictionary(*reply);
    bool allowed = ValueReading::boolValue(&model->allowed);
    auto server = DateFormatterUtility::dateFromEMString(model->serverTimestamp);
    auto user = DateFormatterUtility::dateFromEMString(model->timestamp);
    return allowed && server && user && *server < -1e300;
  } catch (const std::exception&) {
    return 0;
  }
}
