/*
 * Carries an on-demand video from the service's replies to the cast receiver, in steps between
 * which the caller sends its own requests. The video reply becomes a record, also kept in
 * VideoManager as the current one; that record decides which play manifest to ask for and supplies
 * the ids. The manifest reply then gives the stream's address, subtitle, start time and analytics
 * for the load. The functions keep no state of their own.
 */
#include "cast/ui/ChromecastVideoLoader.h"

#include "cast/progress/ChromecastVideoProgressManager.h"
#include "cast/ui/ChromecastManager.h"
#include "config/ValueReading.h"
#include "playback/VideoManager.h"

std::shared_ptr<VideoOnDemandDataModel> ChromecastVideoLoader::adoptVideoRecordOfReply(const platform::Value& reply) {
  // A count of zero or less ends here, even if the reply has a "video" entry.
  if (!reply.is_object() || ValueReading::integerValue(ValueReading::path(reply, "count")) <= 0) return nullptr;
  const platform::Value* videos = ValueReading::path(reply, "video");
  const platform::Value* first = nullptr;
  // "video" may be a list or a single object; both lead to one record, and an empty list to none.
  if (videos && videos->is_array() && !videos->empty()) first = &(*videos)[0];
  else if (videos && videos->is_object()) first = videos;
  if (!first || !first->is_object()) return nullptr;
  auto record = VideoOnDemandDataModel::initWithDictionary(*first);
  if (!record || !record->videoModel()) return nullptr;
  // Set only once the record and its video model exist, so an unusable reply leaves the earlier
  // current record in place.
  VideoManager::instance()->setVideoOnDemandModel(record);
  return record;
}

unsigned long ChromecastVideoLoader::playManifestKindForRecord(const std::shared_ptr<VideoOnDemandDataModel>& record) {
  const bool free = record && record->videoModel() && record->videoModel()->accessLevel() == "0";
  return free ? ChromecastDataModel::kPlayManifestRequest : ChromecastDataModel::kPlayManifestAuthorized;
}

std::optional<std::string> ChromecastVideoLoader::showIdOfRecord(const std::shared_ptr<VideoOnDemandDataModel>& record) {
  if (!record || !record->videoModel() || !record->videoModel()->showDataModel()) return std::nullopt;
  return record->videoModel()->showDataModel()->showId();
}

std::optional<std::string> ChromecastVideoLoader::videoIdOfRecord(const std::shared_ptr<VideoOnDemandDataModel>& record) {
  if (!record || !record->videoModel()) return std::nullopt;
  return record->videoModel()->videoId();
}

void ChromecastVideoLoader::loadOnReceiver(const ChromecastDataModel& model, const platform::Value& reply,
                                           const std::optional<std::string>& title, double contentStartSeconds) {
  auto url = ValueReading::text(reply.is_object() ? ValueReading::path(reply, "playmanifest.video.assets.asset.$") : nullptr);
  auto subTitle = ValueReading::text(reply.is_object() ? ValueReading::path(reply, "playmanifest.video.title") : nullptr);
  auto facade = VideoManager::instance();
  facade->setIsLiveVideo(false);
  // Must come before the start time is computed, which goes through the progress manager.
  facade->startChromecastProgressMonitoringIfNeeded();
  // Saved progress is content time; the receiver plays the stitched stream, ads included.
  const double start = facade->videoProgressManager()->startingCastTimeForVODatTimePlayManifest(contentStartSeconds, reply);
  auto analytics = facade->buildChromecastAnalyticsDataLiveStream(reply, false);
  ChromecastManager::sharedInstance()
      ->loadVideoImageURLThumbnailURLTitleSubTitleMimeTypeStartTimeAutoPlayPlaymanifestAnalyticDataLiveStream(
          url.value_or(""), model.castingImage(), model.castingThumb(), title, subTitle, "video/mp4", start, true, reply,
          analytics, false);
}
