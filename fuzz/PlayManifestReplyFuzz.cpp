// Feeds arbitrary bytes to the reader of the play-manifest reply (entitlement, video record, stitched ad
// breaks), as the channel model's reply guard runs it.

#include "playback/PlayManifestModel.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto reply = platform::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!reply || !reply->is_object()) return 0;
  const platform::Value* manifest = platform::find(*reply, "playmanifest");
  try {
    auto model = PlayManifestModel::initWithDictionary(manifest ? *manifest : platform::Value());
    size_t n = model->firstAssetUrl().size() + model->userId().size() + model->entitlement()->uplynk()->sessionKey().size();
    for (const auto& b : model->adBreaks()) n += b->adGroupList().size();
    return n == static_cast<size_t>(-1);
  } catch (const std::exception&) {
    return 0;
  }
}
