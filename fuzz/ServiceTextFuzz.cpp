// Dates, URLs and query strings in service replies are outside text: any bytes must give a value or
// nothing.

#include "platform/foundation/DateDetector.h"
#include "platform/foundation/Url.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)platform::DateDetector::firstDate(text);
  if (auto url = platform::Url::fromString(text)) {
    (void)url->absoluteString();
    (void)platform::Url::fromStringRelativeTo("../a?b=c#d", *url);
  }
  (void)platform::UrlQuery::parse(text);
  return 0;
}
