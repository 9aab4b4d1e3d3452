#include "radio/RadioPlayer.h"

#include "analytics/Trackable.h"
#include "analytics/TrackingManager.h"
#include "config/Notifications.h"
#include "config/ServiceCallManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Singletons.h"
#include "platform/media/Asset.h"
#include "platform/media/AudioSession.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/media/Player.h"
#include "platform/media/PlayerItem.h"
#include "platform/net/HttpSessionManager.h"
#include "platform/net/Reachability.h"
#include "playback/VideoManager.h"
#include "radio/RadioMetaDataModel.h"
#include "radio/RadioPlaylist.h"
#include "shell/AppDelegate.h"
#include "shell/AudioStateManager.h"
#include "shell/DateFormatterUtility.h"
#include "shell/DeviceUtility.h"
#include "shell/UniversalAlert.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr double kFadeStepSeconds = 0.2;
constexpr float kFadeStep = 0.1f;
// Volumes are stepped in floats: compare with a little room so that ten steps of 0.1 reach 1.
constexpr float kVolumeSlack = 1e-4f;
constexpr double kShortestSongWait = 10;
// How often the position of a playing stream is looked at, and how long it must have moved without a stall
// before earlier reopenings are forgotten.
constexpr double kProgressCheckSeconds = 1;
constexpr double kSteadySeconds = 30;
constexpr int kStallCheckCount = static_cast<int>(std::size(RadioPlayer::kStallChecks));

double now() { return platform::RunLoop::main().now(); }

// The application delegate says content (a video, the live channel) is playing.
bool contentPlaying() {
  auto app = AppDelegate::shared();
  return app && app->isPlayingContent();
}

std::function<std::string(const std::string&)>& mediaAddressForStream() {
  static std::function<std::string(const std::string&)> map;
  return map;
}

}  // namespace

std::shared_ptr<RadioPlayer> RadioPlayer::sharedInstance() {
  return platform::Singletons::getWith<RadioPlayer>([] {
    auto p = std::make_shared<RadioPlayer>();
    p->radioMetaDataModel_->setDelegate(p);
    return p;
  });
}

RadioPlayer::RadioPlayer() : radioMetaDataModel_(RadioMetaDataModel::init()) {}

RadioPlayer::~RadioPlayer() {
  if (fadeTimer_) fadeTimer_->invalidate();
  if (updateTimer_) updateTimer_->invalidate();
  if (progressTimer_) progressTimer_->invalidate();
  if (stallTimer_) stallTimer_->invalidate();
  if (playlistTask_) playlistTask_->cancel();
  platform::NotificationCenter::defaultCenter()->removeObserver(this);
  if (player_ && statusToken_) {
    if (auto item = player_->currentItem()) item->removeObserver(statusToken_);
  }
}

void RadioPlayer::setRadioState(long state) {
  if (state == radioState_) return;
  static const char* const kNames[] = {"stopped", "paused", "deferred", "playing", "failed"};
  radioState_ = state;
  // Said on the console so that a walk's log shows the radio yielding and coming back.
  platform::Log::linef("RadioPlayer: %s", state >= 0 && state <= 4 ? kNames[state] : "?");
}

// Listeners.

void RadioPlayer::addDelegate(const std::shared_ptr<RadioPlayerDelegate>& delegate) {
  if (!delegate) return;
  std::erase_if(delegates_, [](const auto& w) { return w.expired(); });
  for (const auto& w : delegates_)
    if (w.lock() == delegate) return;
  delegates_.push_back(delegate);
}

void RadioPlayer::removeDelegate(const RadioPlayerDelegate* delegate) {
  std::erase_if(delegates_, [delegate](const auto& w) {
    auto d = w.lock();
    return !d || d.get() == delegate;
  });
}

void RadioPlayer::removeAllDelegate() { delegates_.clear(); }

size_t RadioPlayer::delegateCount() const {
  return static_cast<size_t>(std::count_if(delegates_.begin(), delegates_.end(), [](const auto& w) { return !w.expired(); }));
}

template <typename F>
void RadioPlayer::notify(F&& f) {
  // A copy: a listener may add or remove listeners while it is told.
  auto list = delegates_;
  for (const auto& w : list)
    if (auto d = w.lock()) f(*d);
}

