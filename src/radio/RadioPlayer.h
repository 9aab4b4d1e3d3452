#pragma once
// The one player of the channel's radio stream. A start downloads the playlist named by the configuration,
// plays the stream it names on the media layer with a fade-in, and runs the now-playing loop (geolocation
// check, now-playing request, a one-shot timer until the song's end). It yields to other content: callers
// pause and resume it with pauseRadioIfNeeded()/playRadioIfNeeded(); a game launch and "sInitStopContent"
// stop it. It follows the end or stall of the stream, audio-route changes and interruptions, and tells its
// listeners what happens.
//
// A stream that stops moving while it should play (the engine says it stalled, or its position stands still
// for kStallSeconds) is given time and opened again with a back-off; one that never moves again fails
// with the error notice, so that the views show the radio's error look instead of a silent "playing".
//
// Threads: everything runs on the main loop; only the playlist's download is elsewhere (the HTTP client's
// transfer), and its reply is taken on the main loop only if no stop or newer start came in between.

#include "config/GeoLocationDataModel.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/KeyValueObservable.h"
#include "radio/RadioMusic.h"

#include <cstdint>
#include <functional>
#include <string>
#include <memory>
#include <vector>

namespace media {
class Player;
class PlayerItem;
}  // namespace media
namespace net {
class SessionDataTask;
}
class RadioMetaDataModel;
class RadioPlayer;

// Listeners of the radio. Every notice arrives on the main thread.
class RadioPlayerDelegate {
 public:
  virtual ~RadioPlayerDelegate() = default;
  virtual void radioPlayerError(RadioPlayer& player) = 0;
  virtual void radioPlayerOffline(RadioPlayer& player) {}
  virtual void radioPlayerDidStartLoading(RadioPlayer& player) {}
  virtual void radioPlayerDidStart(RadioPlayer& player) {}
  virtual void radioPlayerDidStop(RadioPlayer& player) {}
  virtual void radioPlayerDidPause(RadioPlayer& player) {}
  virtual void radioPlayerDidStartPlayingMusic(RadioPlayer& player, const std::shared_ptr<RadioMusic>& music) {}
};

enum RadioState : long {
  RadioStateStopped = 0,
  RadioStatePaused = 1,
  RadioStateDeferred = 2,
  RadioStatePlaying = 3,
  RadioStateFailed = 4,
};

class RadioPlayer : public GeoLocationDataModelDelegate, public std::enable_shared_from_this<RadioPlayer> {
 public:
  static std::shared_ptr<RadioPlayer> sharedInstance();
  RadioPlayer();
  ~RadioPlayer() override;

  // Listeners are held weakly (a view that goes away leaves the list by itself), in the order added, each
  // object once.
  void addDelegate(const std::shared_ptr<RadioPlayerDelegate>& delegate);
  void removeDelegate(const RadioPlayerDelegate* delegate);
  void removeAllDelegate();
  size_t delegateCount() const;

  // Starts a stopped radio; stops it otherwise (also while a start is still loading).
  void toggleRadio();
  void startRadio();
  void stopRadio();
  void playRadio();
  void pauseRadio();
  void playRadioIfNeeded();
  void pauseRadioIfNeeded();

  bool isPlaying() const;
  bool isLiveVideoPlayingContent() const;
  // A start is waiting for its playlist.
  bool isLoading() const { return loading_; }
  static void showErrorStartRadio();
  // Tests of the player's logic play the accepted stream address through media of their own (the program's
  // virtual media); empty: the address itself.
  static void setMediaAddressForStreamForTesting(std::function<std::string(const std::string&)> map);
  void configureNowPlayingInfoWithMusic(const std::shared_ptr<RadioMusic>& music);

