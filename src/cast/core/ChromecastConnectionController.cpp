/*
 * Carries one receiver connection from the scan to a running application session and back. A
 * scanner report adds a device to deviceList_; if its id is the stored one, the connection starts
 * by itself, otherwise it waits for didConnectSelectedDevice. The device manager then reports the
 * link, the application is launched or joined, and the channels are attached once its session
 * exists. Failures of these stages meet in one switch, which decides whether the stored device and
 * session ids stay. A later restore works from those two ids in the user defaults.
 */
#include "cast/core/ChromecastConnectionController.h"

#include "platform/cast/CastErrors.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/UserDefaults.h"

#include <algorithm>
#include <sstream>

namespace {
constexpr const char* kDeviceIdKey = "ChromecastDeviceId";
constexpr const char* kSessionIdKey = "ChromecastSessionId";
std::shared_ptr<platform::UserDefaults> defaults() { return platform::UserDefaults::standardUserDefaults(); }
}  // namespace

// Scanner options are copied once, when a controller is built, while manager options are read
// again for each new connection. A later change therefore reaches the next connection but not a
// running scanner.
ChromecastClientOptions& ChromecastClientOptions::shared() {
  return *platform::Singletons::getWith<ChromecastClientOptions>([] {
    auto o = std::make_shared<ChromecastClientOptions>();
    return o;
  });
}

// An array gives its non-empty texts as they stand. A single text has its commas turned into
// blanks and is split at runs of blanks, so "a:1,, b:2" gives "a:1" and "b:2". Any other type
// gives an empty list.
std::vector<std::string> ChromecastClientOptions::configuredReceivers() {
  std::vector<std::string> out;
  auto v = defaults()->objectForKey("CastReceiverAddresses");
  if (v.is_array()) {
    for (auto& e : v)
      if (e.is_string() && !e.get<std::string>().empty()) out.push_back(e.get<std::string>());
  } else if (v.is_string()) {
    std::string text = v.get<std::string>();
    std::replace(text.begin(), text.end(), ',', ' ');
    std::istringstream in(text);
    for (std::string entry; in >> entry;) out.push_back(entry);
  }
  return out;
}

std::shared_ptr<ChromecastConnectionController> ChromecastConnectionController::initWithMediaControlChannel(
    std::shared_ptr<cast::MediaControlChannel> channel, std::weak_ptr<ChromecastConnectionControllerDelegate> delegate) {
  auto c = std::make_shared<ChromecastConnectionController>();
  c->mediaControlChannel_ = std::move(channel);
  c->delegate_ = std::move(delegate);
  c->currentConnectionState_ = ChromecastConnectionStateNoDevices;
  // The scan starts last and outside the constructor: it registers weak_from_this(), which is
  // empty until a shared_ptr owns the object.
  c->initDeviceScan();
  return c;
}

ChromecastConnectionController::~ChromecastConnectionController() {
  if (deviceScanner_) deviceScanner_->stopScan();
}

std::string ChromecastConnectionController::recoverValueFromBundleWithKey(const std::string& key) {
  auto v = platform::Bundle::mainBundle()->objectForInfoDictionaryKey(key);
  return v.is_string() ? v.get<std::string>() : std::string();
}
std::string ChromecastConnectionController::receiverChromecastAppID() { return recoverValueFromBundleWithKey("ChromecastId"); }
std::string ChromecastConnectionController::bundleID() { return platform::Bundle::mainBundle()->bundleIdentifier(); }

void ChromecastConnectionController::initDeviceScan() {
  auto options = ChromecastClientOptions::shared().scanner;
  if (options.staticReceivers.empty()) options.staticReceivers = ChromecastClientOptions::configuredReceivers();
  deviceScanner_ = std::make_shared<cast::DeviceScanner>(receiverChromecastAppID(), options);
  startDeviceScanning();
}

void ChromecastConnectionController::startDeviceScanning() {
  // Removing first keeps a repeated call, as after a lost connection, from registering this
  // listener twice.
  deviceScanner_->removeListener(this);
  deviceScanner_->stopScan();
  deviceScanner_->addListener(weak_from_this());
  deviceScanner_->startScan();
}