// Start and stop.

void RadioPlayer::toggleRadio() {
  // A radio that failed and let its player go has nothing to stop: a tap starts it again.
  const bool startable = radioState_ == RadioStateStopped || (radioState_ == RadioStateFailed && !player_);
  if (startable && !loading_) startRadio();
  else stopRadio();
}

void RadioPlayer::startRadio() {
  if (loading_) return;  // one start at a time
  addNotificationListeners();
  trackPageStart();
  trackClick("start");
  notify([this](RadioPlayerDelegate& d) { d.radioPlayerDidStartLoading(*this); });
  music_ = nullptr;

  const std::uint64_t start = ++generation_;
  auto url = RadioMetaDataModel::fillServicePlaceholders(ServiceCallManager::instance()->getRadioURL());
  if (!url) {
    // Nothing to play: the listeners hear it, or their loading look would wait for ever.
    platform::Log::line("RadioPlayer: no radio playlist is configured");
    radioPlayerOfflineWithStateRemoveObservers(RadioStateStopped, false);
    return;
  }
  loading_ = true;
  auto session = net::HttpSessionManager::manager();
  session->setResponseSerializer(net::HttpResponseSerializer::serializer());
  std::weak_ptr<RadioPlayer> weak = weak_from_this();
  auto task = session->dataTaskWithRequestCompletionHandler(
      net::UrlRequest::requestWithUrl(*url),
      [weak, start](const std::optional<platform::HttpUrlResponse>& response, const net::ResponseObject& object,
                    const std::optional<platform::Error>& error) {
        auto self = weak.lock();
        if (!self) return;
        std::optional<platform::Bytes> data;
        bool ok = !error && (!response || (response->statusCode >= 200 && response->statusCode < 300));
        if (ok && object.data() && !object.data()->empty()) data = *object.data();
        self->playlistArrived(start, data);
      });
  playlistTask_ = task;
  task->resume();
}

void RadioPlayer::playlistArrived(std::uint64_t start, const std::optional<platform::Bytes>& data) {
  if (start != generation_ || !loading_) return;  // stopped, or started again, meanwhile
  loading_ = false;
  playlistTask_ = nullptr;
  if (!data) {
    radioPlayerOfflineWithStateRemoveObservers(RadioStateStopped, false);
    return;
  }
  auto stream = RadioPlaylist::streamUrlFromData(*data);
  if (!stream) {
    platform::Log::line("RadioPlayer: the radio playlist names no http or https stream");
    radioPlayerOfflineWithStateRemoveObservers(RadioStateStopped, false);
    return;
  }
  makeGeoRequest();
  createPlayerWithAssetFromURL(*stream);
  if (player_ && player_->currentItem()) {
    addObservers();
    playRadio();
  }
}

void RadioPlayer::createPlayerWithAssetFromURL(const std::string& url) {
  if (player_) releasePlayer();  // a player kept by a route change or refusal gives way to the new start
  streamAddress_ = url;
  const std::string address = mediaAddressForStream() ? mediaAddressForStream()(url) : url;
  auto item = media::PlayerItem::playerItemWithAsset(media::Asset::URLAssetWithURL(address));
  player_ = media::Player::playerWithPlayerItem(item);
}

void RadioPlayer::releasePlayer() {
  if (fadeTimer_) fadeTimer_->invalidate();
  fadeTimer_ = nullptr;
  if (progressTimer_) progressTimer_->invalidate();
  progressTimer_ = nullptr;
  if (stallTimer_) stallTimer_->invalidate();
  stallTimer_ = nullptr;
  stallChecksDone_ = 0;
  stallReopenings_ = 0;
  lastPosition_ = -1;
  savedVolume_ = 0;
  needsFadeOut_ = false;
  fadingOut_ = false;
  if (!player_) return;
  player_->pause();
  player_ = nullptr;
}

