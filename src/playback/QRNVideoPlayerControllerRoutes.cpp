// The player's outside connections: external-display (AirPlay) routes, cast notifications, the lock-screen
// remote commands, the now-playing information, the controls' events and the tracking payload.
#include "playback/QRNVideoPlayerController.h"

#include "analytics/TrackingManager.h"
#include "cast/ui/ChromecastManager.h"
#include "config/AppSettings.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/media/AudioSession.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "playback/AirPlayDetector.h"
#include "playback/VideoManager.h"
#include "shell/DeviceUtility.h"
#include "shell/ErrorManager.h"

#include <cmath>
#include <cstdio>

namespace {
// Posted by the cast subsystem when a receiver connects or disconnects.
constexpr const char* kChromecastConnected = "chromecastConnectedToDeviceNotification";
constexpr const char* kChromecastDisconnected = "chromecastDisconnectedFromDeviceNotification";
constexpr const char* kScreenDidConnect = ui::UIScreenDidConnectNotification;
constexpr const char* kScreenDidDisconnect = ui::UIScreenDidDisconnectNotification;

// Rounds halves away from zero, as the payload's whole-number values are read.
long roundedWhole(double v) { return std::isfinite(v) ? std::lround(v) : 0; }
}  // namespace

// Asks the shared detector afresh on each call and keeps nothing here; airplayEnabled_ holds the
// last answer that addAirplayOverlay() acted on, so the two can differ until the next
// notification.
bool QRNVideoPlayerController::isAirplayVideoOutputActive() {
  return AirPlayDetector::defaultDetector()->isAirPlayTVOutput();
}

// One handler serves the wireless-route and both screen notifications. It needs weak_from_this()
// to be filled, which is not yet so in the constructor: registered there, the lock would fail and
// the handler would do nothing. The observer key is the raw this, while the handler itself holds
// the controller weakly.
void QRNVideoPlayerController::addObservers() {
  auto center = platform::NotificationCenter::defaultCenter();
  std::weak_ptr<QRNVideoPlayerController> weak = weak_from_this();
  auto handler = [weak](const platform::Notification& n) {
    if (auto self = weak.lock()) self->onAirplayRouteDidChange(n);
  };
  // Route notifications are opt-in through a virtual hook that answers false in the base; the two
  // screen notifications below are registered in either case.
  if (wantsWirelessRouteNotifications())
    center->addObserver(this, media::MPVolumeViewWirelessRouteActiveDidChangeNotification, nullptr, handler);
  center->addObserver(this, kScreenDidConnect, nullptr, handler);
  center->addObserver(this, kScreenDidDisconnect, nullptr, handler);
  addChromecastObservers();
}

// The payload is ignored. Connects and disconnects both lead to addAirplayOverlay(), which reads
// the present state itself.
void QRNVideoPlayerController::onAirplayRouteDidChange(const platform::Notification&) { addAirplayOverlay(); }

// The order of the checks decides. An on-demand player gets its style even with
// allowExternalPlayback_ off, while another player then gets None. Example: a phone in landscape,
// not on-demand, external playback allowed, gives OtherPhoneLandscape.
AirplayOverlayStyle QRNVideoPlayerController::currentControllerStyle() const {
  bool tablet = DeviceUtility::isTablet();
  if (isOnDemandPlayer()) return tablet ? AirplayOverlayStyle::OnDemandTablet : AirplayOverlayStyle::OnDemandPhone;
  if (!allowExternalPlayback_) return AirplayOverlayStyle::None;
  if (tablet) return AirplayOverlayStyle::OtherTablet;
  auto orientation = ui::Application::sharedApplication()->statusBarOrientation();
  // Upside-down counts as portrait; every other orientation value falls to landscape.
  bool portrait = orientation == ui::InterfaceOrientation::Portrait ||
                  orientation == ui::InterfaceOrientation::PortraitUpsideDown;
  return portrait ? AirplayOverlayStyle::OtherPhonePortrait : AirplayOverlayStyle::OtherPhoneLandscape;
}