// Tells the delegate even when the state is unchanged, and before the field is written: inside the
// first callback currentConnectionState() still gives the old state. The local self keeps the
// controller alive if a callback lets go of the last other reference.
void ChromecastConnectionController::statusDidChange(ChromecastConnectionState s) {
  auto self = shared_from_this();
  if (auto d = delegate_.lock()) d->connectionControllerDidChangeConnectionState(*this, s);
  if (currentConnectionState_ != s) currentConnectionState_ = s;
  // Configured receivers are looked at again only while none is connected: a connection of its own tells
  // when its receiver goes.
  if (deviceScanner_)
    deviceScanner_->setReprobing(s == ChromecastConnectionStateDisconnected || s == ChromecastConnectionStateNoDevices);
  if (auto d = delegate_.lock()) d->connectionControllerDidChangeCurrentDevice(*this, currentDevice_);
}

bool ChromecastConnectionController::listContains(const ChromecastDevice& d) const {
  return std::any_of(deviceList_.begin(), deviceList_.end(), [&](const auto& e) { return e->isEqual(d); });
}

// A device already in the list keeps its entry and starts no restore. The handling of a lost
// connection relies on this: it erases the device, so that the next scan report counts as new.
void ChromecastConnectionController::addDeviceToTheListIfNeeded(const cast::Device& device) {
  auto wrapped = ChromecastDevice::initWithDevice(device);
  if (!listContains(*wrapped)) {
    deviceList_.push_back(wrapped);
    if (deviceList_.size() == 1 && currentConnectionState_ == ChromecastConnectionStateNoDevices)
      statusDidChange(ChromecastConnectionStateDisconnected);
    // Comes before the state test below: a restore that starts at once sets Connecting, and the
    // list is then not offered to the delegate.
    restoreSessionIfNeeded(wrapped);
  }
  if (currentConnectionState_ == ChromecastConnectionStateDisconnected ||
      currentConnectionState_ == ChromecastConnectionStateNoDevices)
    updateDeviceList(deviceList_);
}

void ChromecastConnectionController::deviceDidGoOffline(const cast::Device& device) {
  auto wrapped = ChromecastDevice::initWithDevice(device);
  std::erase_if(deviceList_, [&](const auto& e) { return e->isEqual(*wrapped); });
  updateDeviceList(deviceList_);
}

void ChromecastConnectionController::updateDeviceList(const std::vector<std::shared_ptr<ChromecastDevice>>& list) {
  if (auto d = delegate_.lock()) {
    if (!list.empty()) {
      d->connectionControllerDidSelectDeviceList(*this, list);
    } else {
      // Written ahead of statusDidChange, so that the delegate already reads NoDevices from the
      // controller during the callback.
      currentConnectionState_ = ChromecastConnectionStateNoDevices;
      statusDidChange(ChromecastConnectionStateNoDevices);
    }
  }
  if (currentConnectionState_ == ChromecastConnectionStateDisconnected) statusDidChange(ChromecastConnectionStateDisconnected);
}

// Connects without the viewer if d is the stored device, no other device is current, and the drop
// count and the wait allow it. Clearing the stored id is enough to switch restoring off.
void ChromecastConnectionController::restoreSessionIfNeeded(const std::shared_ptr<ChromecastDevice>& d) {
  const std::string stored = chromecastDeviceId();
  if (stored.empty() || currentConnectionState_ == ChromecastConnectionStateConnected) return;
  if (!d || !d->deviceCast() || d->deviceCast()->deviceId != stored) return;
  if (currentDevice_ && !d->isEqual(*currentDevice_)) return;
  // With kMaxReconnects at 3, the third drop in a row still passes and the fourth stops here.
  if (dropsInARow_ > kMaxReconnects) return;
  // Example: a second drop in a row at 100 s sets restoreNotBefore_ to 102. If the device is found
  // again at 100.5, wait is 1.5 and the timer takes over.
  const double wait = restoreNotBefore_ - platform::RunLoop::main().now();
  if (wait > 0) {
    scheduleRestore(wait);
    return;
  }
  // Tells didConnectSelectedDevice that this is not the viewer's choice, so the drop count and the
  // wait survive the call.
  restoring_ = true;
  didConnectSelectedDevice(d);
  restoring_ = false;
}

// The cap of 8 on the shift limits the result to 2.0 * 256 = 512 s. A fourth drop would give 8 s,
// but restoreSessionIfNeeded refuses it before it looks at the wait.
double ChromecastConnectionController::reconnectDelay() const {
  // 0 s after the first drop, then 2 s, 4 s, ...
  return dropsInARow_ <= 1 ? 0 : 2.0 * double(1 << std::min(dropsInARow_ - 2, 8));
}

