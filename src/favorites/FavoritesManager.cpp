/*
 * Keeps four favourite lists ranked, stored on the device and in step with a shared cloud
 * document. Player and game notifications become tiles; the ranking methods put them in their
 * lists, store them, refresh the shown groups and arm a delayed cloud save. Long histories are
 * decoded on a worker, and operations that arrive meanwhile wait in whileLoading_. Merges and
 * document writes work on copies there and report back to the main loop, where changes_ reveals a
 * merge that has gone stale. Until doc_ is set, saves do nothing.
 */
#include "favorites/FavoritesManager.h"

#include "browse/TileCellActionManager.h"
#include "config/AppSettings.h"
#include "config/ContentRecordArchive.h"
#include "config/ServiceCallDM.h"
#include "config/ServiceCallManager.h"
#include "config/ShowDataModel.h"
#include "config/VideoDataModel.h"
#include "config/VideoModel.h"
#include "playback/VODPlayerController.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Screen.h"
#include "shell/DateFormatterUtility.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr const char* kVideoNotifyFavorites = "VideoNotifyFavorites";
constexpr const char* kPointToVideoNotifyFavorites = "pointToVideoNotifyFavorites";
// The reset last carried over from the cloud document, so that one reset clears a device only once.
constexpr const char* kFavoritesCloudResetSeenKey = "FavoritesCloudResetSeen";

bool favoritesOnTablet() { return ui::Device::currentDevice()->userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad; }

// A tile without video data gives an empty id, which the ranking of videos never takes as a match.
std::string favoritesVideoId(const TileDataModel& t) { return t.videoData() ? t.videoData()->videoId() : std::string(); }

// Points are kept as decimal text, so "7" reads as 7. A missing show, a value that is not text and
// text without a leading number all count as 0.
long favoritesShowPoints(const platform::Value& shows, const std::string& showId) {
  const platform::Value* points = platform::find(shows, showId);
  return points && points->is_string() ? std::strtol(points->get<std::string>().c_str(), nullptr, 10) : 0;
}

// Show points reach the disk with the store's next write of its lists.
void writeShowPoints(const platform::Value& shows) {
  platform::UserDefaults::standardUserDefaults()->setObjectForKey(
      shows.is_object() ? shows : platform::Value::object(), "ShowDataDictonary");
}

// Every visited tile gets the list's tracking name and its 1-based position.
void stampFavorite(TileDataModel& t, const char* name, std::size_t index) {
  t.setTileGroupName(name);
  t.setTilePosition(index + 1);
}

// Inserts before the first tile whose points are at most `points` (so that among equal points the item
// ranked last goes first), or at the end.
template <typename PointsOf>
void insertFavoriteRanked(FavoritesManager::Tiles& list, const std::shared_ptr<TileDataModel>& tile, long points,
                  PointsOf pointsOfTile) {
  // Relies on the list being in falling order of points. With 5, 3, 3, 1 an item of 3 points goes
  // to index 1 and one of 0 points to the end.
  auto at = std::find_if(list.begin(), list.end(), [&](const auto& t) { return pointsOfTile(*t) <= points; });
  list.insert(at, tile);
}

// The first cast is unchecked: whoever posts the two video notifications must pass a
// QRNVideoPlayerController or no object. The second one is checked, and other kinds of player
// yield null, which the handlers ignore.
std::shared_ptr<VideoModel> favoritesVideoModel(const platform::Notification& n) {
  if (!n.object) return nullptr;
  auto base = std::static_pointer_cast<QRNVideoPlayerController>(n.object);
  auto player = std::dynamic_pointer_cast<VODPlayerController>(base);
  return player ? player->videoModel() : nullptr;
}

}  // namespace

// The start runs here and not in the constructor because the observers, timers and worker jobs it
// sets up need weak_from_this, which works only once a shared pointer owns the store.
std::shared_ptr<FavoritesManager> FavoritesManager::sharedManager() {
  return platform::Singletons::getWith<FavoritesManager>([] {
    auto m = std::make_shared<FavoritesManager>();
    m->update();
    m->observe();
    return m;
  });
}

// The groups exist from the beginning, since a first start calls clear(), which writes to them,
// before loadFavoritesTileGroupModels builds the titled ones.
FavoritesManager::FavoritesManager() {
  topShows_ = TileGroupDataModel::initWithArray(std::make_shared<Tiles>());
  topVideos_ = TileGroupDataModel::initWithArray(std::make_shared<Tiles>());
  topGames_ = TileGroupDataModel::initWithArray(std::make_shared<Tiles>());
  mostRecent_ = TileGroupDataModel::initWithArray(std::make_shared<Tiles>());
}

FavoritesManager::~FavoritesManager() {
  platform::NotificationCenter::defaultCenter()->removeObserver(this);
  if (saveTimer_) saveTimer_->invalidate();
  if (progressCheckTimer_) progressCheckTimer_->invalidate();
}