// Brings the flag, the delegate, the overlay and the controls in line with the current output. It
// runs for both directions of a change and may run several times for one change, so each step has
// to bear repetition.
void QRNVideoPlayerController::addAirplayOverlay() {
  // Holds the controller through the delegate call below, which may drop the last outside
  // reference.
  auto self = shared_from_this();
  bool active = isAirplayVideoOutputActive();
  // The delegate hears changes, not notifications: a second one with the same state skips this
  // block. The flag is set first, so a delegate that reads airplayEnabled() inside the callback
  // sees the new value.
  if (active != airplayEnabled_) {
    airplayEnabled_ = active;
    if (auto d = delegate()) d->videoPlayerDidChangeAirplayStatus(*this, active);
  }
  // A player without an overlay style has still updated its flag and told the delegate, but leaves
  // the controls and the now-playing information untouched in both directions.
  if (currentControllerStyle() == AirplayOverlayStyle::None) return;
  if (active) {
    // Repeated notifications while active build a new overlay each time. Taking the old one out
    // first keeps two from stacking, and the new one gets the style of the current orientation.
    if (airplayOverlay_) airplayOverlay_->removeFromSuperview();
    auto overlay = std::make_shared<AirplayOverlay>();
    // The style crosses as its number, so the values of AirplayOverlayStyle are part of the
    // agreement with the overlay and must not be reordered.
    overlay->setup(static_cast<long>(currentControllerStyle()));
    overlay->setDelegate(std::static_pointer_cast<AirplayOverlayDelegate>(self));
    airplayOverlay_ = overlay;
    if (playerControls_) {
      // The on-demand tablet style covers the whole container apart from the bar insets; the other
      // styles cover the player view.
      if (currentControllerStyle() == AirplayOverlayStyle::OnDemandTablet)
        playerControls_->placeOverlayViewWithBarInsetsOverView(overlay, containerView());
      else
        playerControls_->placeOverlayViewOverView(overlay, playerView());
      playerControls_->setAirplayMode(true);
    }
  } else {
    if (playerControls_) playerControls_->setAirplayMode(false);
    if (airplayOverlay_) airplayOverlay_->removeFromSuperview();
    // Playback is local again, so the lock-screen information goes. This also runs when a
    // notification arrives without external output having been active before.
    removeVideoInfoFromControlCenter();
  }
}

// The same weak capture as in addObservers(), with one handler per event because connecting and
// disconnecting take different paths.
void QRNVideoPlayerController::addChromecastObservers() {
  auto center = platform::NotificationCenter::defaultCenter();
  std::weak_ptr<QRNVideoPlayerController> weak = weak_from_this();
  center->addObserver(this, kChromecastConnected, nullptr, [weak](const platform::Notification& n) {
    if (auto self = weak.lock()) self->chromecastConnectToDeviceNotificationReceived(n);
  });
  center->addObserver(this, kChromecastDisconnected, nullptr, [weak](const platform::Notification& n) {
    if (auto self = weak.lock()) self->chromecastDisconnectedFromDeviceNotificationReceived(n);
  });
}

void QRNVideoPlayerController::handleChromecastConnected() {
  auto self = shared_from_this();
  // The raw media time is handed on, not the seconds of currentTime(). Without a player, or with
  // an invalid time, the receiver's start is zero, so the delegate gets a valid time in each case.
  auto time = player_ ? player_->currentTime() : media::MediaTime::zero();
  if (!time.isValid()) time = media::MediaTime::zero();
  if (auto d = delegate()) d->videoPlayerDidLaunchChromecastAtTime(*this, time);
}

void QRNVideoPlayerController::chromecastDisconnectedFromDeviceNotificationReceived(const platform::Notification&) {
  auto self = shared_from_this();
  if (auto d = delegate()) d->videoPlayerDidDisconnectFromChromecast(*this);
}

// --- remote commands ---

void QRNVideoPlayerController::setupRemoteCommands() {
  auto center = media::RemoteCommandCenter::sharedCommandCenter();
  std::weak_ptr<QRNVideoPlayerController> weak = weak_from_this();
  // A command that arrives after the controller has gone is answered as having nothing to act on.
  auto handler = [weak](const media::RemoteCommandEvent& event) {
    auto self = weak.lock();
    return self ? self->remoteControlCommandHandler(event) : media::RemoteCommandHandlerStatus::NoActionableNowPlayingItem;
  };
  // The four commands share one handler, which tells them apart by event.command. The key this is
  // what removeRemoteControlHandlers() later removes by, so both lists must name the same
  // commands.
  for (media::RemoteCommand* command : {&center->stopCommand(), &center->togglePlayPauseCommand(),
                                        &center->pauseCommand(), &center->playCommand()})
    command->addTargetWithHandler(this, handler);
  // The command centre is shared, so this switches skipping off for the application, not just for
  // this player.
  center->skipBackwardCommand().setEnabled(false);
  center->skipForwardCommand().setEnabled(false);
}

