// The settings store's viewing-progress records, kept by the run's one decoded copy (VideoProgressStore).

#include "config/AppSettings.h"
#include "config/VideoProgressStore.h"

FavoritesDataEncoder::Dictionary AppSettings::getVideoDataDictionary() {
  return VideoProgressStore::shared()->dictionary();
}

// Replaces the whole set of records; to change one video use setVideoWithData or the two setters
// below.
void AppSettings::setVideoDataDictionary(const FavoritesDataEncoder::Dictionary& dictionary) {
  VideoProgressStore::shared()->replace(dictionary);
}

std::shared_ptr<FavoritesDataEncoder> AppSettings::getVideoData(const std::string& videoId) {
  // A copy: what the caller changes reaches the store only through setVideoWithData.
  if (auto record = VideoProgressStore::shared()->record(videoId)) return std::make_shared<FavoritesDataEncoder>(*record);
  // An unknown id gives a new blank record, never null. It is not added to the store until the
  // caller passes it to setVideoWithData.
  return std::make_shared<FavoritesDataEncoder>();
}

void AppSettings::setVideoWithData(const std::string& videoId, const std::shared_ptr<FavoritesDataEncoder>& data) {
  // The null check must come before the dereference below. An empty id is dropped silently, so the
  // caller gets no sign that nothing was stored.
  if (videoId.empty() || !data) return;
  VideoProgressStore::shared()->setRecord(videoId, *data);
}

long AppSettings::getProgressForVideo(const std::string& videoId) {
  auto record = VideoProgressStore::shared()->record(videoId);
  // A video without a record and one stopped at 0 both read as 0.
  return record ? long(record->currentProgress()) : 0;
}

void AppSettings::setProgressForVideoWithProgress(const std::string& videoId, long progress) {
  VideoProgressStore::shared()->setProgress(videoId, progress);
}

void AppSettings::setLastWatchedTimeStampForVideoTimeStamp(const std::string& videoId, platform::Date timeStamp) {
  VideoProgressStore::shared()->setLastWatched(videoId, timeStamp);
}
