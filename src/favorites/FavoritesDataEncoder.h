#pragma once
// The viewing-progress record kept for every video and game the viewer has met: playback position,
// favourite points, show and game ids, and when the item was last viewed. All records live in one
// dictionary keyed by video or game id, stored as one keyed archive.

#include "platform/foundation/Date.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class FavoritesDataEncoder : public platform::Coding {
 public:
  // The progress dictionary, in key order.
  using Dictionary = std::vector<std::pair<std::string, std::shared_ptr<FavoritesDataEncoder>>>;

  FavoritesDataEncoder();

  std::string className() const override { return "FavoritesDataEncoder"; }
  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  static std::shared_ptr<FavoritesDataEncoder> initWithCoder(platform::KeyedUnarchiver& coder);

  // The whole dictionary as one archive, and back; nullopt for data that cannot be decoded.
  static std::optional<platform::Bytes> archivedDictionary(const Dictionary& dictionary);
  static std::optional<Dictionary> unarchivedDictionary(const platform::Bytes& data);

  std::int64_t currentProgress() const { return currentProgress_; }
  void setCurrentProgress(std::int64_t v) { currentProgress_ = v; }
  std::int64_t pointCount() const { return pointCount_; }
  void setPointCount(std::int64_t v) { pointCount_ = v; }
  const std::optional<std::string>& segNum() const { return segNum_; }
  void setSegNum(std::optional<std::string> v) { segNum_ = std::move(v); }
  const std::optional<std::string>& showId() const { return showId_; }
  void setShowId(std::optional<std::string> v) { showId_ = std::move(v); }
  const std::optional<std::string>& gameId() const { return gameId_; }
  void setGameId(std::optional<std::string> v) { gameId_ = std::move(v); }
  // Lists carried unchanged; none on a record decoded from an archive without them.
  const std::optional<platform::Value>& adIndexesWatched() const { return adIndexesWatched_; }
  void setAdIndexesWatched(std::optional<platform::Value> v) { adIndexesWatched_ = std::move(v); }
  const std::optional<platform::Date>& lastWatchedTimeStamp() const { return lastWatchedTimeStamp_; }
  void setLastWatchedTimeStamp(std::optional<platform::Date> v) { lastWatchedTimeStamp_ = v; }
  const std::optional<platform::Value>& adCuesWatched() const { return adCuesWatched_; }
  void setAdCuesWatched(std::optional<platform::Value> v) { adCuesWatched_ = std::move(v); }

 private:
  std::int64_t currentProgress_ = 0;
  std::int64_t pointCount_ = 0;
  std::optional<std::string> segNum_, showId_, gameId_;
  std::optional<platform::Value> adIndexesWatched_;
  std::optional<platform::Date> lastWatchedTimeStamp_;
  std::optional<platform::Value> adCuesWatched_;
};
