/*
 * Sends the start, seek and position pings of a stream session and lets each reply set the time of
 * the next. The service puts a ping into a GET request; StreamSessionPings decides when to send,
 * and sendThrough() joins the two. A reply's "next_time" sets a one-shot timer, the timer sends
 * the position, and that reply may set the next timer. The chain stops when a reply gives no
 * usable time.
 */
#include "playback/UplynkPingService.h"

#include "platform/foundation/Log.h"
#include "platform/net/HttpSessionManager.h"

#include <cmath>

std::shared_ptr<net::HttpSessionManager> UplynkPingService::manager() {
  if (!manager_) {
    manager_ = net::HttpSessionManager::manager();
    auto reader = net::JsonResponseSerializer::serializer();
    auto types = reader->acceptableContentTypes().value_or(std::set<std::string>{});
    // Adds to the types the reader already accepts, so a JSON body labelled as HTML is read as
    // well.
    types.insert("text/html");
    types.insert("application/json");
    reader->setAcceptableContentTypes(types);
    manager_->setResponseSerializer(reader);
  }
  return manager_;
}

void UplynkPingService::send(platform::Value query, Success success, Failure failure) {
  // Without a ping address neither callback is called, so a caller must not wait for one.
  if (!pingURL_) return;
  manager()->GET(
      *pingURL_, query,
      [success](const std::shared_ptr<net::SessionDataTask>&, const net::ResponseObject& reply) {
        // A reply without JSON still counts as a success and is passed on as null, which
        // successBlock() then ignores.
        if (success) success(reply.json() ? *reply.json() : platform::Value());
      },
      [failure](const std::shared_ptr<net::SessionDataTask>&, const platform::Error&) {
        if (failure) failure();
      });
}

void UplynkPingService::sendStartEventWithSuccessAndFailure(Success success, Failure failure) {
  send({{"v", "1"}, {"pt", 0}, {"ev", "start"}}, std::move(success), std::move(failure));
}

void UplynkPingService::sendPlayerPositionWithSuccessAndFailure(double position, Success success, Failure failure) {
  send({{"v", "1"}, {"pt", position}}, std::move(success), std::move(failure));
}

void UplynkPingService::sendSeekEventWithPositionSuccessAndFailure(double position, Success success, Failure failure) {
  send({{"v", "1"}, {"pt", position}, {"ev", "seek"}}, std::move(success), std::move(failure));
}

std::shared_ptr<StreamSessionPings> StreamSessionPings::make(Send send, std::function<double()> position,
                                                             std::function<bool()> playing) {
  auto p = std::make_shared<StreamSessionPings>();
  p->send_ = std::move(send);
  p->position_ = std::move(position);
  p->playing_ = std::move(playing);
  return p;
}

StreamSessionPings::Send StreamSessionPings::sendThrough(std::shared_ptr<UplynkPingService> service) {
  // The returned function shares ownership of the service and keeps it alive. No failure callback
  // is passed, so a failed ping sets no further timer.
  return [service](Kind kind, double position, Reply reply) {
    switch (kind) {
      case Kind::Start: return service->sendStartEventWithSuccessAndFailure(std::move(reply));
      case Kind::Position: return service->sendPlayerPositionWithSuccessAndFailure(position, std::move(reply));
      case Kind::Seek: return service->sendSeekEventWithPositionSuccessAndFailure(position, std::move(reply));
    }
  };
}

void StreamSessionPings::start() { send_(Kind::Start, 0, successBlock()); }

void StreamSessionPings::seek(double position) {
  // Drops the timer set for the old position; a reply that finds a timer pending would cancel it
  // and set none.
  cancel();
  send_(Kind::Seek, position, successBlock());
}

void StreamSessionPings::cancel() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

StreamSessionPings::Reply StreamSessionPings::successBlock() {
  // Held weakly, so a reply or timer that comes after the pings are released does nothing.
  std::weak_ptr<StreamSessionPings> weak = weak_from_this();
  return [weak](const platform::Value& reply) {
    auto self = weak.lock();
    if (!self || !reply.is_object() || !reply.contains("next_time") || !reply["next_time"].is_number()) return;
    double next = reply["next_time"].get<double>();
    platform::Log::linef("Uplink Seconds: %f", next);
    // Must come before the check for negative values, which would ignore -1 and leave a pending
    // timer running.
    if (next == -1) return self->cancel();
    if (!std::isfinite(next) || next < 0) return;
    if (self->isPending()) return self->cancel();
    self->timer_ = platform::Timer::scheduled(next, false, [weak](platform::Timer&) {
      if (auto me = weak.lock()) me->sendPositionBeacon();
    });
  };
}

void StreamSessionPings::sendPositionBeacon() {
  // Asks for the position at the moment of sending, not when the timer was set; without a position
  // callback it sends 0.
  send_(Kind::Position, position_ ? position_() : 0, successBlock());
  if (playing_ && !playing_()) cancel();
}
