/*
 * Declares the delegate interface that gets the news of a cast video and the manager that sends
 * it. Three kinds of input meet in the manager: notification handlers for player state, connection
 * state and errors, callbacks from the ad controller, and callbacks from the show model. A tick
 * method adds time as a fourth. The ad controller, the show model and the media are held by shared
 * pointer, while the delegate and the timer are held weakly and may vanish between two calls.
 */
#pragma once
// Follows what the receiver plays and keeps the sender's bookkeeping of a cast video: the running position
// in the stitched stream, content progress saved each second with ad time taken out, the ad breaks, the end
// of an on-demand video and the video record of its show. Learns everything from the cast notifications;
// one instance for the process, owned by the playback facade.

#include "cast/core/ChromecastMedia.h"
#include "cast/core/ChromecastShowModel.h"
#include "cast/core/ChromecastTypes.h"
#include "cast/progress/ChromecastVideoAdController.h"
#include "platform/foundation/NotificationCenter.h"

#include <functional>
#include <memory>
#include <vector>

// The delegate's signatures name the manager before its class is defined, so it has to be declared
// here.
class ChromecastVideoProgressManager;
class TileDataModel;
namespace platform { class Timer; }

// A delegate has to override only the show model update. The other methods do nothing by default,
// apart from the error method, which runs its completion.
class ChromecastVideoProgressManagerDelegate {
 public:
  virtual ~ChromecastVideoProgressManagerDelegate() = default;
  virtual void chromecastVideoProgressManagerDidChangeContentMedia(ChromecastVideoProgressManager&,
                                                                   const std::shared_ptr<TileDataModel>&) {}
  virtual void chromecastVideoProgressManagerDidChangeProgressTime(ChromecastVideoProgressManager&, double) {}
  // Both counts are long, remaining first and total second, so the compiler does not notice a
  // swap. The ad controller's callback below names them in the same order.
  virtual void chromecastVideoProgressManagerDidUpdateRemainingAdsFromTotalAds(ChromecastVideoProgressManager&, long, long) {}
  virtual void chromecastVideoProgressManagerDidStartPlayingAd(ChromecastVideoProgressManager&) {}
  virtual void chromecastVideoProgressManagerDidStartPlayingVOD(ChromecastVideoProgressManager&) {}
  virtual void chromecastVideoProgressManagerDidPauseVOD(ChromecastVideoProgressManager&) {}
  virtual void chromecastVideoProgressManagerDidStartLoadingVOD(ChromecastVideoProgressManager&) {}
  virtual void chromecastVideoProgressManagerDidFinishVOD(ChromecastVideoProgressManager&) {}
  // The delegate must run the completion (after closing its screen).
  virtual void chromecastVideoProgressManagerDidReceiveErrorCompletionHandler(ChromecastVideoProgressManager&,
                                                                              std::function<void()> completion) {
    // The default has no screen to close, so the completion runs at once. An override that drops
    // it leaves whatever waits for it undone.
    completion();
  }
  // Pure virtual, unlike the rest: even a delegate interested in nothing else must take the
  // record.
  virtual void chromecastVideoProgressManagerDidUpdateChromecastShowModel(ChromecastVideoProgressManager&,
                                                                         const std::shared_ptr<ChromecastShowModel>&) = 0;
};

