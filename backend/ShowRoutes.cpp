// Show and collection pages: a page with a layout of its own in the data answers with it; the modules it
// names are plain module files, paged like every tile group. An id without a page of its own has no page at
// all (404): another page's layout (the home slideshow, say) would stand in for a show it does not show.
// Reply formats: docs/service-formats.md.

#include "backend/ServicesImpl.h"

#include <algorithm>
#include <cctype>

namespace backend {

bool isPageLayoutType(const std::string& type) { return type == "show" || type == "collection"; }

std::optional<platform::Value> pageLayout(const std::function<std::optional<platform::Value>(const std::string&)>& read,
                                          const std::string& type, const std::string& id) {
  if (!isPageLayoutType(type)) return std::nullopt;
  // The id names a file: letters, digits, '-' and '_' only.
  if (id.empty() || id.size() > 64 || !std::all_of(id.begin(), id.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
      })) {
    return std::nullopt;
  }
  return read("layout/" + type + "-" + id + ".json");
}

}  // namespace backend
