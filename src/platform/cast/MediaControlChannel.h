#pragma once
// The media namespace of a receiver application session: load, play, pause, stop, seek and the media status
// the receiver reports. The last status is kept, so that readers (a once-a-second poll) cost no request.

#include "platform/cast/Channel.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cast {

enum class MediaPlayerState { Unknown, Idle, Playing, Paused, Buffering, Loading };
enum class MediaStreamType { Buffered, Live };

struct MediaImage {
  std::string url;
  long width = 0;
  long height = 0;
};

// Television-show metadata: title (the episode), series title (the show) and images.
struct MediaMetadata {
  std::optional<std::string> title;
  std::optional<std::string> seriesTitle;
  std::vector<MediaImage> images;
  std::vector<std::string> allKeys() const;
};

struct MediaInformation {
  std::string contentId;
  MediaStreamType streamType = MediaStreamType::Buffered;
  std::string contentType;
  std::optional<MediaMetadata> metadata;
  double streamDuration = 0;  // seconds, as the protocol's "duration"
  platform::Value customData; // null when none
};

struct MediaStatus {
  long mediaSessionId = 0;
  MediaPlayerState playerState = MediaPlayerState::Unknown;
  std::string idleReason;
  double streamPosition = 0;
  double playbackRate = 1;
  double statusTime = 0;  // run-loop time of the report
  std::optional<MediaInformation> mediaInformation;
};

class MediaControlChannelDelegate {
 public:
  virtual ~MediaControlChannelDelegate() = default;
  virtual void mediaControlChannelDidCompleteLoad(class MediaControlChannel&, long mediaSessionId) {}
  virtual void mediaControlChannelDidUpdateStatus(MediaControlChannel&) {}
  virtual void mediaControlChannelDidUpdateMetadata(MediaControlChannel&) {}
  virtual void mediaControlChannelRequestDidFail(MediaControlChannel&, const platform::Error&) {}
};

class MediaControlChannel : public Channel {
 public:
  MediaControlChannel();
  void setDelegate(std::weak_ptr<MediaControlChannelDelegate> delegate) { delegate_ = std::move(delegate); }

  void loadMedia(const MediaInformation& media, bool autoplay, double playPosition);
  void play();
  void pause();
  void stop();
  void seekToTimeInterval(double position);
  void requestStatus();

  const std::optional<MediaStatus>& mediaStatus() const { return status_; }
  // The last reported position moved on by the run-loop time since, while the receiver plays.
  double approximateStreamPosition() const;

  void didReceiveTextMessage(const std::string& text) override;
  void didReceiveMessage(const std::string& text, const platform::Value* parsed) override;
  void didDisconnect() override { status_.reset(); }

  // The protocol's JSON form of a media information, and back (shared with our receiver).
  static platform::Value mediaInformationJson(const MediaInformation& media);
  static std::optional<MediaInformation> mediaInformationFromJson(const platform::Value& json);
  static MediaPlayerState playerStateFromText(const std::string& text);

 private:
  void command(const char* type, platform::Value extra = platform::Value::object());
  void handle(const platform::Value& message);
  long nextRequestId() { return ++requestId_; }
  std::weak_ptr<MediaControlChannelDelegate> delegate_;
  std::optional<MediaStatus> status_;
  long requestId_ = 0;
  long loadRequest_ = 0;
};

}  // namespace cast
