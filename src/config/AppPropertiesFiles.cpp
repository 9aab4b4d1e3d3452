/*
 * Loads dictionary property lists from the main bundle and keeps two of them in one cache held by
 * the singleton registry. Both accessors use the same loader and return a reference into that
 * cache, where a null value stands for a file that could not be loaded.
 */
#include "config/AppPropertiesFiles.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Singletons.h"

#include <fstream>
#include <sstream>

namespace {
// Kept in the singleton registry so that tests that switch brands read the files again.
struct PropertiesCache {
  // An empty optional means not read yet. A null value inside means the read failed, so it is not
  // tried again.
  std::optional<platform::Value> service, colors;
};
}  // namespace

std::optional<platform::Value> AppPropertiesFiles::propertiesWithFileName(const std::string& fileName) {
  auto dot = fileName.rfind('.');
  // The last dot splits the name: "a.b.plist" gives "a.b" and "plist".
  std::string name = dot == std::string::npos ? fileName : fileName.substr(0, dot);
  std::string type = dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
  auto path = platform::Bundle::mainBundle()->pathForResourceOfType(name, type);
  if (!path) return std::nullopt;
  std::ifstream in(*path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  auto value = platform::PropertyList::read(buffer.str());
  if (!value || !value->is_object()) return std::nullopt;
  return value;
}

const platform::Value& AppPropertiesFiles::serviceProperties() {
  auto cache = platform::Singletons::get<PropertiesCache>();
  if (!cache->service) cache->service = propertiesWithFileName("ServiceProperties.plist").value_or(platform::Value());
  return *cache->service;
}

const platform::Value& AppPropertiesFiles::colorsProperties() {
  auto cache = platform::Singletons::get<PropertiesCache>();
  if (!cache->colors) cache->colors = propertiesWithFileName("colors.plist").value_or(platform::Value());
  return *cache->colors;
}
