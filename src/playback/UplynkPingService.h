#pragma once
// The stream-session pings of a stitched stream: a start ping, then one position ping as many seconds after
// each reply as the reply's "next_time" says, until it says -1; a seek restarts the chain with a seek ping.
// Positions are stream times. Nothing is sent without a ping address (the entitlement had no session).

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace net {
class HttpSessionManager;
}

class UplynkPingService {
 public:
  using Success = std::function<void(const platform::Value& reply)>;
  using Failure = std::function<void()>;

  const std::optional<std::string>& pingURL() const { return pingURL_; }
  void setPingURL(std::optional<std::string> url) { pingURL_ = std::move(url); }
  // Its replies are JSON, sometimes labelled "text/html".
  std::shared_ptr<net::HttpSessionManager> manager();

  void sendStartEventWithSuccessAndFailure(Success success, Failure failure = nullptr);
  void sendPlayerPositionWithSuccessAndFailure(double position, Success success, Failure failure = nullptr);
  void sendSeekEventWithPositionSuccessAndFailure(double position, Success success, Failure failure = nullptr);

 private:
  void send(platform::Value query, Success success, Failure failure);
  std::optional<std::string> pingURL_;
  std::shared_ptr<net::HttpSessionManager> manager_;
};

// The chain of pings one player runs. `send` is the service (a test answers it); `position` the player item's
// stream time; `playing` whether the player plays. The scheduled timer holds this object through a weak
// reference only: the player owns the chain and cancels it when it lets go of its player.
class StreamSessionPings : public std::enable_shared_from_this<StreamSessionPings> {
 public:
  enum class Kind { Start, Position, Seek };
  using Reply = std::function<void(const platform::Value& reply)>;
  using Send = std::function<void(Kind kind, double position, Reply reply)>;

  static std::shared_ptr<StreamSessionPings> make(Send send, std::function<double()> position,
                                                  std::function<bool()> playing);
  // The service's three pings for a ping service.
  static Send sendThrough(std::shared_ptr<UplynkPingService> service);

  void start();
  void seek(double position);
  void cancel();
  bool isPending() const { return timer_ && timer_->isValid(); }
  // What a reply does to the schedule (the reply's "next_time").
  Reply successBlock();

 private:
  void sendPositionBeacon();
  Send send_;
  std::function<double()> position_;
  std::function<bool()> playing_;
  std::shared_ptr<platform::Timer> timer_;
};
