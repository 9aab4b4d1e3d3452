/*
 * Folds a cloud document into the local state by giving tiles a text key, uniting the two sides on
 * those keys and sorting the union by points. The order in merge() matters: a newer reset empties
 * the state first, then records and show points are settled, and then the lists are ranked on the
 * settled numbers. Copies of the numbers from before are kept, because they break ties. Everything
 * works on the arguments, with no state kept between calls.
 */
#include "favorites/FavoritesMerge.h"

#include "config/ShowDataModel.h"
#include "config/VideoDataModel.h"
#include "favorites/FavoritesManager.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <unordered_map>
#include <unordered_set>

namespace {

using Tiles = FavoritesState::Tiles;
using Key = std::optional<std::string>;
using KeyOf = std::function<Key(const TileDataModel&)>;
using PointsOf = std::function<long(const std::string&)>;

Key videoKey(const TileDataModel& t) {
  if (!t.videoData() || t.videoData()->videoId().empty()) return std::nullopt;
  return t.videoData()->videoId();
}

Key gameKey(const TileDataModel& t) {
  if (t.linkValue().empty()) return std::nullopt;
  return t.linkValue();
}

// An empty show id is still a key, so at most one such tile gets through unite().
Key showKey(const TileDataModel& t) {
  if (!t.showDataModel()) return std::nullopt;
  return t.showDataModel()->showId();
}

// The prefixes keep the kinds apart: a video with id 7 becomes v:7, while a game with link value 7
// gets g:, its type number and then 7, so neither hides the other.
Key recentKey(const TileDataModel& t) {
  if (t.videoData()) return t.videoData()->videoId().empty() ? Key() : Key("v:" + t.videoData()->videoId());
  // A game is known by its link value: a tile without one (a show tile) stands for no game.
  if (t.linkValue().empty()) return std::nullopt;
  return "g:" + std::to_string(int(t.type())) + ":" + t.linkValue();
}

// A missing record or time counts as earlier than any real one; two missing times are equal, which
// leaves the local record.
double watchedAt(const std::shared_ptr<FavoritesDataEncoder>& r) {
  return r && r->lastWatchedTimeStamp() ? r->lastWatchedTimeStamp()->secondsSince1970 : -1e300;
}

long showPointsIn(const platform::Value& shows, const std::string& id) {
  const platform::Value* p = platform::find(shows, id);
  return p && p->is_string() ? std::strtol(p->get<std::string>().c_str(), nullptr, 10) : 0;
}

// The document's items first (each once, in its order), then the local items it lacks, in their order.
struct Entry {
  std::shared_ptr<TileDataModel> tile;
  Key key;
  bool fromDocument;
};

// Local a, b and document b, c give b, c, a, with the document's tile for b. Tiles without a key
// are treated differently: the document's are dropped, while local ones stay, even several.
std::vector<Entry> unite(const Tiles& local, const Tiles& document, const KeyOf& keyOf) {
  std::vector<Entry> out;
  out.reserve(local.size() + document.size());
  std::unordered_set<std::string> taken;
  for (const auto& t : document) {
    if (!t) continue;
    auto key = keyOf(*t);
    if (!key || !taken.insert(*key).second) continue;
    out.push_back({t, key, true});
  }
  for (const auto& t : local) {
    if (!t) continue;
    auto key = keyOf(*t);
    if (key && !taken.insert(*key).second) continue;
    out.push_back({t, key, false});
  }
  return out;
}

// `replayed`: the points an item had while the document's list was replayed; `bonus` what the replay
// added to the document's items.
Tiles ranked(std::vector<Entry> entries, const PointsOf& merged, const PointsOf& before, long bonus) {
  struct Ranked {
    long points, replayed;
    std::size_t at;
  };
  std::vector<Ranked> order;
  order.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    long now = e.key ? merged(*e.key) : 0;
    // With equal merged points, a document item that had 4 before counts as 4 + 1 and meets a
    // local item with 5 as an equal; the stable sort then leaves the document item first.
    long then = (e.key ? before(*e.key) : 0) + (e.fromDocument ? bonus : 0);
    order.push_back({now, then, i});
  }
  std::stable_sort(order.begin(), order.end(), [](const Ranked& a, const Ranked& b) {
    if (a.points != b.points) return a.points > b.points;
    return a.replayed > b.replayed;
  });
  Tiles out;
  out.reserve(order.size());
  // order holds each index once, so no tile is moved out twice.
  for (const auto& r : order) out.push_back(std::move(entries[r.at].tile));
  return out;
}

}  // namespace