void FavoritesManager::observe() {
  auto center = platform::NotificationCenter::defaultCenter();
  std::weak_ptr<FavoritesManager> weak = weak_from_this();
  auto on = [&](const char* name, void (FavoritesManager::*handler)(const platform::Notification&)) {
    // The observer holds the store weakly, so the registration does not keep it alive and a late
    // notification finds nothing to call.
    center->addObserver(this, name, nullptr, [weak, handler](const platform::Notification& n) {
      if (auto self = weak.lock()) ((*self).*handler)(n);
    });
  };
  on(kVideoNotifyFavorites, &FavoritesManager::addedVideoNotification);
  on(kPointToVideoNotifyFavorites, &FavoritesManager::addedPointToVideoNotification);
  on(kGameNotifyFavorites, &FavoritesManager::addedGameNotification);
  center->addObserver(this, kSaveProgressToFavorites, nullptr, [weak](const platform::Notification&) {
    if (auto self = weak.lock()) self->scheduleCloudSave();
  });
}

// --- start ---

void FavoritesManager::update() {
  if (started_) return;
  started_ = true;
  container_ = FavoritesCloudContainer::defaultContainer();
  auto version = AppSettings::getAppVersion();
  auto previous = AppSettings::getPreviousAppVersion();
  // The first start of an installation has nothing of its own to forget. Carried to the cloud document as
  // a reset it would wipe the favourites of every other device of the viewer's, the very ones this device
  // is meant to take over: it clears locally and then reads the document like any other start.
  bool firstStart = !previous;
  bool newVersion = !firstStart && *previous != version;
  if (firstStart) {
    clear();
    AppSettings::setPreviousAppVersion(version);
    AppSettings::setShouldDeleteFromCloud(false);
  }
  if (newVersion) {
    // A new version keeps the favourites and resume positions it can read; what it cannot read (a damaged
    // list, below) starts empty. A reset that an earlier version still meant to carry to the document
    // would wipe the viewer's other devices for nothing but an update: it is dropped.
    AppSettings::setPreviousAppVersion(version);
    AppSettings::setShouldDeleteFromCloud(false);
  }
  if (container_) {
    platform::Log::linef("iCloud access at %s", container_->folder().c_str());
    // A reset still owed to the cloud from an earlier run. The state is cleared first, so that the
    // document resetCloud writes is empty, and the flag goes after the write has been requested.
    if (AppSettings::getShouldDeleteFromCloud()) {
      clear();
      resetCloud();
      AppSettings::setShouldDeleteFromCloud(false);
    } else {
      // Just starts the search. Its result comes back through the main loop, after loadLists below
      // has run, and waits in whileLoading_ if the lists are still being decoded then.
      loadDocument();
    }
  } else {
    platform::Log::line("No iCloud access");
  }

  loadLists(newVersion);
  if (container_) {
    // Progress the players store between rankings reaches the document too.
    lastProgressWritten_ = storage_->progressChangeCount();
    // The counter noted above is the baseline: the first check saves only if progress was stored
    // after this point.
    std::weak_ptr<FavoritesManager> weak = weak_from_this();
    progressCheckTimer_ = platform::Timer::scheduled(kCloudSaveDelay, true, [weak](platform::Timer&) {
      if (auto self = weak.lock()) self->checkStoredProgress();
    });
  }
}

// What one load hands from the worker to the main loop; a single thread uses it at a time. When
// the lists are decoded inline, decoded stays false and the empty records here are not adopted.
struct FavoritesManager::Loaded {
  std::array<Tiles, FavoritesStorage::kListCount> lists;
  std::array<bool, FavoritesStorage::kListCount> damaged{};
  FavoritesStorage::Snapshot progress;
  FavoritesStorage::Dictionary records;
  bool decoded = false;
};

namespace {

// The four lists from their stored bytes; expired tiles leave all but top shows.
void decodeFavoriteLists(const std::array<std::optional<platform::Bytes>, FavoritesStorage::kListCount>& bytes,
                         const std::array<bool, FavoritesStorage::kListCount>& notData, double now,
                         std::array<FavoritesManager::Tiles, FavoritesStorage::kListCount>& lists,
                         std::array<bool, FavoritesStorage::kListCount>& damaged) {
  for (std::size_t k = 0; k < std::size_t(FavoritesStorage::kListCount); ++k) {
    // Nothing stored under a key means an empty list, not damage. Bytes that do not decode, or a
    // stored value that is no data at all, mark the list as damaged.
    damaged[k] = notData[k];
    if (!bytes[k]) continue;
    auto tiles = ContentRecordArchive::unarchivedTiles(*bytes[k]);
    if (!tiles) {
      damaged[k] = true;
      continue;
    }
    if (k == std::size_t(FavoritesStorage::TopShows)) {
      lists[k] = std::move(*tiles);
      continue;
    }
    // A tile without an expiry date stays. One that expires exactly at the reference time is
    // dropped, as the comparison is strict.
    for (auto& t : *tiles)
      if (t && (!t->expiryDate() || t->expiryDate()->secondsSince1970 > now)) lists[k].push_back(std::move(t));
  }
}

}  // namespace

