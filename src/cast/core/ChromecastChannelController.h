#pragma once
// The application's own text channel with the receiver application: the receiver reports captions on or off
// and its geolocation record (its verdict and the address it sees for itself); the sender sends the caption
// style. A new controller per receiver application session.

#include "platform/cast/Channel.h"

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

class ChromecastChannel {
 public:
  static std::shared_ptr<ChromecastChannel> initWithData(const std::optional<platform::Value>& data);
  void loadDataModel(const platform::Value& data);

  std::optional<std::string> userId;
  std::optional<std::string> deviceId;
  bool userAllowed = false;
  std::optional<std::string> ipAddress;
};

class ChromecastChannelController;

class ChromecastChannelControllerDelegate {
 public:
  virtual ~ChromecastChannelControllerDelegate() = default;
  virtual void chromecastChannelControllerDidReceiveCCEnabledMessage(ChromecastChannelController&, bool enabled) = 0;
};

class ChromecastChannelController : public cast::Channel {
 public:
  ChromecastChannelController();
  static std::string channelReceiverChromecastID();

  void setDelegate(std::weak_ptr<ChromecastChannelControllerDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<ChromecastChannel> channelDataModel() const { return channelDataModel_; }
  // The receiver's address from its last message; nullopt before the first one.
  std::optional<std::string> channelIP() const;

  void didReceiveTextMessage(const std::string& text) override;

 private:
  std::weak_ptr<ChromecastChannelControllerDelegate> delegate_;
  std::shared_ptr<ChromecastChannel> channelDataModel_;
};

// The lenient boolean reading of the channel: JSON booleans and numbers (non-zero), texts starting Y, y, T, t
// or a digit 1-9.
bool chromecastChannelBool(const platform::Value* value);