void FavoritesMerge::merge(FavoritesState& state, const CloudData& document, std::optional<platform::Date>& resetSeen) {
  if (document.resetTimeStamp &&
      (!resetSeen || document.resetTimeStamp->secondsSince1970 > resetSeen->secondsSince1970)) {
    // Another device cleared its favourites since this one last looked: clear here as well, once.
    state = FavoritesState{};
    resetSeen = document.resetTimeStamp;
  }

  // Records: the one watched later; a record only one side has stays.
  std::unordered_map<std::string, std::size_t> localIndex;
  for (std::size_t i = 0; i < state.records.size(); ++i) localIndex.emplace(state.records[i].first, i);
  // A copy of the pointers is enough to keep the old counts: below, records are swapped for the
  // document's, not changed in place.
  auto recordsBefore = state.records;
  for (const auto& [key, theirs] : document.videoDataDictionary) {
    if (!theirs) continue;
    auto at = localIndex.find(key);
    if (at == localIndex.end()) {
      localIndex.emplace(key, state.records.size());
      state.records.emplace_back(key, theirs);
    } else if (!state.records[at->second].second || watchedAt(theirs) > watchedAt(state.records[at->second].second)) {
      state.records[at->second].second = theirs;
    }
  }
  std::unordered_map<std::string, long> pointsBefore, pointsNow;
  for (const auto& [key, r] : recordsBefore)
    if (r) pointsBefore[key] = long(r->pointCount());
  for (const auto& [key, r] : state.records)
    if (r) pointsNow[key] = long(r->pointCount());
  // The returned lambda refers to the map, which has to outlive the ranking calls below.
  auto lookup = [](const std::unordered_map<std::string, long>& m) {
    return [&m](const std::string& key) {
      auto at = m.find(key);
      return at == m.end() ? 0L : at->second;
    };
  };

  // Show points have no time: the larger count of the two sides stays.
  platform::Value showsBefore = state.shows.is_object() ? state.shows : platform::Value::object();
  platform::Value shows = showsBefore;
  if (document.showDataDictionary.is_object()) {
    for (auto it = document.showDataDictionary.begin(); it != document.showDataDictionary.end(); ++it) {
      if (!it->is_string()) continue;
      long theirs = std::strtol(it->get<std::string>().c_str(), nullptr, 10);
      const platform::Value* mine = platform::find(shows, it.key());
      // Local 3 against 5 in the document stores 5; a show missing here is taken over even with 0
      // points.
      if (!mine || theirs > showPointsIn(shows, it.key())) shows[it.key()] = std::to_string(theirs);
    }
  }
  state.shows = shows;

  Tiles documentShows;
  for (const auto& t : document.topShowsTiles)
    if (t)
      if (auto showTile = FavoritesManager::showTileFromTile(*t)) documentShows.push_back(showTile);
  auto showsNow = [&](const std::string& id) { return showPointsIn(state.shows, id); };
  auto showsThen = [&](const std::string& id) { return showPointsIn(showsBefore, id); };
  // The bonus is 0 because the replay gives shows no points; videos and games pass 1.
  state.topShows = ranked(unite(state.topShows, documentShows, showKey), showsNow, showsThen, 0);
  state.topVideos = ranked(unite(state.topVideos, document.topVideosTiles, videoKey), lookup(pointsNow),
                           lookup(pointsBefore), 1);
  state.topGames = ranked(unite(state.topGames, document.topGamesTiles, gameKey), lookup(pointsNow),
                          lookup(pointsBefore), 1);
  Tiles recent;
  for (auto& e : unite(state.mostRecent, document.mostRecentTiles, recentKey)) recent.push_back(std::move(e.tile));
  state.mostRecent = std::move(recent);
}
