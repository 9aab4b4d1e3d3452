#include "favorites/FavoritesManager.h"

#include "browse/TileCellActionManager.h"
#include "config/AppSettings.h"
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

std::string favoritesVideoId(const TileDataModel& t) { return t.videoData() ? t.videoData()->videoId() : std::string(); }

long favoritesPoints(const std::string& id) {
  if (id.empty()) return 0;
  return long(AppSettings::getVideoData(id)->pointCount());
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
  auto at = std::find_if(list.begin(), list.end(), [&](const auto& t) { return pointsOfTile(*t) <= points; });
  list.insert(at, tile);
}

std::shared_ptr<VideoModel> favoritesVideoModel(const platform::Notification& n) {
  if (!n.object) return nullptr;
  auto base = std::static_pointer_cast<QRNVideoPlayerController>(n.object);
  auto player = std::dynamic_pointer_cast<VODPlayerController>(base);
  return player ? player->videoModel() : nullptr;
}

double favoritesWatched(const std::shared_ptr<FavoritesDataEncoder>& r) {
  return r && r->lastWatchedTimeStamp() ? r->lastWatchedTimeStamp()->secondsSince1970 : -1e300;
}

}  // namespace

std::shared_ptr<FavoritesManager> FavoritesManager::sharedManager() {
  return platform::Singletons::getWith<FavoritesManager>([] {
    auto m = std::make_shared<FavoritesManager>();
    m->update();
    m->observe();
    return m;
  });
}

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
  bool reset = !firstStart && *previous != version;
  if (firstStart) {
    clear();
    AppSettings::setPreviousAppVersion(version);
    AppSettings::setShouldDeleteFromCloud(false);
  }
  if (reset) {
    // A new version starts with empty favourites, resume positions included: the records carry the
    // points that rank the lists, and a record kept without its list entry would rank it wrongly later.
    clear();
    AppSettings::setPreviousAppVersion(version);
    if (container_) {
      resetCloud();
      AppSettings::setShouldDeleteFromCloud(false);
    } else {
      AppSettings::setShouldDeleteFromCloud(true);
    }
  }
  if (container_) {
    platform::Log::linef("iCloud access at %s", container_->folder().c_str());
    if (!reset) {
      if (AppSettings::getShouldDeleteFromCloud()) {
        clear();
        resetCloud();
        AppSettings::setShouldDeleteFromCloud(false);
      } else {
        loadDocument();
      }
    }
  } else {
    platform::Log::line("No iCloud access");
  }

  std::vector<std::string> damaged;
  bool unreadable = false;
  *allTopShows_ = AppSettings::getFavoritesTopShowsTiles(&unreadable);
  if (unreadable) damaged.push_back("top shows");
  *allTopVideos_ = filterTilesBasedOnExpiryDate(AppSettings::getFavoritesTopVideosTiles(&unreadable));
  if (unreadable) damaged.push_back("top videos");
  *allTopGames_ = filterTilesBasedOnExpiryDate(AppSettings::getFavoritesTopGamesTiles(&unreadable));
  if (unreadable) damaged.push_back("top games");
  *allMostRecent_ = filterTilesBasedOnExpiryDate(AppSettings::getFavoritesMostRecentTiles(&unreadable));
  if (unreadable) damaged.push_back("most recent");
  if (!damaged.empty()) {
    std::string names;
    for (const auto& n : damaged) names += (names.empty() ? "" : ", ") + n;
    platform::Log::linef("Favorites: stored lists that cannot be read start empty: %s", names.c_str());
  }
  loadFavoritesTileGroupModels();
  if (container_) {
    // Progress the players store between rankings reaches the document too.
    lastProgressWritten_ = platform::UserDefaults::standardUserDefaults()->dataForKey("VideoDataDictionary");
    std::weak_ptr<FavoritesManager> weak = weak_from_this();
    progressCheckTimer_ = platform::Timer::scheduled(kCloudSaveDelay, true, [weak](platform::Timer&) {
      if (auto self = weak.lock()) self->checkStoredProgress();
    });
  }
}

