#pragma once
// The game record: title, ids, the start page and configuration addresses, orientation, language, expiry
// and the update flag. Built from a games-service reply or from the "game" entry of a tile or slide.

#include "platform/foundation/Date.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

class GameDataModel : public platform::Coding {
 public:
  // A value that is not a dictionary gives an empty record.
  static std::shared_ptr<GameDataModel> initWithDictionary(const platform::Value& dictionary);
  void storeDictionary(const platform::Value& dictionary);

  std::string className() const override { return "GameDataModel"; }
  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  static std::shared_ptr<GameDataModel> initWithCoder(platform::KeyedUnarchiver& coder);

#define ZELVOR_TEXT_FIELD(name, Setter)                      \
  const std::string& name() const { return name##_; }        \
  void set##Setter(std::string v) { name##_ = std::move(v); }
  ZELVOR_TEXT_FIELD(title, Title)
  ZELVOR_TEXT_FIELD(gameId, GameId)
  ZELVOR_TEXT_FIELD(gameUrl, GameUrl)
  ZELVOR_TEXT_FIELD(thumbnailURL, ThumbnailURL)
  ZELVOR_TEXT_FIELD(configUrl, ConfigUrl)
  ZELVOR_TEXT_FIELD(orientation, Orientation)
  ZELVOR_TEXT_FIELD(language, Language)
#undef ZELVOR_TEXT_FIELD
  unsigned long accessLevel() const { return accessLevel_; }
  void setAccessLevel(unsigned long v) { accessLevel_ = v; }
  const std::optional<platform::Date>& expirationDate() const { return expirationDate_; }
  void setExpirationDate(std::optional<platform::Date> v) { expirationDate_ = v; }
  bool updateRequired() const { return updateRequired_; }
  void setUpdateRequired(bool v) { updateRequired_ = v; }

 private:
  std::string title_;
  unsigned long accessLevel_ = 0;
  std::string gameId_, gameUrl_, thumbnailURL_, configUrl_, orientation_, language_;
  std::optional<platform::Date> expirationDate_;
  bool updateRequired_ = false;
};
