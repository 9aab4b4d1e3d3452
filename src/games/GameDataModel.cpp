/*
 * Turns the games service's parsed reply into a game record and carries that record through a
 * keyed archive. initWithDictionary makes an empty record and lets storeDictionary fill it, but
 * only from an object. The archive pair shares its key strings, so a key changed in one must be
 * changed in the other. The expiry date is not archived: a restored record has none until it is
 * set again.
 */
#include "games/GameDataModel.h"

#include "config/RecordValues.h"
#include "config/ValueReading.h"
#include "shell/DateFormatterUtility.h"

namespace {
using platform::Value;

// The plain key wins over its "@" form. A zero counts as present:
// {"accesslevel":0,"@accesslevel":"1"} gives 0, not 1.
const Value* firstPresent(const Value& d, const char* key, const char* attributeKey) {
  if (const Value* v = ValueReading::present(d, key)) return v;
  return ValueReading::present(d, attributeKey);
}
}  // namespace

std::shared_ptr<GameDataModel> GameDataModel::initWithDictionary(const platform::Value& dictionary) {
  auto game = std::make_shared<GameDataModel>();
  if (dictionary.is_object()) game->storeDictionary(dictionary);
  return game;
}

// Fields read under an if keep their earlier value when the key is missing; the others are
// assigned every time, so storing a second dictionary can blank them.
void GameDataModel::storeDictionary(const platform::Value& d) {
  if (const Value* v = firstPresent(d, "accesslevel", "@accesslevel"))
    accessLevel_ = static_cast<unsigned long>(ValueReading::integerValue(v));
  if (const Value* v = firstPresent(d, "id", "@id")) gameId_ = RecordValues::textOf(v);
  updateRequired_ = ValueReading::boolValue(RecordValues::at(d, "updaterequired"));
  orientation_ = RecordValues::textOf(RecordValues::at(d, "orientation"));
  configUrl_ = RecordValues::textOf(RecordValues::at(d, "config"));
  title_ = RecordValues::textOf(RecordValues::at(d, "title"));
  if (const Value* v = RecordValues::at(d, "expiredate"); v && v->is_string())
    expirationDate_ = DateFormatterUtility::detectDateFromStringFormat(v->get<std::string>());

  const Value* thumbnail = RecordValues::at(RecordValues::at(d, "thumbnails"), "thumbnail");
  // A list gives its first entry. An empty list stays an array, fails the object test below and
  // leaves the address as it was.
  if (thumbnail && thumbnail->is_array() && !thumbnail->empty()) thumbnail = &(*thumbnail)[0];
  if (thumbnail && thumbnail->is_object()) {
    if (const Value* url = RecordValues::at(thumbnail, "$")) thumbnailURL_ = RecordValues::textOf(url);
  }

  // The last HTML asset of a list wins; a single asset is taken whatever its format.
  const Value* asset = RecordValues::at(RecordValues::at(d, "assets"), "asset");
  const Value* chosen = nullptr;
  if (asset && asset->is_array()) {
    for (const auto& entry : *asset) {
      const Value* format = RecordValues::at(entry, "@format");
      // An entry needs both the format and an address to be chosen, so an HTML entry without "$"
      // cannot displace an earlier usable one.
      if (format && format->is_string() && format->get_ref<const std::string&>() == "html" &&
          RecordValues::at(entry, "$"))
        chosen = &entry;
    }
  } else if (asset && asset->is_object()) {
    chosen = asset;
  }
  if (chosen) {
    if (const Value* url = RecordValues::at(chosen, "$")) gameUrl_ = RecordValues::textOf(url);
    // The language comes from the same entry as the address: with "a"/"en" followed by "b"/"es",
    // the record gets "b" and "es", never a mixture.
    if (const Value* lang = RecordValues::at(chosen, "@lang")) language_ = RecordValues::textOf(lang);
  }
}

void GameDataModel::encodeWithCoder(platform::KeyedArchiver& c) const {
  c.encodeStringForKey(title_, "title");
  c.encodeIntegerForKey(static_cast<long>(accessLevel_), "accessLevel");
  c.encodeStringForKey(gameId_, "gameId");
  c.encodeStringForKey(gameUrl_, "gameUrl");
  c.encodeStringForKey(configUrl_, "configUrl");
  c.encodeStringForKey(orientation_, "orientation");
  c.encodeStringForKey(language_, "language");
  c.encodeBoolForKey(updateRequired_, "updateRequired");
  c.encodeStringForKey(thumbnailURL_, "thumbnailURL");
}

std::shared_ptr<GameDataModel> GameDataModel::initWithCoder(platform::KeyedUnarchiver& c) {
  auto game = std::make_shared<GameDataModel>();
  // A string missing from the archive becomes empty, the same as a field never filled.
  auto s = [&c](const char* key) { return c.decodeStringForKey(key).value_or(""); };
  game->title_ = s("title");
  game->accessLevel_ = static_cast<unsigned long>(c.decodeIntegerForKey("accessLevel"));
  game->gameId_ = s("gameId");
  game->gameUrl_ = s("gameUrl");
  game->configUrl_ = s("configUrl");
  game->orientation_ = s("orientation");
  game->language_ = s("language");
  game->updateRequired_ = c.decodeBoolForKey("updateRequired");
  game->thumbnailURL_ = s("thumbnailURL");
  return game;
}
