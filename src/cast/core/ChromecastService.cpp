/*
 * Sits between the two controllers: public calls are handed down to them, and their reports come
 * back here as delegate callbacks. A connection report is stored in connectionState_, passed to
 * the delegate for a few transitions and then posted as a notification. A player report may first
 * move the connection between connected and casting, which re-enters the connection callback
 * before the player notification goes out. Observers therefore see the two kinds of event in the
 * order produced here.
 */
#include "cast/core/ChromecastService.h"

// The media controller comes first because the connection controller is built on its control
// channel. The service must already be owned by a shared_ptr at this point, as it is handed to
// both controllers as their delegate.
std::shared_ptr<ChromecastService> ChromecastService::make() {
  auto s = std::make_shared<ChromecastService>();
  s->mediaController_ = std::make_shared<ChromecastMediaController>();
  s->mediaController_->setDelegate(s);
  s->connectionController_ =
      ChromecastConnectionController::initWithMediaControlChannel(s->mediaController_->mediaControlChannel(), s);
  s->connectionState_ = ChromecastConnectionStateNoDevices;
  return s;
}

void ChromecastService::connectDevice(const std::shared_ptr<ChromecastDevice>& device) {
  connectionController_->didConnectSelectedDevice(device);
}

// The connection goes down first, so the Stopped report that follows finds the state Disconnected:
// from Casting, "state 3" is posted and then "player 1".
void ChromecastService::disconnectDevice() {
  connectionController_->didDisconnectCurrentDevice();
  mediaController_->stopPlaybackMonitor();
  mediaController_->changePlayerToState(ChromecastPlayerStateStopped);
}

void ChromecastService::changePlayerState(ChromecastPlayerState state) {
  mediaController_->changePlayerToState(state);
  // Stopping ends the casting state but keeps the connection: from Casting the service returns to
  // Connected.
  if (state == ChromecastPlayerStateStopped) connectionController_->restoreConnectionToIdleState();
}

void ChromecastService::loadMediaToReceiver(const std::shared_ptr<ChromecastReceiverMedia>& media) {
  // In other states the request is dropped without an error or a callback.
  if (connectionState_ != ChromecastConnectionStateConnected && connectionState_ != ChromecastConnectionStateCasting) return;
  mediaController_->setChromecastChannelController(connectionController_->channelController());
  mediaController_->loadMediaToReceiver(media);
}

void ChromecastService::seek(float seconds) { mediaController_->seekToTime(seconds); }
void ChromecastService::setClosedCaption(bool enabled) { mediaController_->setClosedCaptionEnabled(enabled); }
bool ChromecastService::isClosedCaptionEnabled() const { return mediaController_->isClosedCaptionEnabled(); }
void ChromecastService::setLoadingData(bool loading) { mediaController_->setIsLoadingCastData(loading); }
bool ChromecastService::isLoadingCastData() const { return mediaController_->isLoadingCastData(); }
void ChromecastService::setDeviceVolume(double volume) { connectionController_->setCurrentDeviceVolume(volume); }
double ChromecastService::currentDeviceVolume() const { return connectionController_->currentDeviceVolume(); }
std::optional<std::string> ChromecastService::currentDeviceIP() const { return connectionController_->deviceIP(); }
std::vector<std::shared_ptr<ChromecastDevice>> ChromecastService::chromecastDeviceList() const {
  return connectionController_->chromecastDeviceList();
}

std::optional<std::string> ChromecastService::currentVideoId() const {
  // While merely connected, even a loaded video gives no id.
  if (connectionState_ != ChromecastConnectionStateCasting) return std::nullopt;
  auto media = mediaController_->currentMedia();
  return media ? media->videoId() : std::nullopt;
}

