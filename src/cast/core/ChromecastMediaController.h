#pragma once
// The media side of a cast session: loads receiver media, sends the commands, polls the receiver's media
// status once a second and maps it to the player states, and sends the caption style on the custom channel.

#include "cast/core/ChromecastMedia.h"
#include "cast/core/ChromecastReceiverMedia.h"
#include "cast/core/ChromecastTypes.h"
#include "platform/cast/MediaControlChannel.h"

#include <array>
#include <memory>

class ChromecastChannelController;
class ChromecastMediaController;
namespace platform { class Timer; }

class ChromecastMediaControllerDelegate {
 public:
  virtual ~ChromecastMediaControllerDelegate() = default;
  virtual void chromecastMediaControllerDidChangePlayerStateChromecastMedia(ChromecastMediaController&,
                                                                            ChromecastPlayerState state,
                                                                            const std::shared_ptr<ChromecastMedia>& media) = 0;
};

// The user's caption appearance. The desktop has no caption-style service; the values live in the settings
// store under "CaptionAppearance" (a dictionary of the keys below), with the platform's defaults.
struct CaptionAppearance {
  std::array<double, 3> foreground{1, 1, 1};
  double foregroundOpacity = 1;
  std::array<double, 3> background{0, 0, 0};
  double backgroundOpacity = 1;
  std::array<double, 3> window{0, 0, 0};
  double windowOpacity = 0;
  double relativeCharacterSize = 1;
  double windowCornerRadius = 0;
  enum Edge { None, Raised, Depressed, Uniform, DropShadow, Undefined } edgeStyle = None;
  std::string fontName;                         // the user's caption font
  std::array<std::string, 8> styleFontNames{};  // the font of each caption font style, in the platform's order
  static CaptionAppearance current();
};

// {"captions": {"enabled": ..., "options": {...}}} for the receiver application.
platform::Value chromecastCaptionsMessage(bool enabled, const CaptionAppearance& appearance);

class ChromecastMediaController : public cast::MediaControlChannelDelegate,
                                  public std::enable_shared_from_this<ChromecastMediaController> {
 public:
  ~ChromecastMediaController() override;

  void setDelegate(std::weak_ptr<ChromecastMediaControllerDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<cast::MediaControlChannel> mediaControlChannel();
  void setChromecastChannelController(std::shared_ptr<ChromecastChannelController> c) { channelController_ = std::move(c); }

  void loadMediaToReceiver(const std::shared_ptr<ChromecastReceiverMedia>& media);
  void changePlayerToState(ChromecastPlayerState state);
  void seekToTime(double seconds);
  void stopPlaybackMonitor();
  void stopMonitoring();
  void setClosedCaptionEnabled(bool enabled);
  bool isClosedCaptionEnabled() const { return closedCaptionEnabled_; }
  bool isLoadingCastData() const { return isLoadingCastData_; }
  void setIsLoadingCastData(bool v) { isLoadingCastData_ = v; }
  std::shared_ptr<ChromecastMedia> currentMedia() const { return currentMedia_; }
  ChromecastPlayerState playerState() const { return playerState_; }
  std::shared_ptr<ChromecastReceiverMedia> receiverMedia() const { return receiverMedia_; }
  bool isMonitoring() const;

  // The poll, once a second after the latest status report.
  void monitoringProgress();

  // cast::MediaControlChannelDelegate
  void mediaControlChannelDidCompleteLoad(cast::MediaControlChannel&, long) override { clearLoadingIfCustomData(); }
  void mediaControlChannelDidUpdateStatus(cast::MediaControlChannel&) override;
  void mediaControlChannelDidUpdateMetadata(cast::MediaControlChannel&) override { clearLoadingIfCustomData(); }

 private:
  void clearLoadingIfCustomData();
  void monitoringPlayerStatePlaying(const cast::MediaInformation& info);
  void updateMediaContentCustomDataStreamDurationStreamPosition(const cast::MediaInformation& info, float duration,
                                                                float position);
  std::weak_ptr<ChromecastMediaControllerDelegate> delegate_;
  std::shared_ptr<cast::MediaControlChannel> channel_;
  std::shared_ptr<ChromecastChannelController> channelController_;
  std::shared_ptr<ChromecastReceiverMedia> receiverMedia_;
  std::shared_ptr<ChromecastMedia> currentMedia_;
  ChromecastPlayerState playerState_ = ChromecastPlayerStateIdle;
  cast::MediaPlayerState receiverPlayerState_ = cast::MediaPlayerState::Unknown;
  bool closedCaptionEnabled_ = false;
  bool isLoadingCastData_ = false;
  std::weak_ptr<platform::Timer> updateTimer_;
};
