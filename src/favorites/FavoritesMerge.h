#pragma once
// Folding a cloud document into the favourites' local state, in one pass over each list (hash lookups and
// one sort per list), so that it can run on a worker thread over a copy of the state and stays fast for
// documents of many thousand entries.
//
// The result is the one the replays of the document's lists into the store give (each list from its end,
// every top video and game earning a point on the way), followed by the choice of the later record and
// the larger show points and a new ranking on those points:
//   - top videos, games and shows: every item of either side once (the document's tile standing for an
//     item both sides have), ordered by the merged points, then by the points the replay gave them, then
//     the document's items in the document's order before the local items in their order;
//   - most recent: the document's items in its order, then the local items it lacks, in their order;
//   - records: per id, the one watched later (the local one on a tie); a record only one side has stays;
//     the points the replays add do not stay;
//   - show points: per show, the larger count.
// A document tile that stands for no item (a video without an id, a game without a link value) is left
// out: it could only be added again at every start. Tiles are not changed (tracking stamps included).

#include "favorites/FavoritesCloudDocument.h"

#include <optional>

struct FavoritesState {
  using Tiles = CloudData::Tiles;
  Tiles topShows, topVideos, topGames, mostRecent;
  FavoritesDataEncoder::Dictionary records;
  platform::Value shows = platform::Value::object();
};

class FavoritesMerge {
 public:
  // `resetSeen`: the reset this device last carried over. A later reset in the document empties the
  // state first (what came into the document after the reset stays) and becomes the one seen.
  static void merge(FavoritesState& state, const CloudData& document, std::optional<platform::Date>& resetSeen);
};
