/*
 * Turns commands and receiver status into player states for one delegate. A load stops the running
 * poll and sends the media; the channel's next status update starts a one-second timer whose polls
 * read the media status. Playing or paused media is normally reported with a ChromecastMedia built
 * from the receiver's data, while other states go through changePlayerToState, which passes none.
 * The controller must be owned by a shared_ptr, since the channel, the timer and the delegate
 * calls rely on that. Caption style travels separately, from the settings store to the channel
 * controller as JSON text.
 */
#include "cast/core/ChromecastMediaController.h"

#include "cast/core/ChromecastChannelController.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"

#include <cmath>
#include <cstdio>

// Only the raw data is stored here; the caller fills in the titles, times and live flag, and
// videoId() depends on the media type being set.
std::shared_ptr<ChromecastMedia> ChromecastMedia::initWithPlaymanifestData(const platform::Value& data) {
  auto m = std::make_shared<ChromecastMedia>();
  m->playmanifestData = data;
  return m;
}

std::optional<std::string> ChromecastMedia::videoId() const {
  if (mediaType == 1) return std::string("live");
  auto* id = platform::findPath(playmanifestData, "playmanifest.video.@id");
  if (id && id->is_string()) return id->get<std::string>();
  // The id may arrive as a number, so 1001 and "1001" give the same result; any other type counts
  // as no id.
  if (id && id->is_number_integer()) return std::to_string(id->get<long>());
  return std::nullopt;
}

// Titles and position are left out, so two polls of one video compare equal while it plays. Two
// media without an id are equal when their live flags match.
bool ChromecastMedia::isEqual(const ChromecastMedia& other) const {
  return videoId() == other.videoId() && liveStream == other.liveStream;
}

namespace {

// Components from 0 to 1 are scaled to 255 and cut, not rounded: 0.5 gives 127. Opacity keeps one
// decimal, so opaque white is "rgba(255, 255, 255, 1.0)".
std::string rgba(const std::array<double, 3>& c, double opacity) {
  char text[64];
  std::snprintf(text, sizeof text, "rgba(%i, %i, %i, %.1f)", int(c[0] * 255), int(c[1] * 255), int(c[2] * 255), opacity);
  return text;
}


}  // namespace

// Starts from the defaults and replaces a field only when its stored value has the expected type,
// so a missing or damaged entry costs that field alone.
CaptionAppearance CaptionAppearance::current() {
  CaptionAppearance a;
  auto v = platform::UserDefaults::standardUserDefaults()->objectForKey("CaptionAppearance");
  if (!v.is_object()) return a;
  auto color = [&](const char* key, std::array<double, 3>& out) {
    auto* c = platform::find(v, key);
    // The array must have exactly three entries. A component that is not a number keeps its
    // default, and the others are limited to 0 to 1.
    if (c && c->is_array() && c->size() == 3)
      for (int i = 0; i < 3; ++i)
        if ((*c)[i].is_number()) out[i] = std::clamp((*c)[i].get<double>(), 0.0, 1.0);
  };
  auto number = [&](const char* key, double& out) {
    auto* n = platform::find(v, key);
    if (n && n->is_number()) out = n->get<double>();
  };
  color("foreground", a.foreground);
  color("background", a.background);
  color("window", a.window);
  number("foregroundOpacity", a.foregroundOpacity);
  number("backgroundOpacity", a.backgroundOpacity);
  number("windowOpacity", a.windowOpacity);
  number("relativeCharacterSize", a.relativeCharacterSize);
  number("windowCornerRadius", a.windowCornerRadius);
  // The limit keeps the value a valid index into the six edge names of chromecastCaptionsMessage;
  // a stored 9 becomes 5.
  if (auto* e = platform::find(v, "edgeStyle"); e && e->is_number_integer())
    a.edgeStyle = static_cast<Edge>(std::clamp<long>(e->get<long>(), 0, 5));
  if (auto* f = platform::find(v, "fontName"); f && f->is_string()) a.fontName = f->get<std::string>();
  // Entries past the eighth are ignored, and an entry that is not a string leaves its slot empty
  // without shifting the rest.
  if (auto* s = platform::find(v, "styleFontNames"); s && s->is_array())
    for (std::size_t i = 0; i < std::min<std::size_t>(8, s->size()); ++i)
      if ((*s)[i].is_string()) a.styleFontNames[i] = (*s)[i].get<std::string>();
  return a;
}

