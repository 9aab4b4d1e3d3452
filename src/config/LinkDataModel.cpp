/*
 * Reads a tile's link out of two levels, the id from the tile itself and the rest from its "link"
 * dictionary, and archives all six texts side by side on one level.
 */
#include "config/LinkDataModel.h"

#include "config/RecordValues.h"
#include "config/ValueReading.h"

std::shared_ptr<LinkDataModel> LinkDataModel::initWithDictionary(const platform::Value& dictionary) {
  auto link = std::make_shared<LinkDataModel>();
  link->storeDictionary(dictionary);
  return link;
}

void LinkDataModel::storeDictionary(const platform::Value& dictionary) {
  // The id is taken before "link" is looked at, so a tile without a link still gets its id.
  if (const auto* id = ValueReading::present(dictionary, "id")) linkId_ = RecordValues::textOf(id);
  const platform::Value* link = RecordValues::dictionaryOrNull(dictionary, "link");
  if (!link) return;
  // Each text is set only when present. On an object used again, a missing one keeps its earlier
  // value.
  if (const auto* v = ValueReading::present(*link, "title")) title_ = RecordValues::textOf(v);
  if (const auto* v = ValueReading::present(*link, "type")) type_ = RecordValues::textOf(v);
  if (const auto* v = ValueReading::present(*link, "target")) target_ = RecordValues::textOf(v);
  if (const auto* v = ValueReading::present(*link, "value")) value_ = RecordValues::textOf(v);
  if (const auto* v = ValueReading::present(*link, "external")) external_ = RecordValues::textOf(v);
}

void LinkDataModel::encodeWithCoder(platform::KeyedArchiver& coder) const {
  // The keys are those initWithCoder asks for, so change both together.
  coder.encodeStringForKey(linkId_, "id");
  coder.encodeStringForKey(title_, "title");
  coder.encodeStringForKey(type_, "type");
  coder.encodeStringForKey(target_, "target");
  coder.encodeStringForKey(value_, "value");
  coder.encodeStringForKey(external_, "external");
}

std::shared_ptr<LinkDataModel> LinkDataModel::initWithCoder(platform::KeyedUnarchiver& coder) {
  auto link = std::make_shared<LinkDataModel>();
  // A key missing from the archive gives an empty text, not a failure.
  link->linkId_ = coder.decodeStringForKey("id").value_or("");
  link->title_ = coder.decodeStringForKey("title").value_or("");
  link->type_ = coder.decodeStringForKey("type").value_or("");
  link->target_ = coder.decodeStringForKey("target").value_or("");
  link->value_ = coder.decodeStringForKey("value").value_or("");
  link->external_ = coder.decodeStringForKey("external").value_or("");
  return link;
}
