#pragma once
// The one player object: every player of the application is this class or a subclass of it. It is a plain
// object (not a view controller) that owns a root view a screen embeds, the media player with its current
// item, the player view, optional controls and an optional overlay. It loads a URL as an asset, makes or
// re-feeds the player, observes the item, reports progress and failures to a weak delegate and leaves the
// rest to subclasses through the hook operations below.
//
// Making one: QRNVideoPlayerController::create<T>(args...) constructs the object and then runs its init()
// (views, remote commands, observers). Subclasses override init() and call the base first; they must not
// be made with std::make_shared alone, because the set-up needs the object's shared pointer and its
// virtual hooks.
//
// Threads: main thread only. Observation blocks and notification handlers hold the controller weakly.

#include "analytics/Trackable.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"
#include "platform/media/Asset.h"
#include "platform/media/KeyValueObservable.h"
#include "platform/media/MediaTime.h"
#include "platform/media/Player.h"
#include "platform/media/PlayerItem.h"
#include "platform/media/RemoteCommandCenter.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"
#include "playback/AirplayOverlay.h"
#include "playback/QRNVideoPlayerControls.h"
#include "playback/QRNVideoPlayerView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QRNVideoPlayerController;
namespace ui {
class Button;
}

// Events of a player. Every operation is optional: the default body is what "not implemented" means.
// A delegate that implements videoPlayerDidFinishPlayingItemWithUrl also answers true from
// respondsToVideoPlayerDidFinishPlayingItemWithUrl: the player keeps its end observation otherwise.
class QRNVideoPlayerControllerDelegate {
 public:
  virtual ~QRNVideoPlayerControllerDelegate() = default;
  virtual void videoPlayerDidClose(QRNVideoPlayerController&) {}
  virtual void videoPlayerDidChangeToFullscreen(QRNVideoPlayerController&, bool) {}
  virtual void videoPlayerDidFailToPlayAsset(QRNVideoPlayerController&) {}
  virtual void videoPlayerDidReturnWithError(QRNVideoPlayerController&, const platform::Error&) {}
  virtual void videoPlayerDidStartPlayingItemWithUrl(QRNVideoPlayerController&, const std::string&) {}
  virtual void videoPlayerDidFinishPlayingItemWithUrl(QRNVideoPlayerController&, const std::string&) {}
  virtual bool respondsToVideoPlayerDidFinishPlayingItemWithUrl() const { return false; }
  virtual void videoPlayerDidTapChromecastButton(QRNVideoPlayerController&, const std::shared_ptr<ui::Button>&) {}
  virtual void videoPlayerDidChangeAirplayStatus(QRNVideoPlayerController&, bool) {}
  virtual void videoPlayerHasEnoughBuffer(QRNVideoPlayerController&) {}
  virtual void videoPlayerDidLaunchChromecastAtTime(QRNVideoPlayerController&, const media::MediaTime&) {}
  virtual void videoPlayerDidDisconnectFromChromecast(QRNVideoPlayerController&) {}
};

// Declares nothing; the base the players' data sources extend.
class QRNVideoPlayerControllerDataSource {
 public:
  virtual ~QRNVideoPlayerControllerDataSource() = default;
};

// The style of the overlay shown while video plays on an external display.
enum class AirplayOverlayStyle : long {
  None = 0,
  OnDemandTablet = 1,
  OtherTablet = 2,
  OnDemandPhone = 3,
  OtherPhoneLandscape = 4,
  OtherPhonePortrait = 5,
};