void RadioPlayer::stopRadio() {
  if (needsFadeOut_) {
    if (!fadingOut_) {
      fadingOut_ = true;
      volumeFadeOut();
    }
    return;
  }
  if (loading_) {
    // A stop while the playlist is on its way wins: the start is dropped and nothing of it plays later.
    ++generation_;
    loading_ = false;
    if (playlistTask_) playlistTask_->cancel();
    playlistTask_ = nullptr;
    setRadioState(RadioStateStopped);
    removeNotificationListeners();
    notify([this](RadioPlayerDelegate& d) { d.radioPlayerDidStop(*this); });
    return;
  }
  if (!player_) return;
  endPlayback();
  // The interruption's end is no longer heard once stopped: nothing of it is waited for.
  isDeviceInterrupted_ = false;
  resumeAfterInterruption_ = false;
  setRadioState(RadioStateStopped);
  removeNotificationListeners();
  notify([this](RadioPlayerDelegate& d) { d.radioPlayerDidStop(*this); });
}

// Play and pause.

void RadioPlayer::playRadio() {
  if (!player_ || radioState_ == RadioStatePlaying) return;
  if (isLiveVideoPlayingContent()) {
    setRadioState(RadioStateDeferred);
  } else {
    player_->play();
    setRadioState(RadioStatePlaying);
  }
  // A player kept through a route change lost its observers with it; they come back with the stream.
  if (!observing_) addObservers();
  addNotificationListeners();
  if (!progressTimer_) {
    resetStallWatch();
    std::weak_ptr<RadioPlayer> watcher = weak_from_this();
    progressTimer_ = platform::Timer::scheduled(kProgressCheckSeconds, true, [watcher](platform::Timer&) {
      if (auto self = watcher.lock()) self->watchProgress();
    });
  }
  std::weak_ptr<RadioPlayer> weak = weak_from_this();
  const std::uint64_t gen = generation_;
  platform::RunLoop::main().post([weak, gen] {
    auto self = weak.lock();
    // Nothing of a start that was stopped meanwhile: no "did start" after "did stop".
    if (!self || gen != self->generation_ || !self->player_) return;
    if (self->radioState_ != RadioStatePlaying && self->radioState_ != RadioStateDeferred) return;
    self->configureNowPlayingInfoWithMusic(self->music_);
    self->notify([&](RadioPlayerDelegate& d) { d.radioPlayerDidStart(*self); });
  });
}

void RadioPlayer::pauseRadio() {
  if (!player_) return;
  player_->pause();
  setRadioState(RadioStatePaused);
  configureNowPlayingInfoWithMusic(music_);
}

void RadioPlayer::pauseRadioIfNeeded() {
  if (!isPlaying() && radioState_ != RadioStatePlaying) return;
  shouldPlayRadio_ = true;
  pauseRadio();
  if (DeviceUtility::isTablet()) notify([this](RadioPlayerDelegate& d) { d.radioPlayerDidPause(*this); });
}

void RadioPlayer::playRadioIfNeeded() {
  if (!shouldPlayRadio_) return;
  shouldPlayRadio_ = false;
  if (isDeviceInterrupted_) {
    // The device still holds the sound (a call): the radio comes back when the interruption ends.
    resumeAfterInterruption_ = true;
    return;
  }
  playRadio();
}

bool RadioPlayer::isPlaying() const { return player_ && player_->currentItem() && player_->rate() != 0; }

std::shared_ptr<media::PlayerItem> RadioPlayer::playerItem() const {
  return player_ ? player_->currentItem() : nullptr;
}

bool RadioPlayer::isLiveVideoPlayingContent() const {
  return contentPlaying() && VideoManager::instance()->isLiveVideo();
}

void RadioPlayer::showErrorStartRadio() {
  auto title = platform::Bundle::mainBundle()->localizedStringForKeyValueTable("RADIO_CANNOT_START", "",
                                                                               "LocalizableErrors");
  UniversalAlert::showAlertWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
      title, std::nullopt, "Ok", std::nullopt, {}, nullptr);
}

void RadioPlayer::setMediaAddressForStreamForTesting(std::function<std::string(const std::string&)> map) {
  mediaAddressForStream() = std::move(map);
}