void FavoritesManager::loadLists(bool newVersion) {
  auto defaults = platform::UserDefaults::standardUserDefaults();
  std::array<std::optional<platform::Bytes>, FavoritesStorage::kListCount> bytes;
  std::array<bool, FavoritesStorage::kListCount> notData{};
  // The size of the stored bytes, progress records included, decides between decoding right here
  // and on the worker.
  std::size_t total = 0;
  for (int k = 0; k < FavoritesStorage::kListCount; ++k) {
    const char* key = FavoritesStorage::listKey(FavoritesStorage::ListKind(k));
    bytes[std::size_t(k)] = defaults->dataForKey(key);
    // Something stored under the key that is not data is as damaged as data that does not decode.
    notData[std::size_t(k)] = !bytes[std::size_t(k)] && !defaults->objectForKey(key).is_null();
    if (bytes[std::size_t(k)]) total += bytes[std::size_t(k)]->size();
  }
  auto progress = storage_->snapshot();
  if (progress.base) total += progress.base->size();
  double now = expiryReference();
  auto loaded = std::make_shared<Loaded>();
  if (total <= kInlineLoadBytes) {
    decodeFavoriteLists(bytes, notData, now, loaded->lists, loaded->damaged);
    listsLoaded(*loaded, newVersion);
    return;
  }
  // A long history is decoded on the worker queue; what happens meanwhile waits for it (whileLoading_).
  loading_ = true;
  // The worker resolves this snapshot without touching storage_. listsLoaded then hands it back
  // together with the decoded records.
  loaded->progress = std::move(progress);
  std::weak_ptr<FavoritesManager> weak = weak_from_this();
  platform::WorkerQueue::global().async([weak, loaded, bytes, notData, now, newVersion] {
    decodeFavoriteLists(bytes, notData, now, loaded->lists, loaded->damaged);
    loaded->records = FavoritesStorage::resolve(loaded->progress);
    loaded->decoded = true;
    // The members are filled in on the main loop, where the other methods use them. If the store
    // is gone by then, the result is dropped.
    platform::RunLoop::main().postFromAnyThread([weak, loaded, newVersion] {
      if (auto self = weak.lock()) self->listsLoaded(*loaded, newVersion);
    });
  });
}

void FavoritesManager::listsLoaded(Loaded& loaded, bool newVersion) {
  *allTopShows_ = std::move(loaded.lists[FavoritesStorage::TopShows]);
  *allTopVideos_ = std::move(loaded.lists[FavoritesStorage::TopVideos]);
  *allTopGames_ = std::move(loaded.lists[FavoritesStorage::TopGames]);
  *allMostRecent_ = std::move(loaded.lists[FavoritesStorage::MostRecent]);
  if (loaded.decoded) storage_->adopt(std::move(loaded.records), loaded.progress);
  // Indexed by list kind, so the order must follow FavoritesStorage::ListKind, as in the
  // assignments above.
  const char* names[] = {"top shows", "top videos", "top games", "most recent"};
  std::string damaged;
  for (int k = 0; k < FavoritesStorage::kListCount; ++k)
    if (loaded.damaged[std::size_t(k)]) damaged += (damaged.empty() ? "" : ", ") + std::string(names[k]);
  if (!damaged.empty()) {
    platform::Log::linef("Favorites: stored lists that cannot be read start empty: %s", damaged.c_str());
    // Without a change of version the unreadable bytes stay in storage until something stores that
    // list again.
    if (newVersion) {
      // What the new version cannot read leaves storage now, and only that.
      for (int k = 0; k < FavoritesStorage::kListCount; ++k)
        if (loaded.damaged[std::size_t(k)]) storage_->setList(FavoritesStorage::ListKind(k), {});
      storage_->write();
    }
  }
  loadFavoritesTileGroupModels();
  // The flag must fall before the waiting operations run, or each would find the store still
  // loading and queue itself again. They run in the order they arrived.
  loading_ = false;
  auto waiting = std::move(whileLoading_);
  whileLoading_.clear();
  for (auto& op : waiting) op();
}

// Returns true when the operation was queued, and the caller must then return at once. Operations
// may capture this, because the queue belongs to the store, but arguments passed by reference have
// to be copied.
bool FavoritesManager::afterLoading(std::function<void()> op) {
  if (!loading_) return false;
  whileLoading_.push_back(std::move(op));
  return true;
}

double FavoritesManager::expiryReference() {
  std::optional<double> reference;
  if (auto geo = AppSettings::getGeoLocationData()) {
    // The service's reply holds "server" at its top level; a reply wrapped in "geolocation" is read too.
    const platform::Value* g = platform::find(*geo, "geolocation");
    // The top level is tried first and the wrapped form second. A time that does not parse leaves
    // the reference empty, so the search goes on to the next form.
    for (const platform::Value* root : {static_cast<const platform::Value*>(&*geo), g}) {
      const platform::Value* s = root && root->is_object() ? platform::find(*root, "server") : nullptr;
      const platform::Value* t = s && s->is_object() ? platform::find(*s, "time") : nullptr;
      if (t && t->is_string()) reference = DateFormatterUtility::dateFromEMString(t->get<std::string>());
      if (reference) break;
    }
  }
  // Without a server time ever stored, the device's clock is the best reference there is.
  return reference ? *reference : platform::RunLoop::main().now();
}

FavoritesManager::Tiles FavoritesManager::filterTilesBasedOnExpiryDate(const Tiles& tiles) {
  double now = expiryReference();
  Tiles kept;
  for (const auto& t : tiles)
    if (t && (!t->expiryDate() || t->expiryDate()->secondsSince1970 > now)) kept.push_back(t);
  return kept;
}

