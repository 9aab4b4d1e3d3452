#pragma once
// The congratulations clip after a successful sign-in: a short clip bundled with the application
// ("congratsVid.mp4"), played full screen over everything. The manager makes one player per showing and tells
// its delegate when the clip is over. While the route is a television the clip shows the route's overlay and
// its control bar.
//
// A clip that cannot be played ends the showing as if it had played (the player's error path reaches the end
// hook): otherwise the viewer would be left behind a black full-screen view and the picker that asked for the
// clip would never close.

#include "playback/QRNVideoPlayerController.h"
#include "signin/AdobePassController.h"

#include <memory>
#include <optional>
#include <string>

class CongratsPlayerController;

class CongratsPlayerControllerDelegate : public QRNVideoPlayerControllerDelegate {
 public:
  virtual void congratsPlayerControllerDidFinishPlaying(CongratsPlayerController& player) = 0;
};

class CongratsPlayerController : public QRNVideoPlayerController {
 public:
  CongratsPlayerController() = default;
  ~CongratsPlayerController() override;
  void init() override;
  void playerItemDidReachEnd(const platform::Notification* notification) override;
  // The clip goes on through the speaker.
  void handleHeadphonesUnplugged() override;
  void addNotifications();
  void removeNotifications();
  void appDidBecomeActive();

  // The bundled clip's file URL; empty when the bundle has none.
  static std::string congratsClipUrl();
  // Tests play a clip of their own (a virtual one) instead; nullopt goes back to the bundled clip.
  static void setClipUrlForTesting(std::optional<std::string> url);

 private:
  platform::ObserverToken becameActive_ = 0;
};

class CongratsPlayerManager : public CongratsPlayerControllerDelegate,
                              public std::enable_shared_from_this<CongratsPlayerManager> {
 public:
  std::shared_ptr<CongratsPlayerManagerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<CongratsPlayerManagerDelegate> d) { delegate_ = std::move(d); }
  const std::shared_ptr<CongratsPlayerController>& congratsPlayerController() const { return player_; }

  // Starts the clip on a later turn of the main loop (replacing one that plays).
  void showCongratulationsVideo();
  void congratsPlayerControllerDidFinishPlaying(CongratsPlayerController& player) override;

 private:
  std::weak_ptr<CongratsPlayerManagerDelegate> delegate_;
  std::shared_ptr<CongratsPlayerController> player_;
};