void RadioPlayer::configureNowPlayingInfoWithMusic(const std::shared_ptr<RadioMusic>& music) {
  auto info = platform::Value::object();
  if (music) {
    if (music->title()) info[media::MPMediaItemPropertyTitle] = *music->title();
    if (music->artist()) info[media::MPMediaItemPropertyArtist] = *music->artist();
    if (auto art = platform::Bundle::mainBundle()->pathForResourceOfType("LogoRadio@2x", "png"))
      info[media::MPMediaItemPropertyArtwork] = *art;
  }
  media::NowPlayingInfoCenter::defaultCenter()->setNowPlayingInfo(std::move(info));
}

// Registrations.

void RadioPlayer::addNotificationListeners() {
  listenForInterruptions();
  AudioStateManager::sharedManager()->activateExclusiveContent();
}

void RadioPlayer::listenForInterruptions() {
  if (interruptionListener_) return;
  interruptionListener_ = platform::NotificationCenter::defaultCenter()->addObserver(
      this, media::AVAudioSessionInterruptionNotification, nullptr,
      [this](const platform::Notification& n) { handleAudioSessionInterruption(n); });
}

void RadioPlayer::removeNotificationListeners() {
  platform::NotificationCenter::defaultCenter()->removeObserver(this, media::AVAudioSessionInterruptionNotification);
  interruptionListener_ = 0;
  if (!contentPlaying())
    AudioStateManager::sharedManager()->activateConcurrentContentWithAudio(false);
}

void RadioPlayer::addObservers() {
  auto item = playerItem();
  if (!item) return;
  if (statusToken_) item->removeObserver(statusToken_);
  std::weak_ptr<RadioPlayer> weak = weak_from_this();
  statusToken_ = item->addObserverForKeyPath(
      "status", media::kObservingNew | media::kObservingInitial,
      [weak](const std::string&, const platform::Value& change) {
        auto self = weak.lock();
        if (!self) return;
        const platform::Value* v = platform::find(change, "new");
        long status = v && v->is_number() ? v->get<long>() : 0;
        if (status == static_cast<long>(media::PlayerItemStatus::Failed)) {
          if (self->stallChecksDone_ > 0) {
            // A reopening of a stalled stream that fails is one more try that did not help: the stall's
            // next look opens it again or ends it with the error.
            platform::Log::line("RadioPlayer: the stream could not be opened again");
            return;
          }
          showErrorStartRadio();
          self->setRadioState(RadioStateFailed);
          self->notify([&](RadioPlayerDelegate& d) { d.radioPlayerError(*self); });
        } else if (status == static_cast<long>(media::PlayerItemStatus::ReadyToPlay)) {
          if (self->fadeTimer_) self->fadeTimer_->invalidate();
          self->volumeFadeIn();
        }
      });
  auto center = platform::NotificationCenter::defaultCenter();
  for (const char* name : {media::AVPlayerItemDidPlayToEndTimeNotification,
                           media::AVPlayerItemFailedToPlayToEndTimeNotification,
                           media::AVPlayerItemPlaybackStalledNotification})
    center->addObserver(this, name, item, [this](const platform::Notification&) { continuePlaying(); });
  center->addObserver(this, media::AVAudioSessionRouteChangeNotification, nullptr,
                      [this](const platform::Notification&) { routeChanged(); });
  listenForInterruptions();
  center->addObserver(this, kInitStopContent, nullptr, [this](const platform::Notification&) { stopRadio(); });
  observing_ = true;
}

void RadioPlayer::removeObservers() {
  if (auto item = playerItem(); item && statusToken_) item->removeObserver(statusToken_);
  statusToken_ = 0;
  platform::NotificationCenter::defaultCenter()->removeObserver(this);
  interruptionListener_ = 0;
  observing_ = false;
}

// Fades, on the main loop's clock.

void RadioPlayer::scheduleFade(void (RadioPlayer::*step)()) {
  std::weak_ptr<RadioPlayer> weak = weak_from_this();
  if (fadeTimer_) fadeTimer_->invalidate();
  fadeTimer_ = platform::Timer::scheduled(kFadeStepSeconds, false, [weak, step](platform::Timer&) {
    if (auto self = weak.lock()) ((*self).*step)();
  });
}