platform::Value chromecastCaptionsMessage(bool enabled, const CaptionAppearance& a) {
  static const char* edges[] = {"", "RAISED", "DEPRESSED", "UNIFORM", "DROP_SHADOW", ""};
  static const char* styles[] = {"DEFAULT", "MONOSPACED_WITH_SERIF", "PROPORTIONAL_WITH_SERIF", "MONOSPACED_WITHOUT_SERIF",
                                 "PROPORTIONAL_WITHOUT_SERIF", "CASUAL", "CURSIVE", "SMALL_CAPITAL"};
  // Stays 0, "DEFAULT", when no font matches. The check for an empty font name is needed because
  // unset slots are empty too and would otherwise match, the last one winning.
  int style = 0;
  for (int i = 0; i < 8; ++i)
    if (!a.fontName.empty() && a.styleFontNames[i] == a.fontName) style = i;  // the highest match wins
  char size[32], radius[32];
  // A relative size of 1.5 becomes "150%", and a radius of 4 becomes "4.00px".
  std::snprintf(size, sizeof size, "%i%%", int(a.relativeCharacterSize * 100));
  std::snprintf(radius, sizeof radius, "%.02fpx", a.windowCornerRadius);
  return {{"captions",
           {{"enabled", enabled},
            {"options",
             {{"textColor", rgba(a.foreground, a.foregroundOpacity)},
              {"textSize", size},
              {"textEdgeStyle", edges[a.edgeStyle]},
              {"textFontStyle", styles[style]},
              {"textBackgroundColor", rgba(a.background, a.backgroundOpacity)},
              {"windowBorderRadius", radius},
              {"windowColor", rgba(a.window, a.windowOpacity)}}}}}};
}

ChromecastMediaController::~ChromecastMediaController() { stopMonitoring(); }

// The channel is made on first use and not in a constructor, where weak_from_this() would still be
// empty and the channel would have no delegate.
std::shared_ptr<cast::MediaControlChannel> ChromecastMediaController::mediaControlChannel() {
  if (!channel_) {
    channel_ = std::make_shared<cast::MediaControlChannel>();
    channel_->setDelegate(weak_from_this());
  }
  return channel_;
}

bool ChromecastMediaController::isMonitoring() const {
  auto t = updateTimer_.lock();
  return t && t->isValid();
}

void ChromecastMediaController::stopPlaybackMonitor() {
  // The timer is held weakly, so dropping the reference would not stop it; it has to be
  // invalidated first.
  if (auto t = updateTimer_.lock()) t->invalidate();
  updateTimer_.reset();
}

void ChromecastMediaController::stopMonitoring() {
  if (updateTimer_.lock()) stopPlaybackMonitor();
}

void ChromecastMediaController::loadMediaToReceiver(const std::shared_ptr<ChromecastReceiverMedia>& m) {
  receiverMedia_ = m;
  // Polling stops before the new load and resumes with the next status update, so the old timer
  // does not go on reporting during the load.
  stopPlaybackMonitor();
  cast::MediaInformation info;
  info.contentId = m->videoUrl();
  info.streamType = m->streamType();
  info.contentType = m->mimeType();
  info.metadata = m->mediaMetadata();  // computes the duration and custom data too
  info.streamDuration = m->streamDuration();
  info.customData = m->customReceiverData();
  // A negative start time is corrected in the media object itself, so later readers of it see 0 as
  // well. The load then sends whole seconds: 12.9 goes out as 12.
  if (m->startTime() < 0) m->setStartTime(0);
  setClosedCaptionEnabled(false);
  mediaControlChannel()->loadMedia(info, m->autoPlay(), std::trunc(m->startTime()));
}

// While the loading flag is set, a playing receiver is reported as buffering. The flag is cleared
// here once the status carries custom data, which the media's details are built from.
void ChromecastMediaController::clearLoadingIfCustomData() {
  const auto& status = mediaControlChannel()->mediaStatus();
  if (status && status->mediaInformation && !status->mediaInformation->customData.is_null()) isLoadingCastData_ = false;
}

void ChromecastMediaController::mediaControlChannelDidUpdateStatus(cast::MediaControlChannel&) {
  // Each status update replaces the timer, so a single poll runs and its first tick comes a second
  // after the latest update. The weak capture keeps the timer from prolonging the controller's
  // life.
  stopPlaybackMonitor();
  std::weak_ptr<ChromecastMediaController> weak = weak_from_this();
  updateTimer_ = platform::Timer::scheduled(1.0, true, [weak](platform::Timer&) {
    if (auto self = weak.lock()) self->monitoringProgress();
  });
  clearLoadingIfCustomData();
}

