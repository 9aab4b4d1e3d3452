/*
 * Substitutes text in URL templates in place, with or without percent-encoding it first.
 */
#include "config/UrlTemplate.h"

#include "platform/foundation/Url.h"

void UrlTemplate::replaceAll(std::string& url, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  // The search resumes after the inserted text, so a replacement containing the placeholder cannot
  // loop forever.
  for (size_t pos = url.find(from); pos != std::string::npos; pos = url.find(from, pos + to.size())) {
    url.replace(pos, from.size(), to);
  }
}

void UrlTemplate::fill(std::string& url, const std::string& placeholder, const std::string& value) {
  replaceAll(url, placeholder, platform::Url::percentEncode(value, platform::UrlAllowed::Unreserved));
}