FavoritesManager::Tiles FavoritesManager::filterTilesBasedOnExpiryDate(const Tiles& tiles) {
  std::optional<double> reference;
  if (auto geo = AppSettings::getGeoLocationData()) {
    const platform::Value* g = platform::find(*geo, "geolocation");
    const platform::Value* s = g ? platform::find(*g, "server") : nullptr;
    const platform::Value* t = s ? platform::find(*s, "time") : nullptr;
    if (t && t->is_string()) reference = DateFormatterUtility::dateFromEMString(t->get<std::string>());
  }
  // Without a server time ever stored, the device's clock is the best reference there is.
  double now = reference ? *reference : platform::RunLoop::main().now();
  Tiles kept;
  for (const auto& t : tiles)
    if (t && (!t->expiryDate() || t->expiryDate()->secondsSince1970 > now)) kept.push_back(t);
  return kept;
}

FavoritesManager::Tiles FavoritesManager::getTopTilesTotalTiles(const Tiles& tiles, long n) {
  auto count = std::min<std::size_t>(tiles.size(), std::size_t(std::max(0L, n)));
  return Tiles(tiles.begin(), tiles.begin() + long(count));
}

void FavoritesManager::showGroup(const std::shared_ptr<TileGroupDataModel>& group, const Tiles& list, long count) {
  group->setTiles(std::make_shared<Tiles>(getTopTilesTotalTiles(list, count)));
  group->setTilesTotal(group->tiles()->size());
}

void FavoritesManager::loadFavoritesTileGroupModels() {
  struct G {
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
    *g.group = TileGroupDataModel::initWithArray(std::make_shared<Tiles>(getTopTilesTotalTiles(*g.list, g.count)));
    (*g.group)->setModuleId("-1");
    (*g.group)->setTileType(1);
    (*g.group)->setTileGroupTitle(g.title);
    (*g.group)->setTileflow(g.flow);
    groups_.push_back(*g.group);
  }
}

std::vector<std::shared_ptr<TileGroupDataModel>> FavoritesManager::getTileGroupModels() const {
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
  for (auto* list : {allTopShows_.get(), allTopVideos_.get(), allTopGames_.get(), allMostRecent_.get()})
    list->clear();
  for (const auto& g : {topShows_, topVideos_, topGames_, mostRecent_}) {
    g->setTiles(std::make_shared<Tiles>());
    g->setTilesTotal(0);
  }
  AppSettings::setFavoritesTopShowsTiles({});
  AppSettings::setFavoritesTopVideosTiles({});
  AppSettings::setFavoritesTopGamesTiles({});
  AppSettings::setFavoritesMostRecentTiles({});
  AppSettings::setVideoDataDictionary({});
  AppSettings::setShowDataDictonary(platform::Value::object());
}

void FavoritesManager::clearFavorites() {
  clear();
  if (container_) resetCloud();
}

// --- ranking ---

void FavoritesManager::addTileToVideosAndAddPoint(const std::shared_ptr<TileDataModel>& tile, long points) {
  if (!tile) return;
  std::string id = favoritesVideoId(*tile);
  auto record = AppSettings::getVideoData(id);
  record->setPointCount(record->pointCount() + points);
  std::string showId = tile->showDataModel() ? tile->showDataModel()->showId() : std::string();
  record->setShowId(showId.empty() ? std::nullopt : std::optional<std::string>(showId));
  AppSettings::setVideoWithData(id, record);
  if (!showId.empty()) AppSettings::setShowWithPoints(showId, AppSettings::getShowPoints(showId) + points);

  auto& list = *allTopVideos_;
  for (std::size_t i = 0; i < list.size(); ++i) {
    stampFavorite(*list[i], "top videos", i);
    if (!id.empty() && favoritesVideoId(*list[i]) == id) {
      list.erase(list.begin() + long(i));
      break;
    }
  }
  insertFavoriteRanked(list, tile, long(record->pointCount()), [](const TileDataModel& t) { return favoritesPoints(favoritesVideoId(t)); });
  showGroup(topVideos_, list, 3);
  AppSettings::setFavoritesTopVideosTiles(list);
  scheduleCloudSave();
}

