// What the home screen's module replies need of the back end beyond the plain files: dates relative to the
// serving moment, so that "new" and "expires soon" hold whatever day the back end runs. The tile artwork the
// replies name is served by the media route from the folder the build draws it into (ZELVOR_ARTWORK_DIR).
// Reply formats: docs/service-formats.md.

#include "backend/ServicesImpl.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace backend {

namespace {

// "Fri, 15 May 2026 17:00:00 +0000": the date form of tile records.
std::string tileDate(double seconds) {
  std::time_t t = static_cast<std::time_t>(std::floor(seconds));
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[64];
  std::strftime(text, sizeof(text), "%a, %d %b %Y %H:%M:%S +0000", &tm);
  return text;
}

}  // namespace

platform::Value withServingDays(platform::Value v, double now) {
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    if (s.size() > 6 && s.size() < 24 && s.rfind("{day:", 0) == 0 && s.back() == '}') {
      std::string number = s.substr(5, s.size() - 6);
      char* end = nullptr;
      double days = std::strtod(number.c_str(), &end);
      if (end && *end == '\0' && std::isfinite(days) && std::fabs(days) < 100000) return tileDate(now + days * 86400);
    }
    return v;
  }
  if (v.is_structured()) {
    for (auto& item : v) item = withServingDays(std::move(item), now);
  }
  return v;
}

}  // namespace backend
