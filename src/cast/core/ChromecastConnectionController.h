#pragma once
// Finds the receivers that can run our receiver application, connects to the chosen one, launches the
// application or joins its running session, attaches the media and custom channels, restores the last
// connection after a restart and turns the client's connection errors into state changes.

#include "cast/core/ChromecastChannelController.h"
#include "cast/core/ChromecastDevice.h"
#include "cast/core/ChromecastTypes.h"
#include "platform/cast/DeviceManager.h"
#include "platform/cast/DeviceScanner.h"
#include "platform/cast/MediaControlChannel.h"
#include "platform/foundation/Date.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ChromecastConnectionController;

class ChromecastConnectionControllerDelegate {
 public:
  virtual ~ChromecastConnectionControllerDelegate() = default;
  virtual void connectionControllerDidChangeConnectionState(ChromecastConnectionController&, ChromecastConnectionState) {}
  virtual void connectionControllerDidChangeCurrentDevice(ChromecastConnectionController&,
                                                          const std::shared_ptr<ChromecastDevice>&) = 0;
  virtual void connectionControllerDidSelectDeviceList(ChromecastConnectionController&,
                                                       const std::vector<std::shared_ptr<ChromecastDevice>>&) {}
  virtual void connectionControllerDidThrowAnError(ChromecastConnectionController&, const platform::Error&) {}
  virtual void connectionControllerDidChangeDeviceVolume(ChromecastConnectionController&, double) {}
  virtual void connectionControllerDidChangeClosedCaptionEnabled(ChromecastConnectionController&, bool) {}
};

// How the client reaches receivers. The configured list comes from the settings store's
// "CastReceiverAddresses" (an array of "address:port" texts, or one text of them separated by commas or
// blanks).
struct ChromecastClientOptions {
  cast::DeviceScannerOptions scanner;
  cast::DeviceManagerOptions manager;
  static ChromecastClientOptions& shared();
  static std::vector<std::string> configuredReceivers();
};

class ChromecastConnectionController : public cast::DeviceScannerListener,
                                       public cast::DeviceManagerDelegate,
                                       public ChromecastChannelControllerDelegate,
                                       public std::enable_shared_from_this<ChromecastConnectionController> {
 public:
  const std::shared_ptr<cast::DeviceScanner>& deviceScanner() const { return deviceScanner_; }
  static std::shared_ptr<ChromecastConnectionController> initWithMediaControlChannel(
      std::shared_ptr<cast::MediaControlChannel> channel, std::weak_ptr<ChromecastConnectionControllerDelegate> delegate = {});
  ~ChromecastConnectionController() override;

  void setDelegate(std::weak_ptr<ChromecastConnectionControllerDelegate> d) { delegate_ = std::move(d); }
  void startDeviceScanning();
  void didConnectSelectedDevice(const std::shared_ptr<ChromecastDevice>& device);
  void didDisconnectCurrentDevice();
  std::optional<std::string> deviceIP() const;
  double currentDeviceVolume() const;
  void setCurrentDeviceVolume(double volume);
  const std::vector<std::shared_ptr<ChromecastDevice>>& chromecastDeviceList() const { return deviceList_; }
  void restoreConnectionToCastState();
  void restoreConnectionToIdleState();
  ChromecastConnectionState currentConnectionState() const { return currentConnectionState_; }
  std::shared_ptr<ChromecastDevice> currentDevice() const { return currentDevice_; }
  std::shared_ptr<ChromecastChannelController> channelController() const { return channelController_; }
  std::shared_ptr<cast::DeviceManager> deviceManager() const { return deviceManager_; }

  static std::string recoverValueFromBundleWithKey(const std::string& key);
  static std::string receiverChromecastAppID();
  static std::string bundleID();

  // Cast client reports.
  void deviceDidComeOnline(const cast::Device& d) override { addDeviceToTheListIfNeeded(d); }
  void deviceDidChange(const cast::Device& d) override { addDeviceToTheListIfNeeded(d); }
  void deviceDidGoOffline(const cast::Device& d) override;
  void deviceManagerDidConnect(cast::DeviceManager&) override;
  void deviceManagerDidConnectToApplication(cast::DeviceManager&, const std::string& sessionId) override;
  void deviceManagerDidFailToConnect(cast::DeviceManager& m, const platform::Error& e) override { deviceDisconnectedWithErrorDevice(e, m.device()); }
  void deviceManagerDidFailToConnectToApplication(cast::DeviceManager& m, const platform::Error& e) override { deviceDisconnectedWithErrorDevice(e, m.device()); }
  void deviceManagerDidDisconnect(cast::DeviceManager& m, const platform::Error& e) override { deviceDisconnectedWithErrorDevice(e, m.device()); }
  void deviceManagerDidDisconnectFromApplication(cast::DeviceManager& m, const platform::Error& e) override { deviceDisconnectedWithErrorDevice(e, m.device()); }
  void deviceManagerVolumeDidChange(cast::DeviceManager&, double volume, bool muted) override;
  void chromecastChannelControllerDidReceiveCCEnabledMessage(ChromecastChannelController&, bool enabled) override;

  // Steps, public for the tests of their rules.
  void statusDidChange(ChromecastConnectionState state);
  void addDeviceToTheListIfNeeded(const cast::Device& device);
  void updateDeviceList(const std::vector<std::shared_ptr<ChromecastDevice>>& list);
  void restoreSessionIfNeeded(const std::shared_ptr<ChromecastDevice>& device);
  void deviceDisconnectedWithErrorDevice(const std::optional<platform::Error>& error, const cast::Device& device);
  void setChromecastSessionWithDevice(const std::shared_ptr<ChromecastDevice>& device);
  void setChromecastDeviceIdConnected(const std::string& id);
  void setChromecastSessionId(const std::optional<std::string>& id);
  std::string chromecastDeviceId() const;
  std::string chromecastDeviceSessionID() const;

 private:
  void initDeviceScan();
  void throwErrorCast(const platform::Error& error);
  bool listContains(const ChromecastDevice& d) const;

  std::weak_ptr<ChromecastConnectionControllerDelegate> delegate_;
  std::shared_ptr<ChromecastChannelController> channelController_;
  std::shared_ptr<ChromecastDevice> currentDevice_;
  std::shared_ptr<cast::DeviceScanner> deviceScanner_;
  std::shared_ptr<cast::DeviceManager> deviceManager_;
  ChromecastConnectionState currentConnectionState_ = ChromecastConnectionStateNoDevices;
  std::shared_ptr<cast::MediaControlChannel> mediaControlChannel_;
  std::vector<std::shared_ptr<ChromecastDevice>> deviceList_;
  platform::Date startedConnectingDate_;

  // Reconnecting by itself after the receiver dropped: the first at once, the next ones after a growing wait,
  // and none after kMaxReconnects drops in a row, so that a receiver that keeps dropping cannot keep the viewer
  // in a loop (the viewer may still pick it from the menu). A connection that held for kSteadyConnection resets
  // the count.
 public:
  static constexpr int kMaxReconnects = 3;
  static constexpr double kSteadyConnection = 30;
  int dropsInARow() const { return dropsInARow_; }

 private:
  double reconnectDelay() const;
  void scheduleRestore(double delay);
  int dropsInARow_ = 0;
  double connectedAt_ = -1;     // the run loop's clock when the application session began; -1: none
  double restoreNotBefore_ = 0; // the run loop's clock before which no restore runs by itself
  bool restoring_ = false;
  std::shared_ptr<platform::Timer> restoreTimer_;
};
