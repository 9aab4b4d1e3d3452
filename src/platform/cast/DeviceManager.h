#pragma once
// The connection to one receiver: TLS on its own thread, the connection and receiver namespaces, launching,
// joining, stopping and leaving the receiver application, the volume, and the channels of the application
// session. Reports arrive on the main thread.

#include "platform/cast/Device.h"
#include "platform/cast/TlsLink.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace cast {

class Channel;
class CertificatePins;

class DeviceManagerDelegate {
 public:
  virtual ~DeviceManagerDelegate() = default;
  virtual void deviceManagerDidConnect(class DeviceManager&) {}
  virtual void deviceManagerDidConnectToApplication(DeviceManager&, const std::string& sessionId) {}
  virtual void deviceManagerDidFailToConnect(DeviceManager&, const platform::Error&) {}
  virtual void deviceManagerDidFailToConnectToApplication(DeviceManager&, const platform::Error&) {}
  virtual void deviceManagerDidDisconnect(DeviceManager&, const platform::Error&) {}
  virtual void deviceManagerDidDisconnectFromApplication(DeviceManager&, const platform::Error&) {}
  virtual void deviceManagerVolumeDidChange(DeviceManager&, double volume, bool muted) {}
};

struct DeviceManagerOptions {
  LinkOptions link;
  double connectTimeout = 5.0;
  double requestTimeout = 10.0;  // a launch, join or stop the receiver leaves unanswered
  std::shared_ptr<CertificatePins> pins;  // the data directory's store when null
};

class DeviceManager : public std::enable_shared_from_this<DeviceManager> {
 public:
  DeviceManager(Device device, std::string clientPackageName, DeviceManagerOptions options = {});
  ~DeviceManager();

  const Device& device() const { return device_; }
  void setDelegate(std::weak_ptr<DeviceManagerDelegate> delegate) { delegate_ = std::move(delegate); }

  void connect();
  void launchApplication(const std::string& applicationId);
  void joinApplication(const std::string& applicationId, const std::string& sessionId);
  void stopApplication();
  void leaveApplication();
  void disconnect();
  void disconnectLeavingApplication(bool leave);
  void addChannel(const std::shared_ptr<Channel>& channel);

  double deviceVolume() const { return volume_; }
  void setDeviceVolume(double volume);
  bool isConnected() const { return connected_; }
  bool isConnectedToApplication() const { return !transportId_.empty(); }
  const std::string& applicationSessionId() const { return sessionId_; }
  // Messages read from the receiver so far, counted on the link's thread (for tests of what reaches the main loop).
  std::size_t messagesRead() const { return messagesRead_ ? messagesRead_->load() : 0; }

  // Messages read but not yet handled on the main loop. Statuses the receiver sends by itself (media and
  // receiver statuses answering no request) are kept only as the latest of each kind, so that a receiver that
  // floods them costs the main loop one status per turn; beyond this many others the receiver is taken as
  // faulty and the connection ends.
  static constexpr std::size_t kMaxPendingMessages = 256;

 private:
  friend class Channel;
  bool sendToApplication(const std::string& nameSpace, const std::string& text);
  void send(const std::string& destination, const std::string& nameSpace, const platform::Value& payload);
  void linkEnded(TlsLink::End end, const std::string& text, bool duringConnect, long code);
  struct Inbox;
  void received(const Message& message, const std::optional<platform::Value>& payload);
  void drainInbox();
  void receiverStatus(const platform::Value& status);
  void applicationGone(const platform::Error& error);
  void failPending(const platform::Error& error);
  void closeLink();
  long nextRequestId() { return ++requestId_; }
  void startRequestTimer(long requestId, const std::string& what);

  Device device_;
  std::string package_;
  DeviceManagerOptions options_;
  std::weak_ptr<DeviceManagerDelegate> delegate_;
  std::vector<std::weak_ptr<Channel>> channels_;

  std::shared_ptr<TlsLink> link_;
  std::thread thread_;
  std::shared_ptr<std::atomic<bool>> cancel_;
  std::shared_ptr<Inbox> inbox_;
  std::shared_ptr<std::atomic<std::size_t>> messagesRead_;
  bool connected_ = false;
  double volume_ = 0;
  bool muted_ = false;
  long requestId_ = 0;

  enum class Pending { None, Launch, Join };
  Pending pending_ = Pending::None;
  long pendingRequest_ = 0;
  std::uint64_t pendingTimer_ = 0;
  std::string appId_;
  std::string sessionId_;
  std::string transportId_;
  std::string senderId_;
};

}  // namespace cast
