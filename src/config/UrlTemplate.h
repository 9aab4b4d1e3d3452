#pragma once
// Filling placeholders of service URL templates. Values are percent-encoded as they go in, so that a
// value from a reply, a setting or the viewer can add no query field or path step of its own.

#include <string>

class UrlTemplate {
 public:
  // Replaces every occurrence of placeholder with the percent-encoded value.
  static void fill(std::string& url, const std::string& placeholder, const std::string& value);
  // Replaces every occurrence with text that is known to be safe (our own numbers and codes).
  static void replaceAll(std::string& url, const std::string& from, const std::string& to);
};