void RadioPlayer::volumeFadeIn() {
  if (!player_) return;
  float volume = player_->volume();
  if (volume < savedVolume_ - kVolumeSlack) {
    volume = std::min(savedVolume_, volume + kFadeStep);
    if (volume >= savedVolume_ - kVolumeSlack) {
      player_->setVolume(savedVolume_);
      needsFadeOut_ = true;
      savedVolume_ = 0;
      fadeTimer_ = nullptr;
      return;
    }
    player_->setVolume(volume);
  } else {
    savedVolume_ = volume;
    player_->setVolume(0);
  }
  scheduleFade(&RadioPlayer::volumeFadeIn);
}

void RadioPlayer::volumeFadeOut() {
  if (!player_) {
    needsFadeOut_ = fadingOut_ = false;
    return;
  }
  float volume = player_->volume();
  if (volume > kFadeStep + kVolumeSlack) {
    player_->setVolume(std::max(0.0f, volume - kFadeStep));
    scheduleFade(&RadioPlayer::volumeFadeOut);
    return;
  }
  fadeTimer_ = nullptr;
  needsFadeOut_ = false;
  fadingOut_ = false;
  stopRadio();
}

// The now-playing loop.

void RadioPlayer::makeGeoRequest() {
  geoModel_ = GeoLocationDataModel::init();
  geoModel_->setDelegate(weak_from_this());
  geoModel_->makeGeoRequest();
}

bool RadioPlayer::geoLocationDataModelDataReadyWithAuthorization(GeoLocationDataModel& model, bool authorized) {
  if (&model != geoModel_.get()) return true;  // the answer of a start that was stopped
  geoModel_ = nullptr;
  if (!authorized) {
    // The viewer may not listen here: the stream the start began stops too, it does not play on unseen.
    releasePlayer();
    if (updateTimer_) updateTimer_->invalidate();
    updateTimer_ = nullptr;
    configureNowPlayingInfoWithMusic(nullptr);
    radioPlayerOfflineWithStateRemoveObservers(RadioStateStopped, true);
    removeNotificationListeners();
    return true;
  }
  radioMetaDataModel_->requestMetaData();
  return true;
}

void RadioPlayer::geoLocationDataModelDidReturnWithError(GeoLocationDataModel& model, const platform::Error&) {
  geoLocationDataModelDataReadyWithAuthorization(model, false);
}

void RadioPlayer::onDataReadyResponseRequestId(const net::ResponseObject& data,
                                               const std::optional<platform::HttpUrlResponse>&,
                                               ServiceRequestId requestId) {
  if (requestId == RequestId::kGeolocation) return;
  if (radioState_ != RadioStatePlaying && radioState_ != RadioStateDeferred) return;
  const platform::Value* record = data.json();
  if (!record) return;
  music_ = RadioMusic::initWithMusicInfo(*record);
  configureNowPlayingInfoWithMusic(music_);
  auto end = music_->start().addingSeconds(static_cast<double>(RadioMusic::integerOf(music_->duration())));
  scheduleSongCheck(std::max(kShortestSongWait, DateFormatterUtility::remainingSecondsToDate(end)));
  auto music = music_;
  notify([&](RadioPlayerDelegate& d) { d.radioPlayerDidStartPlayingMusic(*this, music); });
  if (isLiveVideoPlayingContent()) {
    shouldPlayRadio_ = true;
    pauseRadio();
  }
}

void RadioPlayer::onRequestFailedWithRequestId(const platform::Error& error, ServiceRequestId requestId) {
  if (requestId != RequestId::kRadioMetaData) return;
  if (radioState_ != RadioStatePlaying && radioState_ != RadioStateDeferred) return;
  // A now-playing reply that failed or could not be read keeps the loop going: the next one may be
  // readable, and the song shown would otherwise never change again until the next start.
  platform::Log::linef("RadioPlayer: no song from the now-playing service (%s); asking again in %.0f s",
                       error.localizedDescription().c_str(), kShortestSongWait);
  scheduleSongCheck(kShortestSongWait);
}

void RadioPlayer::scheduleSongCheck(double wait) {
  // One loop only: the timer held before is cancelled, not left to fire beside the new one.
  if (updateTimer_) updateTimer_->invalidate();
  std::weak_ptr<RadioPlayer> weak = weak_from_this();
  updateTimer_ = platform::Timer::scheduled(wait, false, [weak](platform::Timer&) {
    if (auto self = weak.lock()) {
      self->updateTimer_ = nullptr;
      self->makeGeoRequest();
    }
  });
}

