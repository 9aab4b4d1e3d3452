#pragma once
// The document that carries the favourites and the viewing progress between the viewer's devices:
// "myFavorites.dox" in the "Documents" folder of a cloud folder that the deployment names
// (ZELVOR_FAVORITES_CLOUD_DIR) and that a sync tool of the user's keeps in step between devices. Without
// such a folder there is no container and the favourites stay on the device.
//
// The file is one keyed archive whose root is a CloudData. Files are read and written whole, under the
// document's store lock, through a temporary file and a rename, so that no reader ever sees half a write.

#include "config/TileDataModel.h"
#include "favorites/FavoritesDataEncoder.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CloudData : public platform::Coding {
 public:
  using Tiles = std::vector<std::shared_ptr<TileDataModel>>;

  std::string className() const override { return "CloudData"; }
  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  static std::shared_ptr<CloudData> initWithCoder(platform::KeyedUnarchiver& coder);

  // The document's content from a file's bytes: an empty file is a new, empty CloudData; nullptr for
  // bytes that are not such an archive.
  static std::shared_ptr<CloudData> fromContents(const platform::Bytes& contents);
  std::optional<platform::Bytes> contents() const;

  // A document written by a concurrent writer since this one was read: per record the later last-watched
  // time wins, show points keep the larger count, and list items this content lacks are kept behind its
  // own. A reset of ours newer than the other's keeps nothing of the other's older state; a reset of
  // theirs that we have not seen keeps their document as it is.
  void mergeUnseenFrom(const CloudData& other);

  Tiles topShowsTiles, topVideosTiles, topGamesTiles, mostRecentTiles;
  FavoritesDataEncoder::Dictionary videoDataDictionary;
  platform::Value showDataDictionary = platform::Value::object();
  // When the favourites were last reset on any device; none when never. An empty document without it
  // is simply empty and clears nothing.
  std::optional<platform::Date> resetTimeStamp;

  bool listsAreEmpty() const {
    return topShowsTiles.empty() && topVideosTiles.empty() && topGamesTiles.empty() && mostRecentTiles.empty();
  }
};

// The configured cloud folder.
class FavoritesCloudContainer {
 public:
  static constexpr const char* kDocumentName = "myFavorites.dox";
  static constexpr const char* kEnvironmentVariable = "ZELVOR_FAVORITES_CLOUD_DIR";

  // The container of the deployment's setting; nullopt when none is set or it is not a folder.
  static std::optional<FavoritesCloudContainer> defaultContainer();
  // Tests name the folder themselves (nullopt: back to the setting).
  static void setFolderForTesting(std::optional<std::string> folder);

  explicit FavoritesCloudContainer(std::string folder) : folder_(std::move(folder)) {}
  const std::string& folder() const { return folder_; }
  std::string documentsFolder() const { return folder_ + "/Documents"; }
  std::string documentPath() const { return documentsFolder() + "/" + kDocumentName; }
  // Every file named like the document under the documents folder (the search); blocking, for a worker.
  std::vector<std::string> search() const;

 private:
  std::string folder_;
};

// The document's file operations; blocking, run on a worker thread.
class FavoritesCloudDocument {
 public:
  explicit FavoritesCloudDocument(std::string path) : path_(std::move(path)), data_(std::make_shared<CloudData>()) {}
  const std::string& fileURL() const { return path_; }
  const std::shared_ptr<CloudData>& data() const { return data_; }
  void setData(std::shared_ptr<CloudData> d) { data_ = std::move(d); }

  // A document larger than this is not read (it could exhaust memory); a write replaces it.
  static constexpr std::size_t kMaxBytes = 64u << 20;
  enum class ReadStatus { Ok, Missing, TooLarge, Unreadable };

  // The file's content; a file that does not decode logs "Error reading from icloud" and reads as empty.
  // nullptr when there is nothing to read: a missing file, one over kMaxBytes, one that cannot be read
  // (no permission, no lock); `status` says which.
  static std::shared_ptr<CloudData> readFile(const std::string& path, ReadStatus* status = nullptr);
  // Writes `data`; with `merge`, under the same lock, first folds in what another writer put there since.
  // A document that exists but cannot be read is never written over (false); one over kMaxBytes is
  // replaced, with a console line.
  static bool writeFile(const std::string& path, CloudData data, bool merge);

  // Tests: a smaller size limit, and documents that cannot be read (as without permission, which a test
  // running as root cannot otherwise see). They last until set back.
  static void setMaxBytesForTesting(std::optional<std::size_t> maxBytes);
  static void setUnreadableForTesting(bool unreadable);

 private:
  std::string path_;
  std::shared_ptr<CloudData> data_;
};
