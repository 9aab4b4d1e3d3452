// The settings store's viewing-progress records.

#include "config/AppSettings.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"

namespace {

constexpr const char* kVideoDataDictionaryKey = "VideoDataDictionary";

std::shared_ptr<FavoritesDataEncoder> findRecord(const FavoritesDataEncoder::Dictionary& d, const std::string& id) {
  for (const auto& [key, record] : d)
    if (key == id) return record;
  return nullptr;
}

}  // namespace

FavoritesDataEncoder::Dictionary AppSettings::getVideoDataDictionary() {
  auto defaults = platform::UserDefaults::standardUserDefaults();
  auto data = defaults->dataForKey(kVideoDataDictionaryKey);
  if (!data || data->empty()) return {};
  auto dictionary = FavoritesDataEncoder::unarchivedDictionary(*data);
  if (!dictionary) {
    platform::Log::line("AppSettings: the stored viewing progress cannot be read; starting afresh");
    return {};
  }
  return *dictionary;
}

void AppSettings::setVideoDataDictionary(const FavoritesDataEncoder::Dictionary& dictionary) {
  auto data = FavoritesDataEncoder::archivedDictionary(dictionary);
  if (!data) return;  // nothing that cannot be read back is written over the stored progress
  auto defaults = platform::UserDefaults::standardUserDefaults();
  defaults->setDataForKey(*data, kVideoDataDictionaryKey);
  defaults->synchronize();
}

std::shared_ptr<FavoritesDataEncoder> AppSettings::getVideoData(const std::string& videoId) {
  if (auto record = findRecord(getVideoDataDictionary(), videoId)) return record;
  return std::make_shared<FavoritesDataEncoder>();
}

void AppSettings::setVideoWithData(const std::string& videoId, const std::shared_ptr<FavoritesDataEncoder>& data) {
  if (videoId.empty() || !data) return;
  auto dictionary = getVideoDataDictionary();
  bool replaced = false;
  for (auto& [key, record] : dictionary) {
    if (key != videoId) continue;
    record = data;
    replaced = true;
  }
  if (!replaced) dictionary.emplace_back(videoId, data);
  setVideoDataDictionary(dictionary);
}

long AppSettings::getProgressForVideo(const std::string& videoId) {
  auto record = findRecord(getVideoDataDictionary(), videoId);
  return record ? long(record->currentProgress()) : 0;
}

void AppSettings::setProgressForVideoWithProgress(const std::string& videoId, long progress) {
  auto record = getVideoData(videoId);
  record->setCurrentProgress(progress);
  setVideoWithData(videoId, record);
}

void AppSettings::setLastWatchedTimeStampForVideoTimeStamp(const std::string& videoId, platform::Date timeStamp) {
  auto record = getVideoData(videoId);
  record->setLastWatchedTimeStamp(timeStamp);
  setVideoWithData(videoId, record);
}
