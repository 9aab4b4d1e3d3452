/*
 * Builds errors and their texts, and gives headers an order that ignores case, on which mimeType's
 * lookup relies.
 */
#include "platform/foundation/Error.h"

#include <algorithm>
#include <cctype>

namespace platform {

bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

std::string HttpUrlResponse::mimeType() const {
  auto it = headers.find("Content-Type");
  if (it == headers.end()) return {};
  // Cuts at the first ';', or keeps the whole value when there is none: "Text/HTML ;
  // charset=utf-8" ends as "text/html".
  std::string t = it->second.substr(0, it->second.find(';'));
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.pop_back();
  std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
  return t;
}

Error Error::make(std::string domain, long code, std::string description) {
  Error e;
  e.domain = std::move(domain);
  e.code = code;
  // An empty description is left out, so localizedDescription() falls back to its built text.
  if (!description.empty()) e.userInfo["NSLocalizedDescription"] = description;
  return e;
}

std::string Error::localizedDescription() const {
  // A description that is not text is passed over as if absent.
  if (auto* d = find(userInfo, "NSLocalizedDescription"); d && d->is_string()) return d->get<std::string>();
  return "The operation couldn't be completed. (" + domain + " error " + std::to_string(code) + ".)";
}

}  // namespace platform