FavoritesManager::Tiles FavoritesManager::getTopTilesTotalTiles(const Tiles& tiles, long n) {
  // A negative count is taken as 0, and one beyond the end gives the whole list: 6 asked of 2
  // tiles returns 2.
  auto count = std::min<std::size_t>(tiles.size(), std::size_t(std::max(0L, n)));
  return Tiles(tiles.begin(), tiles.begin() + long(count));
}

FavoritesManager::Tiles FavoritesManager::shownTiles(const Tiles& list, long count) {
  // The screen and the players it starts get copies: a player rewrites the video record of the tile it
  // was started from, and the store's own tiles are encoded on the worker queue.
  Tiles shown;
  for (const auto& t : getTopTilesTotalTiles(list, count)) {
    auto c = t->copy();
    c->setLinkExternal(t->linkExternal());
    c->setTileGroupPosition(t->tileGroupPosition());
    c->setTilePosition(t->tilePosition());
    shown.push_back(std::move(c));
  }
  return shown;
}

void FavoritesManager::refreshGroups() {
  // All four: a tile shared between two lists carries the stamp of the last walk that visited it.
  showGroup(topShows_, *allTopShows_, 3);
  showGroup(topVideos_, *allTopVideos_, 3);
  showGroup(topGames_, *allTopGames_, 3);
  showGroup(mostRecent_, *allMostRecent_, 6);
}

// Refills the existing group object, so whoever already holds the group sees the new tiles. The
// total is the number shown, at most count, not the length of the stored list.
void FavoritesManager::showGroup(const std::shared_ptr<TileGroupDataModel>& group, const Tiles& list, long count) {
  group->setTiles(std::make_shared<Tiles>(shownTiles(list, count)));
  group->setTilesTotal(group->tiles()->size());
}

void FavoritesManager::loadFavoritesTileGroupModels() {
  struct G {
    // Points at the member itself, because the loop replaces the group object. That is also why
    // groups_ is emptied and filled anew.
    std::shared_ptr<TileGroupDataModel>* group;
    const Tiles* list;
    long count;
    const char* title;
    const char* flow;
  } groups[] = {
      {&topShows_, allTopShows_.get(), 3, "topShows", "template"},
      {&topVideos_, allTopVideos_.get(), 3, "topVideos", "template"},
      {&topGames_, allTopGames_.get(), 3, "topGames", "template"},
      {&mostRecent_, allMostRecent_.get(), 6, "mostRecent", favoritesOnTablet() ? "float" : "template"},
  };
  groups_.clear();
  for (auto& g : groups) {
    *g.group = TileGroupDataModel::initWithArray(std::make_shared<Tiles>(shownTiles(*g.list, g.count)));
    (*g.group)->setModuleId("-1");
    (*g.group)->setTileType(1);
    (*g.group)->setTileGroupTitle(g.title);
    (*g.group)->setTileflow(g.flow);
    groups_.push_back(*g.group);
  }
}

std::vector<std::shared_ptr<TileGroupDataModel>> FavoritesManager::getTileGroupModels() const {
  // For brand 2 without a signed-in user, just the tiles with access level 0 are given out, in new
  // groups, so the store's own groups keep all their tiles.
  if (ServiceCallDM::getBrand() != 2 || ServiceCallManager::instance()->isUserAuthenticated()) return groups_;
  std::vector<std::shared_ptr<TileGroupDataModel>> open;
  for (const auto& g : groups_) {
    auto tiles = std::make_shared<Tiles>();
    for (const auto& t : *g->tiles())
      if (t->accessLevel() == 0) tiles->push_back(t);
    open.push_back(TileGroupDataModel::initWithArray(tiles));
  }
  return open;
}

// --- clearing ---

void FavoritesManager::clear() {
  if (afterLoading([this] { clear(); })) return;
  // Makes a merge that is running on the worker find its starting state outdated and begin again
  // from the cleared one.
  ++changes_;
  for (auto* list : {allTopShows_.get(), allTopVideos_.get(), allTopGames_.get(), allMostRecent_.get()})
    list->clear();
  for (const auto& g : {topShows_, topVideos_, topGames_, mostRecent_}) {
    g->setTiles(std::make_shared<Tiles>());
    g->setTilesTotal(0);
  }
  storage_->clearLists();
  storage_->replaceRecords({});
  writeShowPoints(platform::Value::object());
}

// Unlike clear(), this also carries the reset to the other devices. The local state goes first,
// because the document is written from it.
void FavoritesManager::clearFavorites() {
  if (afterLoading([this] { clearFavorites(); })) return;
  clear();
  if (container_) resetCloud();
}

// --- ranking ---

void FavoritesManager::stored(FavoritesStorage::ListKind kind, const Tiles& list) {
  storage_->setList(kind, list);
  storage_->write();
}

