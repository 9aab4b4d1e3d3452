// Feeds arbitrary bytes to the slideshow module reader, the slides turned into tiles and the reader of
// the sponsor-logo reply.

#include "config/SlideShowDataModel.h"
#include "platform/net/HttpResponseSerializer.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto reply = platform::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!reply) return 0;
  try {
    auto show = SlideShowDataModel::initWithDictionary(*reply);
    for (const auto& slide : show->slides()) {
      (void)slide->convertToTileDataModel();
      (void)SlideDataModel::adParametersFromText(slide->admarkerParams());
      slide->parseDataResponseRequestId(net::ResponseObject::json(*reply), std::nullopt, 8);
    }
  } catch (const std::exception&) {
  }
  return 0;
}