void ChromecastMediaController::monitoringProgress() {
  const auto& status = mediaControlChannel()->mediaStatus();
  receiverPlayerState_ = status ? status->playerState : cast::MediaPlayerState::Unknown;
  switch (receiverPlayerState_) {
    case cast::MediaPlayerState::Unknown:
      changePlayerToState(ChromecastPlayerStateUnknown);
      break;
    case cast::MediaPlayerState::Idle:
      changePlayerToState(ChromecastPlayerStateIdle);
      break;
    case cast::MediaPlayerState::Playing:
      if (isLoadingCastData_) {
        changePlayerToState(ChromecastPlayerStateBuffering);
      } else {
        // Playing and paused are stored directly, because changePlayerToState(Paused) would send a
        // pause command back to the receiver on each poll. A null status was mapped to Unknown
        // above, so status can be dereferenced in these cases.
        playerState_ = ChromecastPlayerStatePlaying;
        if (status->mediaInformation) monitoringPlayerStatePlaying(*status->mediaInformation);
      }
      break;
    case cast::MediaPlayerState::Paused:
      playerState_ = ChromecastPlayerStatePaused;
      if (status->mediaInformation) monitoringPlayerStatePlaying(*status->mediaInformation);
      break;
    case cast::MediaPlayerState::Buffering:
    case cast::MediaPlayerState::Loading:
      changePlayerToState(ChromecastPlayerStateBuffering);
      break;
  }
}

void ChromecastMediaController::monitoringPlayerStatePlaying(const cast::MediaInformation& info) {
  // The next method reads the metadata without checking it, so media without any ends here and the
  // delegate is not called.
  if (!info.metadata) return;
  const float position = static_cast<float>(mediaControlChannel()->approximateStreamPosition());
  updateMediaContentCustomDataStreamDurationStreamPosition(info, static_cast<float>(info.streamDuration), position);
}

void ChromecastMediaController::updateMediaContentCustomDataStreamDurationStreamPosition(const cast::MediaInformation& info,
                                                                                        float duration, float position) {
  auto media = ChromecastMedia::initWithPlaymanifestData(info.customData);
  media->title = info.metadata->seriesTitle;
  media->subTitle = info.metadata->title;
  media->streamDuration = duration;
  media->streamPosition = position;
  if (!info.metadata->images.empty() && !info.metadata->allKeys().empty()) media->imageURL = info.metadata->images[0].url;
  // A channel entry in the manifest marks the live stream. The flag and the media type are set
  // together because videoId() looks at the type and isEqual() at the flag as well.
  const bool live = !chromecastIsEmpty(platform::findPath(info.customData, "playmanifest.channel"));
  media->liveStream = live;
  media->mediaType = live ? 1 : 0;
  auto self = shared_from_this();  // the delegate may drop its last other reference
  if (auto d = delegate_.lock()) d->chromecastMediaControllerDidChangePlayerStateChromecastMedia(*this, playerState_, media);
  // Stored after the delegate call, so during that call currentMedia() still returns the media of
  // the earlier report.
  currentMedia_ = media;
}

// Idle, stopped, finished, paused and resumed send a command to the receiver; the remaining states
// only record or report. The poll also comes through here, so a receiver found idle is sent a stop
// and the current media is dropped.
void ChromecastMediaController::changePlayerToState(ChromecastPlayerState s) {
  auto channel = mediaControlChannel();
  switch (s) {
    case ChromecastPlayerStateIdle:
    case ChromecastPlayerStateStopped:
    case ChromecastPlayerStateFinished:
      channel->stop();
      playerState_ = s;
      currentMedia_.reset();
      break;
    // The delegate hears of Unknown, but playerState_ keeps its last value.
    case ChromecastPlayerStateUnknown:
      break;
    case ChromecastPlayerStatePaused:
      channel->pause();
      playerState_ = s;
      break;
    case ChromecastPlayerStateResumed:
      channel->play();
      playerState_ = s;
      break;
    default:
      playerState_ = s;
      break;
  }
  // Keeps the controller alive through the callback, in which the delegate may release it.
  auto self = shared_from_this();
  if (auto d = delegate_.lock()) d->chromecastMediaControllerDidChangePlayerStateChromecastMedia(*this, s, nullptr);
}

void ChromecastMediaController::seekToTime(double seconds) { mediaControlChannel()->seekToTimeInterval(seconds); }

void ChromecastMediaController::setClosedCaptionEnabled(bool enabled) {
  // Without a channel controller the flag stays unchanged. With one, it is set before sending and
  // kept if the send fails, so it holds the requested setting and not a confirmed one.
  if (!channelController_) return;
  closedCaptionEnabled_ = enabled;
  platform::Error error;
  // The appearance is read again for each message, so changed settings take effect the next time
  // captions are switched.
  const std::string text = chromecastCaptionsMessage(enabled, CaptionAppearance::current()).dump();
  if (!channelController_->sendTextMessage(text, &error))
    platform::Log::linef("setClosedCaptionEnabled: error %ld: %s", error.code, error.localizedDescription().c_str());
}