class QRNVideoPlayerController : public virtual QRNVideoPlayerControlsDelegate,
                                 public virtual QRNVideoPlayerControlsDataSource,
                                 public AirplayOverlayDelegate,
                                 public std::enable_shared_from_this<QRNVideoPlayerController> {
 public:
  // Errors of the player.
  static constexpr const char* kErrorDomain = "VideoPlayer";           // asset or item failures: 3008
  static constexpr const char* kDurationErrorDomain = "videoplayer";   // ready without a valid duration: 3000
  static constexpr long kAssetErrorCode = 3008;
  static constexpr long kDurationErrorCode = 3000;

  template <typename T = QRNVideoPlayerController, typename... Args>
  static std::shared_ptr<T> create(Args&&... args) {
    auto controller = std::make_shared<T>(std::forward<Args>(args)...);
    controller->init();
    return controller;
  }

  QRNVideoPlayerController();
  ~QRNVideoPlayerController() override;
  QRNVideoPlayerController(const QRNVideoPlayerController&) = delete;
  QRNVideoPlayerController& operator=(const QRNVideoPlayerController&) = delete;

  // Set-up after construction (create() calls it once). Subclasses call the base first.
  virtual void init();

  // --- views ---
  const std::shared_ptr<ui::View>& view() const { return view_; }
  std::shared_ptr<ui::View> containerView();                // made on first use, inside view()
  std::shared_ptr<QRNVideoPlayerView> playerView();         // made on first use, inside the container
  std::shared_ptr<QRNVideoPlayerControls> playerControls() const { return playerControls_; }
  virtual void setPlayerControls(std::shared_ptr<QRNVideoPlayerControls> controls);
  std::shared_ptr<ui::View> overlayView() const { return overlayView_; }
  void setOverlayView(std::shared_ptr<ui::View> overlay);
  std::shared_ptr<ui::View> airplayOverlay() const { return airplayOverlay_; }
  std::shared_ptr<ui::LayoutConstraint> containerViewHeightConstraint() const { return containerHeight_; }
  std::shared_ptr<ui::Image> artworkImage();

  // --- player and item ---
  std::shared_ptr<media::Player> player() const { return player_; }
  virtual void setPlayer(std::shared_ptr<media::Player> player);
  std::shared_ptr<media::PlayerItem> playerItem() const;
  // Seconds; NaN without an item or without a numeric duration.
  double duration() const;
  // Seconds; 0 unless the current item is ready to play.
  double currentTime() const;
  bool isPlaying() const;
  const std::string& contentURL() const { return contentURL_; }

  bool autoPlay() const { return autoPlay_; }
  void setAutoPlay(bool v) { autoPlay_ = v; }
  bool isFullScreen() const { return fullScreen_; }
  void setFullScreen(bool full) { setFullscreenAnimated(full, true); }
  bool hideUntilReady() const { return hideUntilReady_; }
  void setHideUntilReady(bool hide);
  bool allowExternalPlayback() const { return allowExternalPlayback_; }
  void setAllowExternalPlayback(bool v) { allowExternalPlayback_ = v; }
  bool airplayEnabled() const { return airplayEnabled_; }
  void setAirplayEnabled(bool v) { airplayEnabled_ = v; }
  bool isPaused() const { return pausePlayer_; }
  void setPausePlayer(bool v) { pausePlayer_ = v; }

  std::shared_ptr<QRNVideoPlayerControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<QRNVideoPlayerControllerDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<QRNVideoPlayerControllerDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<QRNVideoPlayerControllerDataSource> d) { dataSource_ = std::move(d); }

  // --- content ---
  // Loads the URL's "tracks" and "playable" keys, then updatePlayerWithAssetWithKeys on the main thread.
  virtual void setContentURL(const std::string& url);
  void updatePlayerWithAssetWithKeys(const std::shared_ptr<media::Asset>& asset, const std::vector<std::string>& keys);
  // Full teardown; the destructor runs the base version too.
  virtual void releasePlayer();

  // --- transport ---
  virtual void play();
  virtual void pause();
  virtual void stop();
  virtual void seekToTime(const media::MediaTime& time);
  // A seek to a time the viewer picked (the progress slider): it lands on that very time, not on the key
  // frame before it, which may be seconds earlier and would move the thumb back.
  void seekExactlyToTime(const media::MediaTime& time);
  // A seek to where playback starts (a resume): the picture stays hidden until the seek has landed, so the
  // item's first frame, decoded before the seek, never shows before the frame at the position.
  void seekBeforeFirstPicture(const media::MediaTime& time);
  virtual void restart();
  virtual void autoStart();

  // --- geometry ---
  void setFullscreenAnimated(bool full, bool animated);
  virtual void adjustVideoPlayerSizeToView(const std::shared_ptr<ui::View>& view);
  void adjustChildViews();

  // --- observers ---
  virtual void addObservers();
  virtual void addPlayerObservers();
  virtual void removePlayerObservers();
  // Observation tokens: one per observed key, so a subclass tells its observations from the base's.
  static const void* const kStatusContext;
  static const void* const kMetadataContext;
  static const void* const kBufferContext;
  // Every observation of the base arrives here; subclasses handle their own contexts and call the base for
  // the rest. object: the observed object (item or player).
  virtual void observeValueForKeyPathOfObjectChangeContext(const std::string& keyPath, const void* object,
                                                           const platform::Value& change, const void* context);
  void handlePlayerItemStatus(const platform::Value& status);

  void audioRouteDidChanged(const platform::Notification& notification);
  void audioSessionInterruptionNotificationReceived(const platform::Notification& notification);
  // nullptr: called after an error rather than from the item's end notification.
  virtual void playerItemDidReachEnd(const platform::Notification* notification);

  // --- hooks ---
  virtual void videoDurationRetrieved() {}
  virtual void videoStateChanged() {}
  virtual void playerMetadataDidChange(const platform::Value& change) {}
  virtual bool wantsWirelessRouteNotifications() const { return false; }
  virtual bool listenForVideoEndNotification() const { return true; }
  virtual void handleHeadphonesUnplugged() { pause(); }
  virtual void triggerPlayerError(const platform::Error& error);
  // Whether this player plays on-demand video (the on-demand player, its AirPlay form and the ad player):
  // decides the external-display overlay style and the pause on a cast-button tap.
  virtual bool isOnDemandPlayer() const { return false; }

  // --- external display (AirPlay) and cast ---
  void onAirplayRouteDidChange(const platform::Notification& notification);
  virtual void addAirplayOverlay();
  AirplayOverlayStyle currentControllerStyle() const;
  void airplayOverlayDidPause(AirplayOverlay&) override { pause(); }
  void airplayOverlayDidPlay(AirplayOverlay&) override { play(); }
  void addChromecastObservers();
  void chromecastConnectToDeviceNotificationReceived(const platform::Notification&) { handleChromecastConnected(); }
  virtual void handleChromecastConnected();
  void chromecastDisconnectedFromDeviceNotificationReceived(const platform::Notification& notification);

  // --- remote commands and now-playing ---
  void setupRemoteCommands();
  media::RemoteCommandHandlerStatus remoteControlCommandHandler(const media::RemoteCommandEvent& event);
  void removeRemoteControlHandlers();
  void setVideoInfoToControlCenterEpisode(const std::optional<std::string>& showName,
                                          const std::optional<std::string>& episodeTitle);
  void removeVideoInfoFromControlCenter() { setVideoInfoToControlCenterEpisode(std::nullopt, std::nullopt); }

  // --- controls delegate ---
  void playerControlsDidPause(QRNVideoPlayerControls&) override { pause(); }
  void playerControlsDidDoubleTap(QRNVideoPlayerControls&) override;
  void playerControlsDidTapCCButton(QRNVideoPlayerControls& controls, const std::shared_ptr<ui::Button>& button) override;
  void playerControlsDidTapChromecastButton(QRNVideoPlayerControls& controls,
                                            const std::shared_ptr<ui::Button>& button) override;

  // --- tracking ---
  void trackVideoEvent(long event);
  void trackVideoEventWithVideoType(long event, const std::string& videoType);
  virtual void trackVideoError(const platform::Error& error);
  // Abstract: a player that sends trackVideoEvent must override it.
  virtual void addEventSpecificValuesToTrackable(long event, Trackable& trackable);
  virtual void addCommonValuesToTrackable(Trackable& trackable);
  std::string currentDisplayDevice() const;

 protected:
  // For subclasses that clear the player without the full teardown (the ad player at the end of a break).
  void clearPlayer() { setPlayer(nullptr); }
  std::weak_ptr<QRNVideoPlayerController> weakSelf() { return weak_from_this(); }

 private:
  void sendTrackable(long event, const std::shared_ptr<Trackable>& trackable);
  // Video goes to an external (AirPlay) display: the audio route has an AirPlay output.
  static bool isAirplayVideoOutputActive();
  struct ItemObservation;
  ItemObservation& recordFor(const std::shared_ptr<media::PlayerItem>& item);
  void observeItemStatus(const std::shared_ptr<media::PlayerItem>& item, unsigned options);
  void removeItemObservations(const std::shared_ptr<media::PlayerItem>& item);
  void doReleasePlayer();

  std::shared_ptr<ui::View> view_;
  std::shared_ptr<ui::View> containerView_;
  std::shared_ptr<QRNVideoPlayerView> playerView_;
  std::shared_ptr<QRNVideoPlayerControls> playerControls_;
  std::shared_ptr<ui::View> overlayView_;
  std::shared_ptr<ui::View> airplayOverlay_;
  std::shared_ptr<ui::LayoutConstraint> containerHeight_;
  std::shared_ptr<ui::Image> artworkImage_;
  std::shared_ptr<media::Player> player_;
  std::string contentURL_;
  bool autoPlay_ = false;
  bool fullScreen_ = false;
  bool hideUntilReady_ = false;
  bool allowExternalPlayback_ = false;
  bool airplayEnabled_ = false;
  bool pausePlayer_ = false;
  bool released_ = false;
  unsigned long pictureSeek_ = 0;  // the latest seek that hides the picture; a new item or seek replaces it
  std::weak_ptr<QRNVideoPlayerControllerDelegate> delegate_;
  std::weak_ptr<QRNVideoPlayerControllerDataSource> dataSource_;

  // Observations: the item they were made on and their tokens, so removal is tolerant and exact.
  struct ItemObservation {
    std::weak_ptr<media::PlayerItem> item;
    media::ObservationToken status = 0;
    media::ObservationToken buffer = 0;
    platform::ObserverToken end = 0;
  };
  std::vector<ItemObservation> itemObservations_;
  media::ObservationToken metadataToken_ = 0;
  std::weak_ptr<media::Player> metadataPlayer_;
  platform::ObserverToken routeToken_ = 0, interruptionToken_ = 0;
  std::shared_ptr<bool> loadGeneration_;  // replaced on every setContentURL: a late key load is dropped
};