// One pending timer is enough, because it reads the stored id and the list afresh when it fires.
void ChromecastConnectionController::scheduleRestore(double delay) {
  if (restoreTimer_ && restoreTimer_->isValid()) return;
  std::weak_ptr<ChromecastConnectionController> weak = weak_from_this();
  restoreTimer_ = platform::Timer::scheduled(delay, false, [weak](platform::Timer&) {
    auto self = weak.lock();
    if (!self) return;
    // Cleared first, so that restoreSessionIfNeeded can schedule another timer if the wait is not
    // over yet.
    self->restoreTimer_.reset();
    const std::string stored = self->chromecastDeviceId();
    for (const auto& d : std::vector(self->deviceList_))
      if (d->deviceCast() && d->deviceCast()->deviceId == stored) {
        self->restoreSessionIfNeeded(d);
        break;
      }
  });
}

void ChromecastConnectionController::didConnectSelectedDevice(const std::shared_ptr<ChromecastDevice>& d) {
  if (!d || !d->deviceCast()) {
    statusDidChange(ChromecastConnectionStateNoDevices);
    return;
  }
  if (!restoring_) {
    // The viewer's own choice: the count of drops starts again.
    dropsInARow_ = 0;
    restoreNotBefore_ = 0;
  }
  currentDevice_ = d;
  // Stored before the connection stands, so that one that breaks off early can still be restored.
  setChromecastDeviceIdConnected(d->deviceCast()->deviceId);
  if (deviceManager_) {
    deviceManager_->stopApplication();
    deviceManager_->disconnectLeavingApplication(true);
  }
  deviceManager_ = std::make_shared<cast::DeviceManager>(*d->deviceCast(), bundleID(), ChromecastClientOptions::shared().manager);
  deviceManager_->setDelegate(weak_from_this());
  deviceManager_->connect();
  startedConnectingDate_ = platform::Date::now();
  statusDidChange(ChromecastConnectionStateConnecting);
}

void ChromecastConnectionController::deviceManagerDidConnect(cast::DeviceManager& m) {
  // A manager that has since been replaced may still report; its link must not launch or join
  // anything.
  if (&m != deviceManager_.get()) return;
  const std::string session = chromecastDeviceSessionID();
  if (session.empty())
    m.launchApplication(receiverChromecastAppID());
  else
    m.joinApplication(receiverChromecastAppID(), session);
  statusDidChange(ChromecastConnectionStateConnecting);
}

void ChromecastConnectionController::deviceManagerDidConnectToApplication(cast::DeviceManager& m, const std::string& sessionId) {
  if (&m != deviceManager_.get()) return;
  platform::Log::linef("Chromecast took %f seconds to connect.", platform::Date::now().timeIntervalSince(startedConnectingDate_));
  setChromecastSessionId(sessionId);
  connectedAt_ = platform::RunLoop::main().now();
  m.addChannel(mediaControlChannel_);
  mediaControlChannel_->requestStatus();
  // A new controller holds no message of an earlier session, so deviceIP() gives nullopt until
  // this receiver has sent one. Connected is announced last, when both channels are attached.
  channelController_ = std::make_shared<ChromecastChannelController>();
  channelController_->setDelegate(weak_from_this());
  m.addChannel(channelController_);
  statusDidChange(ChromecastConnectionStateConnected);
}

void ChromecastConnectionController::deviceManagerVolumeDidChange(cast::DeviceManager&, double volume, bool) {
  if (auto d = delegate_.lock()) d->connectionControllerDidChangeDeviceVolume(*this, volume);
}

void ChromecastConnectionController::chromecastChannelControllerDidReceiveCCEnabledMessage(ChromecastChannelController&, bool enabled) {
  if (auto d = delegate_.lock()) d->connectionControllerDidChangeClosedCaptionEnabled(*this, enabled);
}

void ChromecastConnectionController::throwErrorCast(const platform::Error& error) {
  if (auto d = delegate_.lock()) d->connectionControllerDidThrowAnError(*this, error);
}

