// Show and collection pages: a page with a layout of its own in the data answers with it; the modules it
// names are plain module files, paged like every tile group. Reply formats: docs/service-formats.md.

#include "backend/ServicesImpl.h"

#include <algorithm>
#include <cctype>

namespace backend {

std::optional<platform::Value> pageLayout(const std::function<std::optional<platform::Value>(const std::string&)>& read,
                                          const std::string& type, const std::string& id) {
  if (type != "show" && type != "collection") return std::nullopt;
  // The id names a file: letters, digits, '-' and '_' only.
  if (id.empty() || id.size() > 64 || !std::all_of(id.begin(), id.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
      })) {
    return std::nullopt;
  }
  return read("layout/" + type + "-" + id + ".json");
}

}  // namespace backend