// Adds the points to the video and to its show, then moves the tile to its new rank. With 0 points
// it still moves ahead of the videos that have the same number.
void FavoritesManager::addTileToVideosAndAddPoint(const std::shared_ptr<TileDataModel>& tile, long points) {
  if (afterLoading([this, tile, points] { addTileToVideosAndAddPoint(tile, points); })) return;
  if (!tile) return;
  ++changes_;
  std::string id = favoritesVideoId(*tile);
  auto existing = storage_->record(id);
  // Works on a copy, so the stored record stays unchanged until setRanking replaces it.
  FavoritesDataEncoder record = existing ? *existing : FavoritesDataEncoder();
  record.setPointCount(record.pointCount() + points);
  std::string showId = tile->showDataModel() ? tile->showDataModel()->showId() : std::string();
  // A tile without a show removes the show id from the record, even if an earlier ranking had set
  // one.
  record.setShowId(showId.empty() ? std::nullopt : std::optional<std::string>(showId));
  storage_->setRanking(id, record);
  // Show points grow here and nowhere else in the ranking: "7" with 1 point becomes "8".
  // addTileToShows just reads them, so the handlers rank the video before the show.
  if (!showId.empty()) {
    platform::Value shows = AppSettings::getShowDataDictonary();
    shows[showId] = std::to_string(favoritesShowPoints(shows, showId) + points);
    writeShowPoints(shows);
  }

  auto& list = *allTopVideos_;
  for (std::size_t i = 0; i < list.size(); ++i) {
    stampFavorite(*list[i], "top videos", i);
    // An empty id matches nothing. The walk ends at the first match, which is enough while a video
    // with an id is listed at most once.
    if (!id.empty() && favoritesVideoId(*list[i]) == id) {
      list.erase(list.begin() + long(i));
      break;
    }
  }
  auto& storage = *storage_;
  // The old entry has to be gone by now. The new points are already in storage, so it would
  // otherwise be compared with itself and stay as a second entry.
  insertFavoriteRanked(list, tile, long(record.pointCount()),
                       [&](const TileDataModel& t) { return storage.points(favoritesVideoId(t)); });
  refreshGroups();
  stored(FavoritesStorage::TopVideos, list);
  scheduleCloudSave();
}

void FavoritesManager::addTileToGames(const std::shared_ptr<TileDataModel>& tile) {
  if (afterLoading([this, tile] { addTileToGames(tile); })) return;
  if (!tile) return;
  ++changes_;
  // Refers into the tile, which the shared pointer parameter keeps alive through the call.
  const std::string& id = tile->linkValue();
  auto existing = storage_->record(id);
  FavoritesDataEncoder record = existing ? *existing : FavoritesDataEncoder();
  // Every call is worth one point; unlike videos, games cannot be ranked without adding one.
  record.setPointCount(record.pointCount() + 1);
  record.setGameId(id);
  storage_->setRanking(id, record);

  auto& list = *allTopGames_;
  for (std::size_t i = 0; i < list.size(); ++i) {
    stampFavorite(*list[i], "top games", i);
    if (!id.empty() && list[i]->linkValue() == id) {
      list.erase(list.begin() + long(i));
      break;
    }
  }
  auto& storage = *storage_;
  insertFavoriteRanked(list, tile, long(record.pointCount()),
                       [&](const TileDataModel& t) { return storage.points(t.linkValue()); });
  refreshGroups();
  stored(FavoritesStorage::TopGames, list);
  scheduleCloudSave();
}

// Builds a separate tile for the show of a video or game tile, or null when there is no show or it
// has no images. The images are copied, while the show record is shared with the source tile.
std::shared_ptr<TileDataModel> FavoritesManager::showTileFromTile(const TileDataModel& tile) {
  const auto& show = tile.showDataModel();
  if (!show || !show->images() || show->images()->empty()) return nullptr;
  auto t = std::make_shared<TileDataModel>();
  t->setType(TileTypeShow);
  t->setAccessLevel(0);
  t->setWidth(1);
  t->setHeight(1);
  t->setTileId(0);
  t->setLinkValue("");
  t->setImages(std::make_shared<TileDataModel::Images>(*show->images()));
  t->setShowDataModel(show);
  return t;
}

void FavoritesManager::addTileToShows(const std::shared_ptr<TileDataModel>& tile) {
  if (afterLoading([this, tile] { addTileToShows(tile); })) return;
  if (!tile) return;
  auto showTile = showTileFromTile(*tile);
  if (!showTile) return;
  ++changes_;
  const std::string showId = showTile->showDataModel()->showId();
  // The show points are read once per ranking, not once per listed show.
  const platform::Value shows = AppSettings::getShowDataDictonary();
  // The show's current total, including what ranking the video has just added. A show without an
  // id counts as 0.
  long points = showId.empty() ? 0 : favoritesShowPoints(shows, showId);
  auto& list = *allTopShows_;
  for (std::size_t i = 0; i < list.size(); ++i) {
    stampFavorite(*list[i], "top shows", i);
    if (list[i]->showDataModel() && list[i]->showDataModel()->showId() == showId) {
      list.erase(list.begin() + long(i));
      break;
    }
  }
  insertFavoriteRanked(list, showTile, points, [&](const TileDataModel& t) {
    if (!t.showDataModel() || t.showDataModel()->showId().empty()) return 0L;
    return favoritesShowPoints(shows, t.showDataModel()->showId());
  });
  refreshGroups();
  stored(FavoritesStorage::TopShows, list);
  scheduleCloudSave();
}