void ChromecastService::connectionControllerDidChangeConnectionState(ChromecastConnectionController&,
                                                                     ChromecastConnectionState s) {
  const auto old = connectionState_;
  connectionState_ = s;
  // Holds the service for the rest of the call, as a delegate or observer may drop the last
  // outside reference.
  auto self = shared_from_this();
  auto d = delegate_.lock();
  // This step means that the list of receivers is no longer empty. It has its own delegate call,
  // and the check for an ended connection below does not match it.
  if (s == ChromecastConnectionStateDisconnected && old == ChromecastConnectionStateNoDevices) {
    if (d) d->chromecastServiceDidDetectFirstDevice(*this);
  }
  const bool ended = s == ChromecastConnectionStateDisconnected &&
                     (old == ChromecastConnectionStateConnected || old == ChromecastConnectionStateConnecting ||
                      old == ChromecastConnectionStateCasting);
  const bool made = old == ChromecastConnectionStateConnecting && s == ChromecastConnectionStateConnected;
  // The delegate hears of a connection made or ended, but not of Connected turning into Casting.
  // The notification below goes out even when the state is unchanged, as with 3 to 3.
  if ((ended || made) && d) d->chromecastServiceDidChangeConnectionState(*this, s);
  postChromecastNotification(kChromecastDidChangeStateNotification, {{{kChromecastState, s}}});
}

void ChromecastService::connectionControllerDidChangeCurrentDevice(ChromecastConnectionController&,
                                                                   const std::shared_ptr<ChromecastDevice>& device) {
  currentDevice_ = device;
}

void ChromecastService::connectionControllerDidSelectDeviceList(ChromecastConnectionController&,
                                                                const std::vector<std::shared_ptr<ChromecastDevice>>& list) {
  ChromecastNotificationPayload p;
  p.deviceList = list;
  postChromecastNotification(kChromecastChangeDeviceListNotification, std::move(p));
}

void ChromecastService::connectionControllerDidThrowAnError(ChromecastConnectionController&, const platform::Error& error) {
  ChromecastNotificationPayload p;
  p.error = error;
  postChromecastNotification(kChromecastErrorDetectedNotification, std::move(p));
}

void ChromecastService::connectionControllerDidChangeDeviceVolume(ChromecastConnectionController&, double volume) {
  if (auto d = delegate_.lock()) d->chromecastServiceDidChangeDeviceVolume(*this, volume);
}

void ChromecastService::connectionControllerDidChangeClosedCaptionEnabled(ChromecastConnectionController&, bool enabled) {
  if (auto d = delegate_.lock()) d->chromecastServiceDidChangeClosedCaptionEnabled(*this, enabled);
}

void ChromecastService::chromecastMediaControllerDidChangePlayerStateChromecastMedia(
    ChromecastMediaController&, ChromecastPlayerState p, const std::shared_ptr<ChromecastMedia>& m) {
  auto self = shared_from_this();
  const auto c = connectionState_;
  // c is the state on entry. The restore calls below come back through the connection callback and
  // can change connectionState_ during the switch.
  switch (p) {
    case ChromecastPlayerStateIdle:
      if (c == ChromecastConnectionStateConnected)
        mediaController_->stopPlaybackMonitor();
      else if (c == ChromecastConnectionStateCasting || c == ChromecastConnectionStateDisconnected)
        connectionController_->restoreConnectionToIdleState();
      break;
    case ChromecastPlayerStateStopped:
      mediaController_->stopPlaybackMonitor();
      break;
    case ChromecastPlayerStateUnknown:
      if (c == ChromecastConnectionStateDisconnected) {
        mediaController_->stopPlaybackMonitor();
        // Reports Stopped through this same method before returning, so "player 1" is posted ahead
        // of this call's own "player 2".
        mediaController_->changePlayerToState(ChromecastPlayerStateStopped);
      }
      break;
    case ChromecastPlayerStatePlaying:
      connectionController_->restoreConnectionToCastState();
      break;
    case ChromecastPlayerStatePaused:
      // Paused while already casting needs no move, so a restore is asked for from Connected
      // alone.
      if (c == ChromecastConnectionStateConnected) connectionController_->restoreConnectionToCastState();
      break;
    default:
      break;
  }
  // Reads the member again instead of c, because the switch may just have turned Connected into
  // Casting.
  if (m && (connectionState_ == ChromecastConnectionStateConnected || connectionState_ == ChromecastConnectionStateCasting)) {
    mediaController_->setChromecastChannelController(connectionController_->channelController());
    if (p == ChromecastPlayerStatePlaying && connectionState_ == ChromecastConnectionStateConnected)
      connectionController_->restoreConnectionToCastState();
  }
  // Posted after the connection has settled: a Playing report from Connected gives "state 2", then
  // "player 3".
  ChromecastNotificationPayload payload;
  payload.userInfo = {{kChromecastPlayerState, p}};
  payload.media = m;
  postChromecastNotification(kChromecastDidChangePlayerStateNotification, std::move(payload));
}
