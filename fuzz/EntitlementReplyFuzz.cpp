// Feeds arbitrary bytes to the reader of the entitlement reply, as the channel model's reply guard runs
// it: a reply of the wrong shape may only end in an exception, which the guard turns into the failure.

#include "playback/EntitlementModel.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto reply = platform::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!reply || !reply->is_object()) return 0;
  const platform::Value* entitlement = platform::find(*reply, "entitlement");
  if (!entitlement) return 0;
  try {
    auto model = EntitlementModel::initWithDictionary(*entitlement);
    size_t n = model->uplynk()->host().size() + model->uplynk()->sid().size() + model->uplynk()->sessionKey().size() +
               model->system()->device().size() + model->system()->ipAddress().size();
    if (model->error()) n += model->error()->localizedDescription().size();
    return n == static_cast<size_t>(-1);
  } catch (const std::exception&) {
    return 0;
  }
}