void FavoritesManager::addTileToRecent(const std::shared_ptr<TileDataModel>& tile) {
  if (afterLoading([this, tile] { addTileToRecent(tile); })) return;
  if (!tile) return;
  ++changes_;
  std::string id = favoritesVideoId(*tile);
  bool isVideo = tile->videoData() != nullptr;
  auto& list = *allMostRecent_;
  // Goes through the whole list instead of stopping at the first match, so all earlier entries of
  // the item leave. After an erase the next tile has moved to index i, so the index stays.
  for (std::size_t i = 0; i < list.size();) {
    stampFavorite(*list[i], "most recent", i);
    const auto& t = *list[i];
    // A game is known by its link value: a tile without one (a show tile) never stands for a game.
    bool same = isVideo ? (t.videoData() && favoritesVideoId(t) == id)
                        : (!t.videoData() && !t.linkValue().empty() && t.linkValue() == tile->linkValue() &&
                           t.type() == tile->type());
    same = same || list[i] == tile;
    if (same) {
      list.erase(list.begin() + long(i));
      continue;
    }
    ++i;
  }
  // Order here is by time alone: the newest goes to the front, and points play no part.
  list.insert(list.begin(), tile);
  refreshGroups();
  stored(FavoritesStorage::MostRecent, list);
  scheduleCloudSave();
}

std::shared_ptr<TileDataModel> FavoritesManager::videoTileFromModel(const VideoModel& model) {
  auto t = std::make_shared<TileDataModel>();
  t->setType(TileTypeVideo);
  if (!model.expiryDate().empty()) {
    // A date that cannot be parsed leaves the tile without one, so the expiry checks keep it.
    if (auto d = DateFormatterUtility::dateFromEMString(model.expiryDate())) t->setExpiryDate(platform::Date{*d});
  }
  // Text without a leading number reads as 0, the level getTileGroupModels shows to everyone.
  t->setAccessLevel(std::strtoul(model.accessLevel().c_str(), nullptr, 10));
  t->setWidth(1);
  t->setHeight(1);
  t->setTileId(0);
  t->setLinkValue(model.videoId());
  t->setLinkType("video");
  t->setImages(std::make_shared<TileDataModel::Images>(model.images()));
  t->setShowDataModel(model.showDataModel());
  t->setVideoData(model.videoData());
  return t;
}

// One tile object goes into both the video and the recent list, so the two share its stamps. No
// points are added here; the next handler adds one and leaves the recent list alone.
void FavoritesManager::addedVideoNotification(const platform::Notification& n) {
  auto model = favoritesVideoModel(n);
  if (!model) return;
  auto tile = videoTileFromModel(*model);
  addTileToVideosAndAddPoint(tile, 0);
  addTileToRecent(tile);
  addTileToShows(tile);
}

void FavoritesManager::addedPointToVideoNotification(const platform::Notification& n) {
  auto model = favoritesVideoModel(n);
  if (!model) return;
  auto tile = videoTileFromModel(*model);
  addTileToVideosAndAddPoint(tile, 1);
  addTileToShows(tile);
}

void FavoritesManager::addedGameNotification(const platform::Notification& n) {
  auto tile = TileCellActionManager::tileFromNotification(n);
  if (!tile) return;
  addTileToGames(tile);
  addTileToRecent(tile);
}

// --- the cloud document ---

std::shared_ptr<CloudData> FavoritesManager::currentCloudData(bool withProgress) const {
  auto d = std::make_shared<CloudData>();
  d->topShowsTiles = *allTopShows_;
  d->topVideosTiles = *allTopVideos_;
  d->topGamesTiles = *allTopGames_;
  d->mostRecentTiles = *allMostRecent_;
  // Callers that write on the worker pass false and fill in the progress there, which spares the
  // main loop the decoding.
  if (withProgress) d->videoDataDictionary = storage_->records();
  d->showDataDictionary = AppSettings::getShowDataDictonary();
  // The last reset seen goes into each document this device writes. A save without it would erase
  // the stamp, and a device that had not started since the reset would never clear.
  auto seen = platform::UserDefaults::standardUserDefaults()->dateForKey(kFavoritesCloudResetSeenKey);
  if (seen) d->resetTimeStamp = *seen;
  return d;
}

void FavoritesManager::loadDocument() {
  if (!container_) return;
  auto container = *container_;
  std::weak_ptr<FavoritesManager> weak = weak_from_this();
  // Raised for each job sent to the worker and lowered when its result arrives on the main loop,
  // so it covers the time between the two as well.
  ++cloudBusy_;
  platform::WorkerQueue::global().async([weak, container] {
    auto found = container.search();
    std::vector<std::shared_ptr<CloudData>> read;
    bool unreadable = false;
    for (const auto& path : found) {
      FavoritesCloudDocument::ReadStatus status;
      if (auto d = FavoritesCloudDocument::readFile(path, &status)) {
        read.push_back(d);
      } else if (status == FavoritesCloudDocument::ReadStatus::TooLarge) {
        platform::Log::linef("Favorites: the cloud document %s is over the size limit (%zu bytes); it is not read, "
                             "and this device's favourites replace it",
                             path.c_str(), FavoritesCloudDocument::kMaxBytes);
      } else if (status == FavoritesCloudDocument::ReadStatus::Unreadable) {
        platform::Log::linef("Favorites: the cloud document %s cannot be read; it is left as it is", path.c_str());
        // Only the main document stops this run from writing. An unreadable copy under another
        // name is logged and passed over.
        unreadable = unreadable || path == container.documentPath();
      }
    }
    platform::RunLoop::main().postFromAnyThread([weak, container, found, read, unreadable] {
      auto self = weak.lock();
      if (!self) return;
      --self->cloudBusy_;
      if (found.empty()) {
        self->createCloudDoc();
        return;
      }
      if (unreadable) {
        // Written over, it would lose the other devices' favourites: this run keeps to the device.
        platform::Log::line("Favorites: the cloud document is not written in this run; favourites stay on this device");
        return;
      }
      // Copies a sync tool left beside each other are all merged, so that neither device's state is lost.
      self->mergeOffTheLoop(read, container.documentPath());
    });
  });
}