// The stream and the audio session.

void RadioPlayer::continuePlaying() {
  if (!net::Reachability::sharedManager()->isReachable()) {
    radioPlayerOfflineWithStateRemoveObservers(RadioStatePaused, false);
  } else if (contentPlaying()) {
    shouldPlayRadio_ = true;
    pauseRadio();
  } else if (radioState_ == RadioStateFailed) {
    // The item's own failure: the error is shown, the stream is not played again by it.
  } else if (radioState_ != RadioStateStopped) {
    // (A stream that ended or stalled and stands still from now on is found by the position's watch.)
    playRadio();
  }
}

// Stalls. The position of a playing stream is looked at every second: standing still for kStallSeconds
// begins the recovery, which looks again after each of kStallChecks. A stream that moves again is left to
// play; one that still stands is opened again, and after the last look fails. The engine's stall notice
// alone is not taken for one: it says the buffer ran dry, which the sound already read may outlast.

void RadioPlayer::resetStallWatch() {
  lastPosition_ = -1;
  lastProgressAt_ = now();
  steadySince_ = now();
}

void RadioPlayer::watchProgress() {
  auto item = playerItem();
  if (!player_ || radioState_ != RadioStatePlaying || !item) {
    // Paused or deferred: standing still is what it should do.
    if (!stallTimer_) resetStallWatch();
    return;
  }
  if (item->status() != media::PlayerItemStatus::ReadyToPlay) {
    // Still opening (or, while it is looked after, a reopening that failed): the time since it was asked
    // to play counts, with room for a slow start.
    if (now() - lastProgressAt_ >= kOpeningSeconds) streamStalled();
    return;
  }
  const double position = player_->currentTime().seconds();
  if (lastPosition_ < 0 || position > lastPosition_ + 1e-3) {
    lastPosition_ = position;
    lastProgressAt_ = now();
    if (stallReopenings_ > 0 && !stallTimer_ && now() - steadySince_ >= kSteadySeconds) stallReopenings_ = 0;
    return;
  }
  if (now() - lastProgressAt_ >= kStallSeconds) streamStalled();
}

void RadioPlayer::streamStalled() {
  if (stallTimer_ || !player_ || radioState_ != RadioStatePlaying) return;  // looked after already, or no stream
  platform::Log::line("RadioPlayer: the stream stalled");
  stallChecksDone_ = 0;
  std::weak_ptr<RadioPlayer> weak = weak_from_this();
  stallTimer_ = platform::Timer::scheduled(kStallChecks[0], false, [weak](platform::Timer&) {
    if (auto self = weak.lock()) self->stallCheck();
  });
}

void RadioPlayer::stallCheck() {
  stallTimer_ = nullptr;
  if (!player_ || radioState_ != RadioStatePlaying) {
    // Paused, stopped or failed meanwhile: nothing to recover now; a resumed stream is watched afresh.
    stallChecksDone_ = 0;
    return;
  }
  if (lastPosition_ >= 0 && now() - lastProgressAt_ < kStallSeconds) {
    platform::Log::line("RadioPlayer: the stream plays again");
    stallChecksDone_ = 0;
    steadySince_ = now();
    return;
  }
  if (++stallChecksDone_ >= kStallCheckCount) {
    failStalledStream();
    return;
  }
  reopenStream();
  std::weak_ptr<RadioPlayer> weak = weak_from_this();
  stallTimer_ = platform::Timer::scheduled(kStallChecks[stallChecksDone_], false, [weak](platform::Timer&) {
    if (auto self = weak.lock()) self->stallCheck();
  });
}

void RadioPlayer::reopenStream() {
  ++stallReopenings_;
  platform::Log::linef("RadioPlayer: opening the stream again (%d)", stallReopenings_);
  removeObservers();
  const std::string address = mediaAddressForStream() ? mediaAddressForStream()(streamAddress_) : streamAddress_;
  player_->replaceCurrentItemWithPlayerItem(media::PlayerItem::playerItemWithAsset(media::Asset::URLAssetWithURL(address)));
  addObservers();
  player_->play();
  lastPosition_ = -1;
  lastProgressAt_ = now();
}