media::RemoteCommandHandlerStatus QRNVideoPlayerController::remoteControlCommandHandler(
    const media::RemoteCommandEvent& event) {
  // Commands act only while the video plays on an external display; locally the screen owns playback.
  if (!player_ || !player_->isExternalPlaybackActive()) return media::RemoteCommandHandlerStatus::NoActionableNowPlayingItem;
  // Keeps the controller alive to the return, as releasePlayer() and the play and pause overrides
  // may lead to its owner letting go.
  auto self = shared_from_this();
  auto center = media::RemoteCommandCenter::sharedCommandCenter();
  // Commands are recognised by address, which works because the centre hands out references to its
  // own command objects.
  if (event.command == &center->stopCommand()) {
    // Stop is a full teardown, not a pause: the player is gone afterwards, and a later play
    // command cannot bring it back.
    releasePlayer();
  } else if (event.command == &center->togglePlayPauseCommand()) {
    if (isPlaying())
      pause();
    else
      play();
  } else if (event.command == &center->pauseCommand()) {
    pause();
  } else if (event.command == &center->playCommand()) {
    play();
  } else {
    return media::RemoteCommandHandlerStatus::CommandFailed;
  }
  return media::RemoteCommandHandlerStatus::Success;
}

// Works by the raw this and needs no shared pointer, so it can also run during destruction, when
// weak_from_this() no longer locks.
void QRNVideoPlayerController::removeRemoteControlHandlers() {
  auto center = media::RemoteCommandCenter::sharedCommandCenter();
  for (media::RemoteCommand* command : {&center->stopCommand(), &center->togglePlayPauseCommand(),
                                        &center->pauseCommand(), &center->playCommand()})
    command->removeTarget(this);
}

void QRNVideoPlayerController::setVideoInfoToControlCenterEpisode(const std::optional<std::string>& showName,
                                                                  const std::optional<std::string>& episodeTitle) {
  auto center = media::NowPlayingInfoCenter::defaultCenter();
  // Only two absent values clear the panel. An empty string is present and is written as it is.
  if (!showName && !episodeTitle) {
    center->setNowPlayingInfo(platform::Value::object());
    return;
  }
  // Built from an empty object each time, so a title from an earlier call is not carried over when
  // only a show name is given.
  platform::Value info = platform::Value::object();
  if (episodeTitle) info[media::MPMediaItemPropertyTitle] = *episodeTitle;
  if (showName) info[media::MPMediaItemPropertyArtist] = *showName;
  // The artwork travels as the picture's file, which is what a desktop panel can show.
  if (auto art = artworkImage(); art && !art->sourcePath().empty()) info[media::MPMediaItemPropertyArtwork] = art->sourcePath();
  center->setNowPlayingInfo(std::move(info));
}

// --- controls' events ---

void QRNVideoPlayerController::playerControlsDidDoubleTap(QRNVideoPlayerControls&) {
  auto view = playerView();
  // Any mode other than ResizeAspectFill switches to it, so two double taps return to
  // ResizeAspect.
  view->setFillMode(view->fillMode() == ui::LayerVideoGravity::ResizeAspectFill ? ui::LayerVideoGravity::ResizeAspect
                                                                                : ui::LayerVideoGravity::ResizeAspectFill);
}

void QRNVideoPlayerController::playerControlsDidTapCCButton(QRNVideoPlayerControls&,
                                                            const std::shared_ptr<ui::Button>& button) {
  // The new state is the opposite of the player's, not of the button's. Without a player it is
  // false, which deselects the button and stores false.
  bool on = player_ ? !player_->isClosedCaptionDisplayEnabled() : false;
  if (player_) player_->setClosedCaptionDisplayEnabled(on);
  if (button) {
    button->setSelected(on);
    AppSettings::setClosedCaptionEnabled(button->isSelected());
  }
}