// Carries a merge to the worker and back. The archives are encoded there too, so that the main
// loop has only to store them.
struct FavoritesManager::MergeJob {
  FavoritesState state;
  std::optional<platform::Date> seen;
  std::optional<platform::Bytes> records;
  std::array<std::optional<platform::Bytes>, FavoritesStorage::kListCount> lists;
};

void FavoritesManager::mergeOffTheLoop(std::vector<std::shared_ptr<CloudData>> documents, std::string path) {
  if (afterLoading([this, documents, path] { mergeOffTheLoop(documents, path); })) return;
  auto job = std::make_shared<MergeJob>();
  job->state.topShows = *allTopShows_;
  job->state.topVideos = *allTopVideos_;
  job->state.topGames = *allTopGames_;
  job->state.mostRecent = *allMostRecent_;
  job->state.shows = AppSettings::getShowDataDictonary();
  job->seen = platform::UserDefaults::standardUserDefaults()->dateForKey(kFavoritesCloudResetSeenKey);
  // The progress dictionary is decoded on the worker.
  auto progress = std::make_shared<FavoritesStorage::Snapshot>(storage_->snapshot());
  // Both counters are read together with the state copied above. If either differs when the worker
  // is done, that state is stale and its result is thrown away.
  auto progressChanges = storage_->progressChangeCount();
  auto changes = changes_;
  std::weak_ptr<FavoritesManager> weak = weak_from_this();
  ++cloudBusy_;
  platform::WorkerQueue::global().async([weak, job, progress, progressChanges, changes, documents, path] {
    job->state.records = FavoritesStorage::resolve(*progress);
    // The documents are merged one after another into the same state, and the reset time goes
    // along from one to the next.
    for (const auto& d : documents) FavoritesMerge::merge(job->state, *d, job->seen);
    job->records = FavoritesDataEncoder::archivedDictionary(job->state.records);
    // The loop below uses the position as the list kind, so this order must match
    // FavoritesStorage::ListKind.
    const FavoritesState::Tiles* lists[] = {&job->state.topShows, &job->state.topVideos, &job->state.topGames,
                                            &job->state.mostRecent};
    for (int k = 0; k < FavoritesStorage::kListCount; ++k)
      job->lists[std::size_t(k)] = ContentRecordArchive::archivedTiles(*lists[k]);
    platform::RunLoop::main().postFromAnyThread([weak, job, progressChanges, changes, documents, path] {
      auto self = weak.lock();
      if (!self) return;
      --self->cloudBusy_;
      if (self->changes_ != changes || self->storage_->progressChangeCount() != progressChanges) {
        // The state changed while the merge ran: merge again from the new one.
        self->mergeOffTheLoop(documents, path);
        return;
      }
      self->applyMerged(std::move(job->state), job->seen, job.get());
      platform::Log::line("iCloud document opened");
      // Set only after the merge has been applied. An earlier save would have written this
      // device's unmerged state; now the merged one goes out at once.
      self->doc_ = std::make_shared<FavoritesCloudDocument>(path);
      self->saveDataToCloud();
    });
  });
}

// The same merge done at once on the calling thread, with the records decoded here. It sets no
// document and starts no cloud save.
void FavoritesManager::mergeDocument(const CloudData& data) {
  // The caller's data may be gone by the time the lists are loaded, so the waiting operation keeps
  // its own copy.
  if (afterLoading([this, copy = data] { mergeDocument(copy); })) return;
  FavoritesState state;
  state.topShows = *allTopShows_;
  state.topVideos = *allTopVideos_;
  state.topGames = *allTopGames_;
  state.mostRecent = *allMostRecent_;
  state.records = storage_->records();
  state.shows = AppSettings::getShowDataDictonary();
  auto seen = platform::UserDefaults::standardUserDefaults()->dateForKey(kFavoritesCloudResetSeenKey);
  FavoritesMerge::merge(state, data, seen);
  applyMerged(std::move(state), seen, nullptr);
}

