#pragma once
// The link of a tile: its target and value, read from the tile dictionary that holds "link".

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <string>

class LinkDataModel : public platform::Coding {
 public:
  // From the dictionary that holds "link" (the tile), not from the link dictionary itself. A "link" that
  // is there but not a dictionary throws std::invalid_argument.
  static std::shared_ptr<LinkDataModel> initWithDictionary(const platform::Value& dictionary);
  void storeDictionary(const platform::Value& dictionary);

  std::string className() const override { return "LinkDataModel"; }
  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  static std::shared_ptr<LinkDataModel> initWithCoder(platform::KeyedUnarchiver& coder);

  const std::string& linkId() const { return linkId_; }
  void setLinkId(std::string v) { linkId_ = std::move(v); }
  const std::string& title() const { return title_; }
  void setTitle(std::string v) { title_ = std::move(v); }
  const std::string& type() const { return type_; }
  void setType(std::string v) { type_ = std::move(v); }
  const std::string& target() const { return target_; }
  void setTarget(std::string v) { target_ = std::move(v); }
  const std::string& value() const { return value_; }
  void setValue(std::string v) { value_ = std::move(v); }
  const std::string& external() const { return external_; }
  void setExternal(std::string v) { external_ = std::move(v); }

 private:
  std::string linkId_;
  std::string title_;
  std::string type_;
  std::string target_;
  std::string value_;
  std::string external_;
};
