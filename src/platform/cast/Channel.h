#pragma once
// A text channel of a receiver application session: one namespace, JSON or plain text both ways. Attached to
// a device manager, it sends to the application's transport and receives what the application sends on its
// namespace. Everything runs on the main thread.

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <string>

namespace cast {

class DeviceManager;

class Channel : public std::enable_shared_from_this<Channel> {
 public:
  explicit Channel(std::string protocolNamespace) : namespace_(std::move(protocolNamespace)) {}
  virtual ~Channel() = default;

  const std::string& protocolNamespace() const { return namespace_; }
  // Sends to the receiver application; false (and the error) when no application session is connected.
  bool sendTextMessage(const std::string& text, platform::Error* error = nullptr);
  bool isConnected() const;

  virtual void didReceiveTextMessage(const std::string& text) {}
  // A message as read; `parsed` is its JSON, read off the main loop, on the protocol namespaces (else null).
  virtual void didReceiveMessage(const std::string& text, const platform::Value* parsed) { didReceiveTextMessage(text); }
  virtual void didConnect() {}
  virtual void didDisconnect() {}

 private:
  friend class DeviceManager;
  std::weak_ptr<DeviceManager> manager_;
  std::string namespace_;
};

}  // namespace cast