  long radioState() const { return radioState_; }
  bool shouldPlayRadio() const { return shouldPlayRadio_; }
  bool needsFadeOut() const { return needsFadeOut_; }
  bool isDeviceInterrupted() const { return isDeviceInterrupted_; }
  // Stall recovery: how long playback may stand still before it counts as stalled, and the waits before each
  // look at a stalled stream (the first two reopen it when it still stands; the last fails it).
  static constexpr double kStallSeconds = 3;
  // A stream still opening this long after it was asked to play (a server that keeps the connection and
  // sends nothing) stands still as a stalled one does.
  static constexpr double kOpeningSeconds = 10;
  static constexpr double kStallChecks[] = {4, 8, 16};
  // Reopenings of the stream since it last played steadily.
  int stallReopenings() const { return stallReopenings_; }
  float savedVolume() const { return savedVolume_; }
  std::shared_ptr<RadioMusic> music() const { return music_; }
  std::shared_ptr<media::Player> player() const { return player_; }
  std::shared_ptr<media::PlayerItem> playerItem() const;
  std::shared_ptr<RadioMetaDataModel> radioMetaDataModel() const { return radioMetaDataModel_; }
  std::shared_ptr<platform::Timer> updateTimer() const { return updateTimer_; }

  // GeoLocationDataModelDelegate / BaseDataModelDelegate
  bool geoLocationDataModelDataReadyWithAuthorization(GeoLocationDataModel& model, bool authorized) override;
  void geoLocationDataModelDidReturnWithError(GeoLocationDataModel& model, const platform::Error& error) override;
  void onDataReadyResponseRequestId(const net::ResponseObject& data,
                                    const std::optional<platform::HttpUrlResponse>& response,
                                    ServiceRequestId requestId) override;
  void onRequestFailedWithRequestId(const platform::Error& error, ServiceRequestId requestId) override;

 private:
  void playlistArrived(std::uint64_t start, const std::optional<platform::Bytes>& data);
  void createPlayerWithAssetFromURL(const std::string& url);
  void addNotificationListeners();
  void removeNotificationListeners();
  void addObservers();
  void removeObservers();
  void makeGeoRequest();
  void volumeFadeIn();
  void volumeFadeOut();
  void scheduleFade(void (RadioPlayer::*step)());
  void continuePlaying();
  void routeChanged();
  void listenForInterruptions();
  void handleAudioSessionInterruption(const platform::Notification& n);
  void scheduleSongCheck(double wait);
  void watchProgress();
  void streamStalled();
  void stallCheck();
  void reopenStream();
  void failStalledStream();
  // What a stop and a failure share: the player, its observers, timers and now-playing details go.
  void endPlayback();
  void resetStallWatch();
  void radioPlayerOfflineWithStateRemoveObservers(long state, bool removeObservers);
  void releasePlayer();
  void setRadioState(long state);
  void trackPageStart();
  void trackClick(const char* linkName);
  template <typename F>
  void notify(F&& f);

  std::vector<std::weak_ptr<RadioPlayerDelegate>> delegates_;
  bool shouldPlayRadio_ = false;
  bool needsFadeOut_ = false;
  bool fadingOut_ = false;
  bool loading_ = false;
  std::shared_ptr<media::Player> player_;
  std::shared_ptr<RadioMetaDataModel> radioMetaDataModel_;
  std::shared_ptr<GeoLocationDataModel> geoModel_;
  std::shared_ptr<platform::Timer> updateTimer_;
  std::shared_ptr<platform::Timer> fadeTimer_;
  std::shared_ptr<net::SessionDataTask> playlistTask_;
  std::shared_ptr<RadioMusic> music_;
  bool isDeviceInterrupted_ = false;
  // An interruption paused the radio while it played: its end with "should resume" plays it again.
  bool resumeAfterInterruption_ = false;
  std::string streamAddress_;
  std::shared_ptr<platform::Timer> progressTimer_;
  std::shared_ptr<platform::Timer> stallTimer_;
  double lastPosition_ = -1;
  double lastProgressAt_ = 0;
  double steadySince_ = 0;
  int stallChecksDone_ = 0;
  int stallReopenings_ = 0;
  float savedVolume_ = 0;
  long radioState_ = RadioStateStopped;
  // Bumped by every start and every full stop: replies and posted work of an earlier one are dropped.
  std::uint64_t generation_ = 0;
  media::ObservationToken statusToken_ = 0;
  bool observing_ = false;
  platform::ObserverToken interruptionListener_ = 0;
};
