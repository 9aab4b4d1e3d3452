/*
 * Turns viewing-progress records into keyed archives and back, a whole dictionary at a time.
 * Encoding leaves out optional values that are absent, and decoding fills a fresh record key by
 * key, so the same values are absent again afterwards. A damaged watch list fails the decoding of
 * the whole dictionary, not of one record.
 */
#include "favorites/FavoritesDataEncoder.h"

#include <mutex>

namespace {
const std::set<std::string>& allowed() {
  static const std::set<std::string> kClasses{"FavoritesDataEncoder"};
  return kClasses;
}

// Decoding may run on the worker queue as well as on the main loop, so call_once makes the first
// caller register the class and others wait for it.
void registerOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    platform::KeyedUnarchiver::registerClass<FavoritesDataEncoder>("FavoritesDataEncoder");
  });
}
}  // namespace

FavoritesDataEncoder::FavoritesDataEncoder()
    : adIndexesWatched_(platform::Value::array()), adCuesWatched_(platform::Value::array()) {}

void FavoritesDataEncoder::encodeWithCoder(platform::KeyedArchiver& c) const {
  c.encodeInt64ForKey(currentProgress_, "currentProgress");
  c.encodeInt64ForKey(pointCount_, "pointCount");
  if (segNum_) c.encodeStringForKey(*segNum_, "segNum");
  if (showId_) c.encodeStringForKey(*showId_, "showId");
  if (gameId_) c.encodeStringForKey(*gameId_, "gameId");
  if (adIndexesWatched_) c.encodeValueForKey(*adIndexesWatched_, "adIndexesWatched");
  // The stored key is not spelt like the field. Encoding and decoding must keep this same
  // spelling, or the watched times in existing archives are lost.
  if (lastWatchedTimeStamp_) c.encodeDateForKey(*lastWatchedTimeStamp_, "lastWatchTimeStamp");
  if (adCuesWatched_) c.encodeValueForKey(*adCuesWatched_, "adCuesWatched");
}

std::shared_ptr<FavoritesDataEncoder> FavoritesDataEncoder::initWithCoder(platform::KeyedUnarchiver& c) {
  auto r = std::make_shared<FavoritesDataEncoder>();
  r->currentProgress_ = c.decodeInt64ForKey("currentProgress");
  r->pointCount_ = c.decodeInt64ForKey("pointCount");
  r->segNum_ = c.decodeStringForKey("segNum");
  r->showId_ = c.decodeStringForKey("showId");
  r->gameId_ = c.decodeStringForKey("gameId");
  r->adIndexesWatched_ = c.decodeValueForKey("adIndexesWatched");
  r->lastWatchedTimeStamp_ = c.decodeDateForKey("lastWatchTimeStamp");
  r->adCuesWatched_ = c.decodeValueForKey("adCuesWatched");
  // The two watch lists are lists; anything else under their keys is damage.
  for (const auto* list : {&r->adIndexesWatched_, &r->adCuesWatched_}) {
    if (*list && !(*list)->is_array()) {
      c.failWithError();
      return nullptr;
    }
  }
  return r;
}

std::optional<platform::Bytes> FavoritesDataEncoder::archivedDictionary(const Dictionary& dictionary) {
  return platform::KeyedArchiver::archivedDataWithRootObjectDictionary(dictionary);
}

std::optional<FavoritesDataEncoder::Dictionary> FavoritesDataEncoder::unarchivedDictionary(
    const platform::Bytes& data) {
  registerOnce();
  return platform::KeyedUnarchiver::unarchivedObjectDictionaryOfClass<FavoritesDataEncoder>(data, allowed());
}
