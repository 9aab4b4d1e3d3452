/*
 * Describes one video for the receiver in two stages. The factory copies its inputs and settles
 * the stream type and video id at once. mediaMetadata() later derives titles, images, duration and
 * custom data together and keeps them, so later calls return the stored result.
 */
#include "cast/core/ChromecastReceiverMedia.h"

#include <cstdlib>

// Fractions are cut toward zero, so 719.9 gives 719. Text is read as far as it forms a number:
// "1280" gives 1280, "12px" gives 12, and text with no leading number gives 0.
long chromecastIntegerValue(const platform::Value* v) {
  if (!v) return 0;
  if (v->is_number()) return static_cast<long>(v->get<double>());
  if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
  if (v->is_string()) return std::strtol(v->get_ref<const std::string&>().c_str(), nullptr, 10);
  return 0;
}

// An integer id becomes text so that it compares equal to the same id sent as a string. A
// fractional number, another type or a missing path yields no id.
std::optional<std::string> chromecastManifestVideoId(const platform::Value& reply) {
  auto* id = platform::findPath(reply, "playmanifest.video.@id");
  if (id && id->is_string()) return id->get<std::string>();
  if (id && id->is_number_integer()) return std::to_string(id->get<long>());
  return std::nullopt;
}

std::shared_ptr<ChromecastReceiverMedia>
ChromecastReceiverMedia::initWithVideoThumbnailDataImageDataTitleSubtitleMimeTypeStartTimeAutoPlayPlaymanifestDataAnalyticDataLiveStream(
    const std::string& video, const platform::Value& thumbnailData, const platform::Value& imageData,
    const std::optional<std::string>& title, const std::optional<std::string>& subtitle, const std::string& mimeType,
    double startTime, bool autoPlay, const platform::Value& playmanifestData, const platform::Value& analyticData,
    bool liveStream) {
  auto m = std::make_shared<ChromecastReceiverMedia>();
  m->videoUrl_ = video;
  m->thumbnailData_ = thumbnailData;
  m->imageData_ = imageData;
  m->serieTitle_ = title;
  m->subtitle_ = subtitle;
  m->mimeType_ = mimeType;
  m->startTime_ = startTime;
  m->autoPlay_ = autoPlay;
  m->playmanifestData_ = playmanifestData;
  m->analyticData_ = analyticData;
  m->liveStream_ = liveStream;
  m->streamType_ = liveStream ? cast::MediaStreamType::Live : cast::MediaStreamType::Buffered;
  // One key for the video id everywhere ("@id"), so that the same video is recognised when the receiver
  // reports it back.
  m->videoId_ = liveStream ? std::optional<std::string>("live") : chromecastManifestVideoId(playmanifestData);
  return m;
}

const cast::MediaMetadata& ChromecastReceiverMedia::mediaMetadata() {
  if (metadata_) return *metadata_;
  cast::MediaMetadata md;
  if (serieTitle_) {
    // With "Show" and "Episode" the title is "Episode" and the series title "Show"; with "Show"
    // alone both are "Show".
    md.title = subtitle_ ? subtitle_ : serieTitle_;
    md.seriesTitle = serieTitle_;
  } else if (subtitle_) {
    md.title = subtitle_;
  }
  // A record that is not an object adds nothing, while an object without a text "value" still adds
  // an image, with an empty url.
  auto addImage = [&](const platform::Value& record) {
    if (!record.is_object()) return;
    auto* url = platform::find(record, "value");
    md.images.push_back({url && url->is_string() ? url->get<std::string>() : std::string(),
                         chromecastIntegerValue(platform::find(record, "width")),
                         chromecastIntegerValue(platform::find(record, "height"))});
  };
  addImage(thumbnailData_);
  addImage(imageData_);
  metadata_ = md;
  streamDuration_ = 0;
  if (playmanifestData_.is_object()) {
    // The manifest gives seconds, and seconds are what the protocol's duration carries: no scaling.
    auto* d = platform::findPath(playmanifestData_, "playmanifest.video.duration.$");
    if (d && d->is_string()) streamDuration_ = std::strtof(d->get_ref<const std::string&>().c_str(), nullptr);
    else if (d && d->is_number()) streamDuration_ = static_cast<float>(d->get<double>());
  }
  customReceiverData_ = platform::Value::object();
  if (!analyticData_.is_null()) customReceiverData_["analytics"] = analyticData_;
  if (!playmanifestData_.is_null()) {
    auto* inner = platform::find(playmanifestData_, "playmanifest");
    // Unwraps one level, because the custom data supplies the "playmanifest" key itself. Without
    // the inner key the entry is present but null.
    customReceiverData_["playmanifest"] = inner ? *inner : platform::Value();
  }
  return *metadata_;
}
