/*
 * Turns tile records into archive bytes and back, one at a time or as a list. Both decoding calls
 * first register the record classes, then hand the unarchiver a fixed list of permitted class
 * names; encoding needs neither step. The registration and the list are separate, so a new record
 * class has to be added to both.
 */
#include "config/ContentRecordArchive.h"

#include <mutex>

void ContentRecordArchive::registerClasses() {
  static std::once_flag once;
  // Decoders may arrive here from several threads; call_once lets one register while the others
  // wait until it has finished.
  std::call_once(once, [] {
    using platform::KeyedUnarchiver;
    KeyedUnarchiver::registerClass<TileDataModel>("TileDataModel");
    KeyedUnarchiver::registerClass<ImageDataModel>("ImageDataModel");
    KeyedUnarchiver::registerClass<LinkDataModel>("LinkDataModel");
    KeyedUnarchiver::registerClass<VideoDataModel>("VideoDataModel");
    KeyedUnarchiver::registerClass<ShowDataModel>("ShowDataModel");
    KeyedUnarchiver::registerClass<GameDataModel>("GameDataModel");
  });
}

const std::set<std::string>& ContentRecordArchive::allowedClasses() {
  // These names must match the registered ones letter for letter.
  static const std::set<std::string> kClasses{"TileDataModel", "ImageDataModel", "LinkDataModel",
                                              "VideoDataModel", "ShowDataModel", "GameDataModel"};
  return kClasses;
}

std::optional<platform::Bytes> ContentRecordArchive::archivedTiles(
    const std::vector<std::shared_ptr<TileDataModel>>& tiles) {
  return platform::KeyedArchiver::archivedDataWithRootObjectArray(tiles);
}

std::optional<std::vector<std::shared_ptr<TileDataModel>>> ContentRecordArchive::unarchivedTiles(
    const platform::Bytes& data) {
  registerClasses();
  return platform::KeyedUnarchiver::unarchivedObjectArrayOfClass<TileDataModel>(data, allowedClasses());
}

std::optional<platform::Bytes> ContentRecordArchive::archivedTile(const std::shared_ptr<const TileDataModel>& tile) {
  return platform::KeyedArchiver::archivedDataWithRootObject(tile);
}

std::shared_ptr<TileDataModel> ContentRecordArchive::unarchivedTile(const platform::Bytes& data) {
  registerClasses();
  return platform::KeyedUnarchiver::unarchivedObjectOfClass<TileDataModel>(data, allowedClasses());
}
