#pragma once
// The description of one video the sender asks the receiver to play: stream, titles and artwork, start
// position, duration and the custom data our receiver application reads (play manifest, analytics context).

#include "platform/cast/MediaControlChannel.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

class ChromecastReceiverMedia {
 public:
  static std::shared_ptr<ChromecastReceiverMedia> initWithVideoThumbnailDataImageDataTitleSubtitleMimeTypeStartTimeAutoPlayPlaymanifestDataAnalyticDataLiveStream(
      const std::string& video, const platform::Value& thumbnailData, const platform::Value& imageData,
      const std::optional<std::string>& title, const std::optional<std::string>& subtitle, const std::string& mimeType,
      double startTime, bool autoPlay, const platform::Value& playmanifestData, const platform::Value& analyticData,
      bool liveStream);

  const std::string& videoUrl() const { return videoUrl_; }
  const platform::Value& thumbnailData() const { return thumbnailData_; }
  const platform::Value& imageData() const { return imageData_; }
  const std::optional<std::string>& serieTitle() const { return serieTitle_; }
  const std::optional<std::string>& subtitle() const { return subtitle_; }
  const std::string& mimeType() const { return mimeType_; }
  double startTime() const { return startTime_; }
  void setStartTime(double t) { startTime_ = t; }
  bool autoPlay() const { return autoPlay_; }
  const platform::Value& playmanifestData() const { return playmanifestData_; }
  const platform::Value& analyticData() const { return analyticData_; }
  bool isLiveStream() const { return liveStream_; }
  cast::MediaStreamType streamType() const { return streamType_; }
  const std::optional<std::string>& videoId() const { return videoId_; }

  // Made on the first call, together with the duration and the custom data.
  const cast::MediaMetadata& mediaMetadata();
  // Seconds, the unit of the protocol's media duration (0 before mediaMetadata()).
  double streamDuration() const { return streamDuration_; }
  // Null before mediaMetadata().
  const platform::Value& customReceiverData() const { return customReceiverData_; }

 private:
  std::string videoUrl_;
  platform::Value thumbnailData_, imageData_;
  std::optional<std::string> serieTitle_, subtitle_;
  std::string mimeType_;
  double startTime_ = 0;
  bool autoPlay_ = false;
  platform::Value playmanifestData_, analyticData_;
  bool liveStream_ = false;
  cast::MediaStreamType streamType_ = cast::MediaStreamType::Buffered;
  std::optional<std::string> videoId_;
  std::optional<cast::MediaMetadata> metadata_;
  double streamDuration_ = 0;
  platform::Value customReceiverData_;
};

// Integer reading of a record's number given as a number or as text.
long chromecastIntegerValue(const platform::Value* value);
// The on-demand video id of a play-manifest reply: its "playmanifest.video.@id", the key every reader uses.
std::optional<std::string> chromecastManifestVideoId(const platform::Value& playmanifestReply);