void QRNVideoPlayerController::playerControlsDidTapChromecastButton(QRNVideoPlayerControls&,
                                                                    const std::shared_ptr<ui::Button>& button) {
  auto self = shared_from_this();
  // Pausing comes before the delegate call, so an on-demand video has stopped by the time the
  // delegate reacts to the tap; other players run on.
  if (isOnDemandPlayer()) pause();
  if (auto d = delegate()) d->videoPlayerDidTapChromecastButton(*this, button);
}

// --- tracking ---

std::string QRNVideoPlayerController::currentDisplayDevice() const {
  // Casting wins over AirPlay: with both active the answer is "chromecast".
  if (ChromecastManager::sharedInstance()->isChromecastCasting()) return "chromecast";
  if (airplayEnabled_) return "airplay";
  return "native";
}

void QRNVideoPlayerController::addCommonValuesToTrackable(Trackable& trackable) {
  std::string bitrate = "0";
  if (auto item = playerItem()) {
    // The last log entry is the current one. Its rate is rounded to a whole number, 1499999.5
    // giving "1500000"; without an item, a log or an entry the value stays "0".
    if (auto log = item->accessLog(); log && !log->events().empty())
      bitrate = std::to_string(roundedWhole(log->events().back().indicatedBitrate));
  }
  trackable.addContextForKeyValue("bitrate", bitrate);
  trackable.addContextForKeyValue("fullscreen", fullScreen_ ? "1" : "0");
  trackable.addContextForKeyValue("cc", player_ && player_->isClosedCaptionDisplayEnabled() ? "1" : "0");
  // currentTime() is 0 until the item is ready, so early events carry "0". A position of 12.5
  // gives "13".
  double now = currentTime();
  trackable.addContextForKeyValue("cpos", now > 0 ? std::to_string(roundedWhole(now)) : "0");
  trackable.addContextForKeyValue("language", VideoManager::instance()->isSpanishVideo() ? "sp" : "en");
  trackable.addContextForKeyValue("displayDevice", currentDisplayDevice());
}

// Throws rather than sending an event without its own values. trackVideoError() does not call it,
// so a player without an override can still report errors.
void QRNVideoPlayerController::addEventSpecificValuesToTrackable(long, Trackable&) {
  throw std::logic_error("You must override addEventSpecificValuesToTrackable in a subclass");
}

void QRNVideoPlayerController::sendTrackable(long event, const std::shared_ptr<Trackable>& trackable) {
  TrackingManager::sharedInstance()->trackVideoTrackable(static_cast<VideoTrackerEventType>(event), trackable);
}

void QRNVideoPlayerController::trackVideoEvent(long event) {
  auto trackable = std::make_shared<Trackable>();
  addCommonValuesToTrackable(*trackable);
  // An override that throws ends the call here, before anything is sent.
  addEventSpecificValuesToTrackable(event, *trackable);
  sendTrackable(event, trackable);
}

void QRNVideoPlayerController::trackVideoEventWithVideoType(long event, const std::string& videoType) {
  auto trackable = std::make_shared<Trackable>();
  addCommonValuesToTrackable(*trackable);
  addEventSpecificValuesToTrackable(event, *trackable);
  // Every type but exactly "lf" is sent as "sf", the empty string and "LF" included.
  trackable->addContextForKeyValue("videoformattype", videoType == "lf" ? "lf" : "sf");
  sendTrackable(event, trackable);
}

void QRNVideoPlayerController::trackVideoError(const platform::Error& error) {
  auto trackable = std::make_shared<Trackable>();
  addCommonValuesToTrackable(*trackable);
  trackable->addContextForKeyValue("errc", std::to_string(error.code));
  std::string message;
  if (const auto* d = platform::find(error.userInfo, "NSLocalizedDescription"); d && d->is_string())
    message = d->get<std::string>();
  // Without a usable description the text is looked up by the code, which is also passed as the
  // fallback: code 3008 without a table entry is sent as "3008".
  if (message.empty()) {
    std::string code = std::to_string(error.code);
    message = platform::Bundle::mainBundle()->localizedStringForKeyValueTable(code, code, "LocalizableErrors");
  }
  trackable->addContextForKeyValue("errmsg", message);
  sendTrackable(static_cast<long>(VideoTrackerEventType::MEDIAERROR), trackable);
  // The error goes out a second time through the error manager, with the code but without the
  // message found above.
  ErrorManager::sendErrorWithCodeEventNameAdditionalContextInfo(error.code, "VideoError", std::nullopt);
}
