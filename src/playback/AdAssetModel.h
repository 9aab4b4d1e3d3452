#pragma once
// A language-tagged asset address: the stream of a video in a play manifest.

#include "platform/foundation/Value.h"

#include <memory>
#include <string>

class AdAssetModel {
 public:
  // From an object with "@lang" (the language) and "$" (the address); anything else gives empty fields.
  static std::shared_ptr<AdAssetModel> initWithDictionary(const platform::Value& dictionary);

  const std::string& language() const { return language_; }
  void setLanguage(std::string v) { language_ = std::move(v); }
  const std::string& url() const { return url_; }
  void setUrl(std::string v) { url_ = std::move(v); }

 private:
  std::string language_, url_;
};