// shared_from_this works only while a shared_ptr owns the object, so an instance comes from init()
// and not from the stack.
class ChromecastVideoProgressManager : public ChromecastVideoAdControllerDelegate,
                                       public ChromecastShowModelDelegate,
                                       public std::enable_shared_from_this<ChromecastVideoProgressManager> {
 public:
  static std::shared_ptr<ChromecastVideoProgressManager> init();
  ~ChromecastVideoProgressManager() override;

  // Held weakly, so the caller must keep the delegate alive. One made just for this call would be
  // gone when the call returns.
  void setDelegate(std::weak_ptr<ChromecastVideoProgressManagerDelegate> d) { delegate_ = std::move(d); }
  double startingCastTimeForVODatTimePlayManifest(double contentSeconds, const platform::Value& playManifestReply);
  // This conversion takes stream seconds and the next one content seconds, so mixing them up puts
  // the ad time in or out twice. Both take a float: around one hour, 3600 s, neighbouring values
  // lie about 0.0002 s apart.
  double timeAdjustedWithoutAdsAtTime(float streamSeconds) const;
  double timePassedWithAdsAtTime(float contentSeconds) const;
  // An absent list and an empty one are different answers, so test the optional before looking at
  // the vector.
  std::optional<std::vector<std::shared_ptr<PlaymanifestAdGroupModel>>> adCueList() const;
  double streamDuration() const { return streamDuration_; }
  double streamPosition() const { return streamPosition_; }
  // A record replaced or dropped takes its request with it: the request no longer counts as under way.
  void setChromecastShowModel(std::shared_ptr<ChromecastShowModel> m) {
    chromecastShowModel_ = std::move(m);
    isRequestingShowModel_ = false;
  }
  // Goes back to false when a request fails, even though nobody replaced the record. The tests
  // wait for exactly that.
  bool isRequestingShowModel() const { return isRequestingShowModel_; }
  std::shared_ptr<ChromecastShowModel> chromecastShowModel() const { return chromecastShowModel_; }
  std::shared_ptr<ChromecastMedia> mediaData() const { return mediaData_; }
  std::shared_ptr<ChromecastVideoAdController> chromecastAdController() const { return chromecastAdController_; }
  ChromecastPlayerState playerState() const { return playerState_; }
  ChromecastConnectionState connectionState() const { return connectionState_; }
  bool isMonitoringProgressStarted() const { return isMonitoringProgressStarted_; }
  bool isAdPlaying() const { return isAdPlaying_; }

  // The one-second tick.
  void monitoringProgress();

  // ChromecastVideoAdControllerDelegate
  void chromecastVideoAdControllerDidStartAdAtTime(ChromecastVideoAdController&, double) override;
  void chromecastVideoAdControllerDidUpdateRemainingAdsFromTotalOf(ChromecastVideoAdController&, long, long) override;
  void chromecastVideoAdControllerDidFinishPlayAd(ChromecastVideoAdController&) override;
  // ChromecastShowModelDelegate
  void chromecastShowModelDidReceiveData(ChromecastShowModel& model) override;
  void chromecastShowModelDidFail(ChromecastShowModel& model) override;

 private:
  void addNofiticationCenter();
  void chromecastPlayerStateDidChangeNotificationReceived(const platform::Notification& n);
  void chromecastConnectionStateChangeNotificationReceived(const platform::Notification& n);
  void chromecastErrorNotificationReceived(const platform::Notification& n);
  void playerStateDidChangeChromecastMedia(ChromecastPlayerState s, const std::shared_ptr<ChromecastMedia>& m);
  void setupChromecastVideoAdControllerWithMedia(const std::shared_ptr<ChromecastMedia>& m);
  std::shared_ptr<ChromecastVideoAdController> chromecastAdControllerWithPlaymanifestData(const platform::Value& pm);
  void startMonitoringToMedia(const std::shared_ptr<ChromecastMedia>& m);
  void startTick();
  void stopTick();
  void monitorSavedProgress(float position);
  void saveProgressToFavoritesAtPosition(double position);
  void updateMediaTypeToLiveStream(bool live);
  void finishProgressMonitoring();
  void stopProgressMonitor();
  void releaseProgressMonitor();

  std::weak_ptr<ChromecastVideoProgressManagerDelegate> delegate_;
  double streamDuration_ = 0;
  double streamPosition_ = 0;
  std::shared_ptr<ChromecastMedia> mediaData_;
  std::shared_ptr<ChromecastVideoAdController> chromecastAdController_;
  std::shared_ptr<ChromecastShowModel> chromecastShowModel_;
  ChromecastPlayerState playerState_ = 0;
  ChromecastConnectionState connectionState_ = 0;
  bool isMonitoringProgressStarted_ = false;
  bool isAdPlaying_ = false;
  // Must not stay true after its request has ended or its record has gone, because the next status
  // of a cast video is expected to ask again.
  bool isRequestingShowModel_ = false;
  // The manager does not keep the timer alive. Lock the pointer and check it before each use.
  std::weak_ptr<platform::Timer> updateTimer_;
  std::vector<platform::ObserverToken> observers_;
};