void ChromecastConnectionController::deviceDisconnectedWithErrorDevice(const std::optional<platform::Error>& error,
                                                                       const cast::Device& device) {
  if (!error) return;
  auto self = shared_from_this();
  // Worked out before the branches below reset currentDevice_.
  const bool isCurrent = currentDevice_ && currentDevice_->deviceCast() && currentDevice_->deviceCast()->deviceId == device.deviceId;
  switch (error->code) {
    case cast::kErrorConnectionLost:
    case cast::kErrorReceiverFault: {
      throwErrorCast(*error);
      if (isCurrent && error->code == cast::kErrorConnectionLost) {
        const double now = platform::RunLoop::main().now();
        // Example: a session begun at 100 s and lost at 140 held for 40 s, so the count restarts
        // and becomes 1, with no wait. Lost at 110 instead, a count of 1 becomes 2 and the wait
        // ends at 112. The delay is read after the increment for this reason.
        if (connectedAt_ >= 0 && now - connectedAt_ >= kSteadyConnection) dropsInARow_ = 0;
        connectedAt_ = -1;
        ++dropsInARow_;
        restoreNotBefore_ = now + reconnectDelay();
        if (dropsInARow_ > kMaxReconnects)
          platform::Log::linef("Cast: the receiver dropped the connection %d times in a row; it is not reconnected "
                               "until it is chosen again",
                               dropsInARow_);
      }
      if (isCurrent) {
        if (error->code == cast::kErrorConnectionLost) {
          // The device leaves the list so that the new scan reports it as new and triggers the
          // restore. currentDevice_ is reset directly, because
          // setChromecastSessionWithDevice(nullptr) would also clear the stored id that the
          // restore needs.
          std::erase_if(deviceList_, [&](const auto& e) { return e->isEqual(*currentDevice_); });
          currentDevice_.reset();
        } else {
          setChromecastSessionWithDevice(nullptr);
        }
        statusDidChange(ChromecastConnectionStateDisconnected);
        if (deviceManager_) deviceManager_->disconnect();
        startDeviceScanning();
      }
      updateDeviceList(deviceList_);
      if (error->code == cast::kErrorReceiverFault) setChromecastSessionId(std::string());
      break;
    }
    // These endings forget both ids, so no restore follows.
    case cast::kErrorClosedByReceiver:
    case cast::kErrorApplicationStopped:
      didDisconnectCurrentDevice();
      break;
    case cast::kErrorApplicationNotRunning:
      didDisconnectCurrentDevice();
      setChromecastSessionId(std::string());
      break;
    default:
      restoreSessionIfNeeded(ChromecastDevice::initWithDevice(device));
      break;
  }
}

void ChromecastConnectionController::didDisconnectCurrentDevice() {
  // Both ids go before the state is announced, so nothing that the announcement sets off can
  // restore this connection.
  setChromecastSessionId(std::string());
  setChromecastSessionWithDevice(nullptr);
  statusDidChange(ChromecastConnectionStateDisconnected);
  if (deviceManager_) {
    deviceManager_->leaveApplication();
    deviceManager_->disconnect();
  }
}

std::optional<std::string> ChromecastConnectionController::deviceIP() const {
  return channelController_ ? channelController_->channelIP() : std::nullopt;
}

double ChromecastConnectionController::currentDeviceVolume() const {
  return currentDevice_ && deviceManager_ ? deviceManager_->deviceVolume() : 0;
}

void ChromecastConnectionController::setCurrentDeviceVolume(double volume) {
  if (currentDevice_ && deviceManager_) deviceManager_->setDeviceVolume(volume);
}

void ChromecastConnectionController::restoreConnectionToCastState() {
  if (currentConnectionState_ != ChromecastConnectionStateCasting) statusDidChange(ChromecastConnectionStateCasting);
}

void ChromecastConnectionController::restoreConnectionToIdleState() {
  // Limited to Casting, so that the end of playback after a drop does not announce a connection
  // that is gone.
  if (currentConnectionState_ == ChromecastConnectionStateCasting) statusDidChange(ChromecastConnectionStateConnected);
}

void ChromecastConnectionController::setChromecastSessionWithDevice(const std::shared_ptr<ChromecastDevice>& d) {
  currentDevice_ = d;
  setChromecastDeviceIdConnected(d && d->deviceCast() ? d->deviceCast()->deviceId : std::string());
}

void ChromecastConnectionController::setChromecastDeviceIdConnected(const std::string& id) {
  defaults()->setStringForKey(id, kDeviceIdKey);
  defaults()->synchronize();
}

void ChromecastConnectionController::setChromecastSessionId(const std::optional<std::string>& id) {
  // No id and an empty id are stored alike, and deviceManagerDidConnect reads both as a reason to
  // launch instead of join.
  defaults()->setStringForKey(id.value_or(""), kSessionIdKey);
  defaults()->synchronize();
}

std::string ChromecastConnectionController::chromecastDeviceId() const { return defaults()->stringForKey(kDeviceIdKey).value_or(""); }
std::string ChromecastConnectionController::chromecastDeviceSessionID() const {
  return defaults()->stringForKey(kSessionIdKey).value_or("");
}