void FavoritesManager::addTileToGames(const std::shared_ptr<TileDataModel>& tile) {
  if (!tile) return;
  const std::string& id = tile->linkValue();
  auto record = AppSettings::getVideoData(id);
  record->setPointCount(record->pointCount() + 1);
  record->setGameId(id);
  AppSettings::setVideoWithData(id, record);

  auto& list = *allTopGames_;
  for (std::size_t i = 0; i < list.size(); ++i) {
    stampFavorite(*list[i], "top games", i);
    if (!id.empty() && list[i]->linkValue() == id) {
      list.erase(list.begin() + long(i));
      break;
    }
  }
  insertFavoriteRanked(list, tile, long(record->pointCount()), [](const TileDataModel& t) { return favoritesPoints(t.linkValue()); });
  showGroup(topGames_, list, 3);
  AppSettings::setFavoritesTopGamesTiles(list);
  scheduleCloudSave();
}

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
  if (!tile) return;
  auto showTile = showTileFromTile(*tile);
  if (!showTile) return;
  const std::string showId = showTile->showDataModel()->showId();
  long points = showId.empty() ? 0 : AppSettings::getShowPoints(showId);
  auto& list = *allTopShows_;
  for (std::size_t i = 0; i < list.size(); ++i) {
    stampFavorite(*list[i], "top shows", i);
    if (list[i]->showDataModel() && list[i]->showDataModel()->showId() == showId) {
      list.erase(list.begin() + long(i));
      break;
    }
  }
  insertFavoriteRanked(list, showTile, points, [](const TileDataModel& t) {
    if (!t.showDataModel() || t.showDataModel()->showId().empty()) return 0L;
    return AppSettings::getShowPoints(t.showDataModel()->showId());
  });
  showGroup(topShows_, list, 3);
  AppSettings::setFavoritesTopShowsTiles(list);
  scheduleCloudSave();
}

void FavoritesManager::addTileToRecent(const std::shared_ptr<TileDataModel>& tile) {
  if (!tile) return;
  std::string id = favoritesVideoId(*tile);
  bool isVideo = tile->videoData() != nullptr;
  auto& list = *allMostRecent_;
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
  list.insert(list.begin(), tile);
  showGroup(mostRecent_, list, 6);
  AppSettings::setFavoritesMostRecentTiles(list);
  scheduleCloudSave();
}

