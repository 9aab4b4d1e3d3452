/*
 * Declares the object an application holds to control casting and the interface through which it
 * hears back. Commands go down to the two controllers, while the overrides receive their reports,
 * update the stored state and device, and pass the news on. An instance comes from make(), which
 * wires the controllers before handing it out; one built directly would have null controllers.
 */
#pragma once
// The cast engine: joins the connection and media controllers, keeps the application-wide connection state,
// moves it between "connected" and "casting" by the receiver's player state, and announces everything through
// the four service notifications and its delegate.

#include "cast/core/ChromecastConnectionController.h"
#include "cast/core/ChromecastMediaController.h"
#include "cast/core/ChromecastTypes.h"

#include <memory>
#include <optional>
#include <string>

// Named ahead so that the delegate interface can refer to the service before its definition.
class ChromecastService;

class ChromecastServiceDelegate {
 public:
  virtual ~ChromecastServiceDelegate() = default;
  // Called on the step from NoDevices to Disconnected, so it comes again if the list empties and
  // then fills.
  virtual void chromecastServiceDidDetectFirstDevice(ChromecastService&) = 0;
  // Limited to Connecting becoming Connected, and to Disconnected reached from Connecting,
  // Connected or Casting. A move to Casting arrives as a notification alone.
  virtual void chromecastServiceDidChangeConnectionState(ChromecastService&, ChromecastConnectionState) = 0;
  virtual void chromecastServiceDidChangeDeviceVolume(ChromecastService&, double) = 0;
  virtual void chromecastServiceDidChangeClosedCaptionEnabled(ChromecastService&, bool) = 0;
};

// The connection-state and player-state callbacks use shared_from_this(), so an instance must be
// owned by a shared_ptr when a report arrives.
class ChromecastService : public ChromecastConnectionControllerDelegate,
                          public ChromecastMediaControllerDelegate,
                          public std::enable_shared_from_this<ChromecastService> {
 public:
  // Makes the controllers; discovery starts at once.
  static std::shared_ptr<ChromecastService> make();

  void connectDevice(const std::shared_ptr<ChromecastDevice>& device);
  void disconnectDevice();
  // Stopped also takes the connection back from casting to idle; other states go to the media
  // controller alone.
  void changePlayerState(ChromecastPlayerState state);
  void loadMediaToReceiver(const std::shared_ptr<ChromecastReceiverMedia>& media);
  void seek(float seconds);
  void setClosedCaption(bool enabled);
  bool isClosedCaptionEnabled() const;
  void setLoadingData(bool loading);
  bool isLoadingCastData() const;
  void setDeviceVolume(double volume);
  double currentDeviceVolume() const;
  std::optional<std::string> currentDeviceIP() const;
  std::vector<std::shared_ptr<ChromecastDevice>> chromecastDeviceList() const;
  bool isCasting() const { return connectionState_ == ChromecastConnectionStateCasting; }
  std::optional<std::string> currentVideoId() const;
  ChromecastConnectionState connectionState() const { return connectionState_; }
  // The device last reported by the connection controller, null before the first report.
  std::shared_ptr<ChromecastDevice> currentDevice() const { return currentDevice_; }
  void setDelegate(std::weak_ptr<ChromecastServiceDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<ChromecastConnectionController> connectionController() const { return connectionController_; }
  std::shared_ptr<ChromecastMediaController> mediaController() const { return mediaController_; }

  // ChromecastConnectionControllerDelegate
  void connectionControllerDidChangeConnectionState(ChromecastConnectionController&, ChromecastConnectionState) override;
  void connectionControllerDidChangeCurrentDevice(ChromecastConnectionController&, const std::shared_ptr<ChromecastDevice>&) override;
  void connectionControllerDidSelectDeviceList(ChromecastConnectionController&,
                                               const std::vector<std::shared_ptr<ChromecastDevice>>&) override;
  void connectionControllerDidThrowAnError(ChromecastConnectionController&, const platform::Error&) override;
  void connectionControllerDidChangeDeviceVolume(ChromecastConnectionController&, double) override;
  void connectionControllerDidChangeClosedCaptionEnabled(ChromecastConnectionController&, bool) override;
  // ChromecastMediaControllerDelegate
  void chromecastMediaControllerDidChangePlayerStateChromecastMedia(ChromecastMediaController&, ChromecastPlayerState,
                                                                    const std::shared_ptr<ChromecastMedia>&) override;

 private:
  ChromecastConnectionState connectionState_ = ChromecastConnectionStateNoDevices;
  std::shared_ptr<ChromecastDevice> currentDevice_;
  // Weak, so the caller keeps the delegate alive. Once it is gone its calls are skipped, while
  // notifications continue.
  std::weak_ptr<ChromecastServiceDelegate> delegate_;
  std::shared_ptr<ChromecastConnectionController> connectionController_;
  std::shared_ptr<ChromecastMediaController> mediaController_;
};