void FavoritesManager::applyMerged(FavoritesState state, std::optional<platform::Date> resetSeen,
                                   const MergeJob* encoded) {
  ++changes_;
  auto defaults = platform::UserDefaults::standardUserDefaults();
  auto seen = defaults->dateForKey(kFavoritesCloudResetSeenKey);
  // Remembering the merged reset time is what keeps the next start from clearing this device for
  // the same reset again.
  if (resetSeen && (!seen || seen->secondsSince1970 != resetSeen->secondsSince1970))
    defaults->setDateForKey(*resetSeen, kFavoritesCloudResetSeenKey);
  struct L {
    Tiles* list;
    Tiles* merged;
    FavoritesStorage::ListKind kind;
    const char* name;
  } lists[] = {
      {allTopShows_.get(), &state.topShows, FavoritesStorage::TopShows, "top shows"},
      {allTopVideos_.get(), &state.topVideos, FavoritesStorage::TopVideos, "top videos"},
      {allTopGames_.get(), &state.topGames, FavoritesStorage::TopGames, "top games"},
      {allMostRecent_.get(), &state.mostRecent, FavoritesStorage::MostRecent, "most recent"},
  };
  for (auto& l : lists) {
    *l.list = std::move(*l.merged);
    // Tiles are shared between lists: each carries the name of the last list that stamps it.
    for (std::size_t i = 0; i < l.list->size(); ++i) stampFavorite(*(*l.list)[i], l.name, i);
    // An archive the worker prepared is stored as it is. Without one, after a merge in place or
    // when encoding gave nothing, the storage gets the tiles themselves.
    const auto& archive = encoded ? encoded->lists[std::size_t(l.kind)] : std::nullopt;
    if (archive) storage_->storeListArchive(l.kind, *archive);
    else storage_->setList(l.kind, *l.list);
  }
  storage_->replaceRecords(std::move(state.records), encoded ? encoded->records : std::nullopt);
  writeShowPoints(state.shows);
  storage_->write();
  refreshGroups();
}

void FavoritesManager::createCloudDoc() {
  if (!container_) return;
  doc_ = std::make_shared<FavoritesCloudDocument>(container_->documentPath());
  platform::Log::line("new document opened on iCloud");
  saveDataToCloud();
}

void FavoritesManager::resetCloud() {
  platform::Date now{platform::RunLoop::main().now()};
  // Noted on this device before the document is written, so that it does not take its own reset
  // for someone else's at the next start. currentCloudData reads the same key and puts the time
  // into the document.
  platform::UserDefaults::standardUserDefaults()->setDateForKey(now, kFavoritesCloudResetSeenKey);
  platform::UserDefaults::standardUserDefaults()->synchronize();
  doc_ = std::make_shared<FavoritesCloudDocument>(container_->documentPath());
  writeDocument(true);
}

void FavoritesManager::saveDataToCloud() {
  if (!doc_) return;  // the search has not finished yet
  // The write below carries everything the pending timer was waiting to save, so the timer is
  // cancelled.
  if (saveTimer_) {
    saveTimer_->invalidate();
    saveTimer_.reset();
  }
  writeDocument(false);
}

void FavoritesManager::writeDocument(bool isReset) {
  if (afterLoading([this, isReset] { writeDocument(isReset); })) return;
  if (!doc_) return;
  // One write at a time, in order: a write queued behind a reset must not land before it.
  if (writing_) {
    // However many requests arrive during a write, one more write follows, with the state as it is
    // then. It is a reset if any of them was.
    pendingWrite_ = true;
    pendingReset_ = pendingReset_ || isReset;
    return;
  }
  writing_ = true;
  // The progress dictionary of a long history is decoded on the worker, with the document's file work.
  auto progress = storage_->snapshot();
  auto data = currentCloudData(false);
  doc_->setData(data);
  // Noted when the snapshot is taken, not when the write ends, so progress stored meanwhile still
  // counts as unsaved.
  lastProgressWritten_ = storage_->progressChangeCount();
  std::string path = doc_->fileURL();
  std::weak_ptr<FavoritesManager> weak = weak_from_this();
  ++cloudBusy_;
  // The worker gets its own copy of the data and fills in the progress there. The object held by
  // doc_ is not touched off the main loop.
  platform::WorkerQueue::global().async([weak, path, copy = *data, progress, isReset]() mutable {
    copy.videoDataDictionary = FavoritesStorage::resolve(progress);
    bool ok = FavoritesCloudDocument::writeFile(path, copy, !isReset);
    platform::RunLoop::main().postFromAnyThread([weak, ok] {
      auto self = weak.lock();
      if (!self) return;
      --self->cloudBusy_;
      // Cleared before a follow-up write starts, which would otherwise only queue itself again.
      // The pending flags are likewise reset before that call.
      self->writing_ = false;
      if (ok) platform::Log::line("Favorites updated on iCloud.");
      else platform::Log::line("Favorites: the cloud document could not be written; keeping the local state");
      if (self->pendingWrite_) {
        bool reset = self->pendingReset_;
        self->pendingWrite_ = self->pendingReset_ = false;
        self->writeDocument(reset);
      }
    });
  });
}

// The first change arms the timer and later ones leave it running, so a steady stream of changes
// cannot put the save off for ever. Before the start's merge is done there is no document, and no
// timer is needed, as the merge ends with a save.
void FavoritesManager::scheduleCloudSave() {
  if (!container_ || !doc_ || saveTimer_) return;
  std::weak_ptr<FavoritesManager> weak = weak_from_this();
  saveTimer_ = platform::Timer::scheduled(kCloudSaveDelay, false, [weak](platform::Timer&) {
    auto self = weak.lock();
    if (!self) return;
    // Dropped before the save, so that a change from here on can arm a new timer.
    self->saveTimer_.reset();
    self->saveDataToCloud();
  });
}

// Catches progress that was stored without a ranking. While a save timer is armed nothing is done,
// because that save will include the progress.
void FavoritesManager::checkStoredProgress() {
  auto now = storage_->progressChangeCount();
  // The check itself runs once per delay, so writing at once keeps to one write per delay.
  if (now != lastProgressWritten_ && !saveTimer_) saveDataToCloud();
}