void RadioPlayer::endPlayback() {
  ++generation_;
  trackClick("end");
  removeObservers();
  configureNowPlayingInfoWithMusic(nullptr);
  // The player goes before the audio policy switches category: the policy pauses and resumes the radio
  // around that switch, and a radio that is ending must not be resumed by it.
  releasePlayer();
  if (updateTimer_) updateTimer_->invalidate();
  updateTimer_ = nullptr;
  geoModel_ = nullptr;
  shouldPlayRadio_ = false;
}

void RadioPlayer::failStalledStream() {
  platform::Log::line("RadioPlayer: the stream does not come back");
  endPlayback();
  setRadioState(RadioStateFailed);
  removeNotificationListeners();
  notify([this](RadioPlayerDelegate& d) { d.radioPlayerError(*this); });
}

void RadioPlayer::routeChanged() {
  if (radioState_ != RadioStatePlaying || isDeviceInterrupted_) return;
  shouldPlayRadio_ = true;
  if (media::AudioSession::sharedInstance()->currentRoute().hasOutputOfPortType(media::AVAudioSessionPortHeadphones))
    return;
  // Headphones pulled: the sound must not move to the speaker; the player waits, paused, to be resumed.
  removeObservers();
  if (player_) player_->pause();
  setRadioState(RadioStateStopped);
  notify([this](RadioPlayerDelegate& d) { d.radioPlayerDidStop(*this); });
}

void RadioPlayer::handleAudioSessionInterruption(const platform::Notification& n) {
  auto integer = [&](const char* key) -> long {
    const platform::Value* v = platform::find(n.userInfo, key);
    return v && v->is_number() ? v->get<long>() : -1;
  };
  long type = integer(media::AVAudioSessionInterruptionTypeKey);
  long options = integer(media::AVAudioSessionInterruptionOptionKey);
  if (type == media::AVAudioSessionInterruptionTypeBegan) {
    isDeviceInterrupted_ = true;
    if (!player_) {
      if (loading_) stopRadio();  // a start that has not played yet gives way
      return;
    }
    // The device takes the sound (a call, an alarm): the radio pauses and waits for the interruption's end.
    if (radioState_ == RadioStatePlaying || radioState_ == RadioStateDeferred) {
      resumeAfterInterruption_ = true;
      pauseRadio();
    }
  } else if (type == media::AVAudioSessionInterruptionTypeEnded) {
    if (!isDeviceInterrupted_) return;  // an end without a beginning changes nothing
    isDeviceInterrupted_ = false;
    const bool resume = resumeAfterInterruption_;
    resumeAfterInterruption_ = false;
    if (!resume || !player_) return;
    if (!(options > 0 && (options & media::AVAudioSessionInterruptionOptionShouldResume))) {
      // The device says the sound is not to come back by itself: the radio stops, and a tap starts it.
      stopRadio();
    } else if (contentPlaying() && !isLiveVideoPlayingContent()) {
      shouldPlayRadio_ = true;  // a video took over meanwhile: the radio waits for it as for any content
    } else {
      playRadio();
    }
  }
}

void RadioPlayer::radioPlayerOfflineWithStateRemoveObservers(long state, bool removeObserversToo) {
  if (removeObserversToo) removeObservers();
  setRadioState(state);
  notify([this](RadioPlayerDelegate& d) { d.radioPlayerOffline(*this); });
}

// Tracking.

void RadioPlayer::trackPageStart() {
  auto trackable = std::make_shared<Trackable>();
  trackable->setContextData(platform::Value{{"pagetype", "radio"}});
  TrackingManager::sharedInstance()->trackAppTrackable(AppTrackerEventType::PAGESTART, trackable);
}

void RadioPlayer::trackClick(const char* linkName) {
  if (!linkName) return;
  auto trackable = std::make_shared<Trackable>();
  trackable->setContextData(platform::Value{{"pagetype", "radio"}});
  TrackingManager::sharedInstance()->trackLinkLinkNameTrackable("o", linkName, trackable);
}