std::shared_ptr<TileDataModel> FavoritesManager::videoTileFromModel(const VideoModel& model) {
  auto t = std::make_shared<TileDataModel>();
  t->setType(TileTypeVideo);
  if (!model.expiryDate().empty()) {
    if (auto d = DateFormatterUtility::dateFromEMString(model.expiryDate())) t->setExpiryDate(platform::Date{*d});
  }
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

std::shared_ptr<CloudData> FavoritesManager::currentCloudData() const {
  auto d = std::make_shared<CloudData>();
  d->topShowsTiles = *allTopShows_;
  d->topVideosTiles = *allTopVideos_;
  d->topGamesTiles = *allTopGames_;
  d->mostRecentTiles = *allMostRecent_;
  d->videoDataDictionary = AppSettings::getVideoDataDictionary();
  d->showDataDictionary = AppSettings::getShowDataDictonary();
  auto seen = platform::UserDefaults::standardUserDefaults()->dateForKey(kFavoritesCloudResetSeenKey);
  if (seen) d->resetTimeStamp = *seen;
  return d;
}

void FavoritesManager::loadDocument() {
  if (!container_) return;
  auto container = *container_;
  std::weak_ptr<FavoritesManager> weak = weak_from_this();
  ++cloudBusy_;
  platform::WorkerQueue::global().async([weak, container] {
    auto found = container.search();
    std::vector<std::shared_ptr<CloudData>> read;
    for (const auto& path : found)
      if (auto d = FavoritesCloudDocument::readFile(path)) read.push_back(d);
    platform::RunLoop::main().postFromAnyThread([weak, container, found, read] {
      auto self = weak.lock();
      if (!self) return;
      --self->cloudBusy_;
      if (found.empty()) {
        self->createCloudDoc();
        return;
      }
      // Copies a sync tool left beside each other are all merged, so that neither device's state is lost.
      for (const auto& d : read) self->mergeDocument(*d);
      platform::Log::line("iCloud document opened");
      self->doc_ = std::make_shared<FavoritesCloudDocument>(container.documentPath());
      self->saveDataToCloud();
    });
  });
}

void FavoritesManager::mergeDocument(const CloudData& data) {
  auto seen = platform::UserDefaults::standardUserDefaults()->dateForKey(kFavoritesCloudResetSeenKey);
  if (data.resetTimeStamp && (!seen || data.resetTimeStamp->secondsSince1970 > seen->secondsSince1970)) {
    // Another device cleared its favourites since this one last looked: clear here as well, once.
    clear();
    platform::UserDefaults::standardUserDefaults()->setDateForKey(*data.resetTimeStamp, kFavoritesCloudResetSeenKey);
  }
  // The records as they were before the replays, which add points of their own.
  auto localRecords = AppSettings::getVideoDataDictionary();
  auto localShows = AppSettings::getShowDataDictonary();
  for (auto it = data.topShowsTiles.rbegin(); it != data.topShowsTiles.rend(); ++it)
    if (*it) addTileToShows(*it);
  for (auto it = data.topVideosTiles.rbegin(); it != data.topVideosTiles.rend(); ++it)
    if (*it) addTileToVideosAndAddPoint(*it, 1);
  for (auto it = data.topGamesTiles.rbegin(); it != data.topGamesTiles.rend(); ++it)
    if (*it) addTileToGames(*it);
  for (auto it = data.mostRecentTiles.rbegin(); it != data.mostRecentTiles.rend(); ++it)
    if (*it) addTileToRecent(*it);

  // Per record, the one watched later wins; a record only one side has is kept.
  auto merged = AppSettings::getVideoDataDictionary();
  auto pick = [&](const std::string& key) -> std::shared_ptr<FavoritesDataEncoder> {
    std::shared_ptr<FavoritesDataEncoder> mine, theirs;
    for (const auto& [k, r] : localRecords)
      if (k == key) mine = r;
    for (const auto& [k, r] : data.videoDataDictionary)
      if (k == key) theirs = r;
    if (mine && theirs) return favoritesWatched(theirs) > favoritesWatched(mine) ? theirs : mine;
    return mine ? mine : theirs;
  };
  for (auto& [key, record] : merged)
    if (auto chosen = pick(key)) record = chosen;
  for (const auto& [key, record] : data.videoDataDictionary) {
    bool present = std::any_of(merged.begin(), merged.end(), [&](const auto& e) { return e.first == key; });
    if (!present) merged.emplace_back(key, record);
  }
  AppSettings::setVideoDataDictionary(merged);
  // Show points have no time: the larger count of the two sides stays.
  platform::Value shows = localShows.is_object() ? localShows : platform::Value::object();
  if (data.showDataDictionary.is_object()) {
    for (auto it = data.showDataDictionary.begin(); it != data.showDataDictionary.end(); ++it) {
      if (!it->is_string()) continue;
      long theirs = std::strtol(it->get<std::string>().c_str(), nullptr, 10);
      const platform::Value* mine = platform::find(shows, it.key());
      long ours = mine && mine->is_string() ? std::strtol(mine->get<std::string>().c_str(), nullptr, 10) : 0;
      if (!mine || theirs > ours) shows[it.key()] = std::to_string(theirs);
    }
  }
  AppSettings::setShowDataDictonary(shows);
  // The replays ranked with the points they added; rank once more on the merged points.
  auto byPoints = [](Tiles& list, auto pointsOfTile) {
    std::stable_sort(list.begin(), list.end(),
                     [&](const auto& a, const auto& b) { return pointsOfTile(*a) > pointsOfTile(*b); });
  };
  byPoints(*allTopVideos_, [](const TileDataModel& t) { return favoritesPoints(favoritesVideoId(t)); });
  byPoints(*allTopGames_, [](const TileDataModel& t) { return favoritesPoints(t.linkValue()); });
  byPoints(*allTopShows_, [](const TileDataModel& t) {
    return t.showDataModel() && !t.showDataModel()->showId().empty()
               ? AppSettings::getShowPoints(t.showDataModel()->showId())
               : 0L;
  });
  AppSettings::setFavoritesTopShowsTiles(*allTopShows_);
  AppSettings::setFavoritesTopVideosTiles(*allTopVideos_);
  AppSettings::setFavoritesTopGamesTiles(*allTopGames_);
  showGroup(topShows_, *allTopShows_, 3);
  showGroup(topVideos_, *allTopVideos_, 3);
  showGroup(topGames_, *allTopGames_, 3);
}

void FavoritesManager::createCloudDoc() {
  if (!container_) return;
  doc_ = std::make_shared<FavoritesCloudDocument>(container_->documentPath());
  platform::Log::line("new document opened on iCloud");
  saveDataToCloud();
}

void FavoritesManager::resetCloud() {
  platform::Date now{platform::RunLoop::main().now()};
  platform::UserDefaults::standardUserDefaults()->setDateForKey(now, kFavoritesCloudResetSeenKey);
  platform::UserDefaults::standardUserDefaults()->synchronize();
  doc_ = std::make_shared<FavoritesCloudDocument>(container_->documentPath());
  writeDocument(true);
}

void FavoritesManager::saveDataToCloud() {
  if (!doc_) return;  // the search has not finished yet
  if (saveTimer_) {
    saveTimer_->invalidate();
    saveTimer_.reset();
  }
  writeDocument(false);
}

void FavoritesManager::writeDocument(bool isReset) {
  if (!doc_) return;
  // One write at a time, in order: a write queued behind a reset must not land before it.
  if (writing_) {
    pendingWrite_ = true;
    pendingReset_ = pendingReset_ || isReset;
    return;
  }
  writing_ = true;
  auto data = currentCloudData();
  doc_->setData(data);
  lastProgressWritten_ = platform::UserDefaults::standardUserDefaults()->dataForKey("VideoDataDictionary");
  std::string path = doc_->fileURL();
  std::weak_ptr<FavoritesManager> weak = weak_from_this();
  ++cloudBusy_;
  platform::WorkerQueue::global().async([weak, path, copy = *data, isReset] {
    bool ok = FavoritesCloudDocument::writeFile(path, copy, !isReset);
    platform::RunLoop::main().postFromAnyThread([weak, ok] {
      auto self = weak.lock();
      if (!self) return;
      --self->cloudBusy_;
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

void FavoritesManager::scheduleCloudSave() {
  if (!container_ || !doc_ || saveTimer_) return;
  std::weak_ptr<FavoritesManager> weak = weak_from_this();
  saveTimer_ = platform::Timer::scheduled(kCloudSaveDelay, false, [weak](platform::Timer&) {
    auto self = weak.lock();
    if (!self) return;
    self->saveTimer_.reset();
    self->saveDataToCloud();
  });
}

void FavoritesManager::checkStoredProgress() {
  auto now = platform::UserDefaults::standardUserDefaults()->dataForKey("VideoDataDictionary");
  // The check itself runs once per delay, so writing at once keeps to one write per delay.
  if (now != lastProgressWritten_ && !saveTimer_) saveDataToCloud();
}
