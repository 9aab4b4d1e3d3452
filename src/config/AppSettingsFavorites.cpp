// The settings store's favourites tile lists and its archive conversion helpers.

#include "config/AppSettings.h"
#include "config/ContentRecordArchive.h"

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/UserDefaults.h"

namespace {

// Tells apart the reasons for an empty result: a key with nothing stored leaves the flag false,
// while damaged data sets it. The flag is optional, so each write to it is guarded.
AppSettings::FavoritesTiles readTiles(const char* key, bool* unreadable) {
  // Reset on every call, so a caller that passes one variable to several getters must look at it
  // after each of them.
  if (unreadable) *unreadable = false;
  auto data = platform::UserDefaults::standardUserDefaults()->dataForKey(key);
  if (!data) {
    // Something stored under the key that is not data is as damaged as data that does not decode.
    if (unreadable && !platform::UserDefaults::standardUserDefaults()->objectForKey(key).is_null()) *unreadable = true;
    return {};
  }
  auto tiles = ContentRecordArchive::unarchivedTiles(*data);
  if (!tiles) {
    if (unreadable) *unreadable = true;
    return {};
  }
  return *tiles;
}

void writeTiles(const AppSettings::FavoritesTiles& tiles, const char* key) {
  auto data = ContentRecordArchive::archivedTiles(tiles);
  // The list stored earlier survives a failed archive.
  if (!data) return;  // never store what cannot be read back
  auto defaults = platform::UserDefaults::standardUserDefaults();
  defaults->setDataForKey(*data, key);
  defaults->synchronize();
}

}  // namespace

// Each key is spelled out in a getter and again in its setter. The two must stay identical, or a
// stored list would read as empty.
AppSettings::FavoritesTiles AppSettings::getFavoritesTopShowsTiles(bool* unreadable) {
  return readTiles("FavoritesTopShowsTiles", unreadable);
}
AppSettings::FavoritesTiles AppSettings::getFavoritesTopVideosTiles(bool* unreadable) {
  return readTiles("FavoritesTopVideosTiles", unreadable);
}
AppSettings::FavoritesTiles AppSettings::getFavoritesTopGamesTiles(bool* unreadable) {
  return readTiles("FavoritesTopGamesTiles", unreadable);
}
AppSettings::FavoritesTiles AppSettings::getFavoritesMostRecentTiles(bool* unreadable) {
  return readTiles("FavoritesMostRecentTiles", unreadable);
}
void AppSettings::setFavoritesTopShowsTiles(const FavoritesTiles& tiles) { writeTiles(tiles, "FavoritesTopShowsTiles"); }
void AppSettings::setFavoritesTopVideosTiles(const FavoritesTiles& tiles) { writeTiles(tiles, "FavoritesTopVideosTiles"); }
void AppSettings::setFavoritesTopGamesTiles(const FavoritesTiles& tiles) { writeTiles(tiles, "FavoritesTopGamesTiles"); }
void AppSettings::setFavoritesMostRecentTiles(const FavoritesTiles& tiles) {
  writeTiles(tiles, "FavoritesMostRecentTiles");
}

std::optional<platform::Bytes> AppSettings::convertValueToNSData(const std::shared_ptr<const platform::Coding>& object) {
  return platform::KeyedArchiver::archivedDataWithRootObject(object);
}

std::shared_ptr<platform::Coding> AppSettings::convertFromNSData(const platform::Bytes& data,
                                                                 const std::set<std::string>& allowedClasses) {
  // The type asked for is the common base class, so it does not narrow the result. The set of
  // names has to state which records are acceptable, and the caller casts the result to the record
  // it expects.
  return platform::KeyedUnarchiver::unarchivedObjectOfClass<platform::Coding>(data, allowedClasses);
}
