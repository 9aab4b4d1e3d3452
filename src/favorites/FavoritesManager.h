#pragma once
// The favourites store: turns viewing activity into four ranked tile lists (top shows, top videos, top
// games, most recent), keeps them in the user defaults and mirrors its whole state into the shared cloud
// document when the deployment names a cloud folder. Nobody marks a favourite by hand: a video counts once
// it has played for 10 seconds, a game once its tile is tapped. Everything runs on the main thread.

#include "config/TileDataModel.h"
#include "config/TileGroupDataModel.h"
#include "favorites/FavoritesCloudDocument.h"
#include "favorites/FavoritesMerge.h"
#include "favorites/FavoritesStorage.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VideoModel;

// Posted by the cast progress monitor while a cast video plays.
inline constexpr const char* kSaveProgressToFavorites = "SaveProgressToFavorites";

class FavoritesManager : public std::enable_shared_from_this<FavoritesManager> {
 public:
  using Tiles = TileGroupDataModel::Tiles;

  // Local changes reach the cloud document at most once in this many seconds (longer than the cast
  // monitor's five-second tick, so that a cast does not rewrite the document at every tick).
  static constexpr double kCloudSaveDelay = 15.0;

  // Made on the first call (start sequence and observers), then the same store for the process.
  static std::shared_ptr<FavoritesManager> sharedManager();
  FavoritesManager();
  ~FavoritesManager();

  // The four groups for the screen, in the order top shows, top videos, top games, most recent; on the
  // third brand while nobody is signed in, only the tiles open to everyone.
  std::vector<std::shared_ptr<TileGroupDataModel>> getTileGroupModels() const;
  // Forgets everything, then writes the empty state into the cloud document as a reset.
  void clearFavorites();
  // Forgets the four lists, every viewing-progress record and all show points.
  void clear();

  void addTileToVideosAndAddPoint(const std::shared_ptr<TileDataModel>& tile, long points);
  void addTileToGames(const std::shared_ptr<TileDataModel>& tile);
  void addTileToShows(const std::shared_ptr<TileDataModel>& tile);
  void addTileToRecent(const std::shared_ptr<TileDataModel>& tile);

  static Tiles getTopTilesTotalTiles(const Tiles& tiles, long n);
  // Copies of the first n tiles, for the groups.
  static Tiles shownTiles(const Tiles& list, long n);
  // Without the tiles whose expiry is not later than the server time of the stored geolocation reply.
  static Tiles filterTilesBasedOnExpiryDate(const Tiles& tiles);
  void loadFavoritesTileGroupModels();

  // The tiles the store builds.
  static std::shared_ptr<TileDataModel> videoTileFromModel(const VideoModel& model);
  static std::shared_ptr<TileDataModel> showTileFromTile(const TileDataModel& tile);

  // Notification handlers.
  void addedVideoNotification(const platform::Notification& notification);
  void addedPointToVideoNotification(const platform::Notification& notification);
  void addedGameNotification(const platform::Notification& notification);

  // The cloud document (absent without a cloud folder).
  void loadDocument();
  void createCloudDoc();
  // Writes the current state into the document now (when one is open).
  void saveDataToCloud();
  // Asks for a write after a local change; several changes within kCloudSaveDelay make one write.
  void scheduleCloudSave();
  // The state as a document's content (without the progress dictionary: the write adds it on the worker).
  std::shared_ptr<CloudData> currentCloudData(bool withProgress = true) const;
  // Merges an opened document into the store now, on the calling thread (tests; the start merges its
  // documents on the worker queue).
  void mergeDocument(const CloudData& data);
  bool hasCloudContainer() const { return container_.has_value(); }
  const std::shared_ptr<FavoritesCloudDocument>& doc() const { return doc_; }
  // True while a read, merge or write of the document runs on its worker.
  bool isCloudBusy() const { return cloudBusy_ > 0; }
  // True while the store's own lists and records are being read at start or written (a long history is
  // decoded and encoded off the loop; what happens meanwhile waits for the lists).
  bool isStoring() const { return loading_ || storage_->isWriting(); }
  // Stored lists and progress of more bytes than this are read at start on the worker queue.
  static constexpr std::size_t kInlineLoadBytes = 256 * 1024;

  const Tiles& allTopShows() const { return *allTopShows_; }
  const Tiles& allTopVideos() const { return *allTopVideos_; }
  const Tiles& allTopGames() const { return *allTopGames_; }
  const Tiles& allMostRecent() const { return *allMostRecent_; }
  const std::shared_ptr<TileGroupDataModel>& topShows() const { return topShows_; }
  const std::shared_ptr<TileGroupDataModel>& topVideos() const { return topVideos_; }
  const std::shared_ptr<TileGroupDataModel>& topGames() const { return topGames_; }
  const std::shared_ptr<TileGroupDataModel>& mostRecent() const { return mostRecent_; }
  const std::vector<std::shared_ptr<TileGroupDataModel>>& favoritesTileGroupDataModels() const { return groups_; }

 private:
  void update();
  void observe();
  void resetCloud();
  void openDocumentAt(const std::string& path);
  void writeDocument(bool isReset);
  void checkStoredProgress();
  struct Loaded;
  void loadLists(bool newVersion);
  void listsLoaded(Loaded& loaded, bool newVersion);
  // True when the lists are still being read: `op` then runs once they are there.
  bool afterLoading(std::function<void()> op);
  static double expiryReference();
  // The state the merge starts from, and the merged state put back (with the lists and records encoded).
  struct MergeJob;
  void mergeOffTheLoop(std::vector<std::shared_ptr<CloudData>> documents, std::string path);
  void applyMerged(FavoritesState state, std::optional<platform::Date> resetSeen, const MergeJob* encoded);
  void stored(FavoritesStorage::ListKind kind, const Tiles& list);
  void showGroup(const std::shared_ptr<TileGroupDataModel>& group, const Tiles& list, long count);
  void refreshGroups();

  std::shared_ptr<Tiles> allTopShows_ = std::make_shared<Tiles>();
  std::shared_ptr<Tiles> allTopVideos_ = std::make_shared<Tiles>();
  std::shared_ptr<Tiles> allTopGames_ = std::make_shared<Tiles>();
  std::shared_ptr<Tiles> allMostRecent_ = std::make_shared<Tiles>();
  std::shared_ptr<TileGroupDataModel> topShows_, topVideos_, topGames_, mostRecent_;
  std::vector<std::shared_ptr<TileGroupDataModel>> groups_;

  std::shared_ptr<FavoritesStorage> storage_ = std::make_shared<FavoritesStorage>();
  // Counts the local changes, so that a merge made off the loop is put back only over the state it began from.
  std::uint64_t changes_ = 0;
  std::optional<FavoritesCloudContainer> container_;
  std::shared_ptr<FavoritesCloudDocument> doc_;
  std::shared_ptr<platform::Timer> saveTimer_, progressCheckTimer_;
  std::uint64_t lastProgressWritten_ = 0;  // the progress dictionary's change count at the last write
  int cloudBusy_ = 0;
  bool writing_ = false, pendingWrite_ = false, pendingReset_ = false;
  bool started_ = false;
  bool loading_ = false;
  std::vector<std::function<void()>> whileLoading_;
};
