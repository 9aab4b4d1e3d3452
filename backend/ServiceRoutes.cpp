// Routes of the web services of the start-up road. Reply formats: docs/service-formats.md.

#include "backend/ServicesImpl.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace backend {

std::optional<platform::Value> Services::Impl::readJson(const std::string& relativePath) const {
  std::ifstream in(dataDir + "/" + relativePath, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream ss;
  ss << in.rdbuf();
  return platform::parseJson(ss.str());
}

std::optional<platform::Value> Services::Impl::readBrandJson(const std::string& network, DeviceKind kind,
                                                             const std::string& rel) const {
  std::string kindDir = kind == DeviceKind::Tablet ? "tablet" : "phone";
  for (const std::string& candidate : {network + "/" + kindDir + "/" + rel, network + "/" + rel, "common/" + rel}) {
    if (auto v = readJson(candidate)) return v;
  }
  return std::nullopt;
}

platform::Value Services::Impl::withBase(platform::Value v) const {
  if (v.is_string()) {
    std::string s = v.get<std::string>();
    const std::string base = baseUrl();
    for (size_t pos = s.find("{base}"); pos != std::string::npos; pos = s.find("{base}", pos + base.size())) {
      s.replace(pos, 6, base);
    }
    return s;
  }
  if (v.is_structured()) {
    for (auto& item : v) item = withBase(std::move(item));
  }
  return v;
}

void Services::Impl::registerServiceRoutes(httplib::Server& s) {}

}  // namespace backend
