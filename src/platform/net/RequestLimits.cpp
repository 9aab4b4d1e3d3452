/*
 * Holds the current limits for each reply kind, starting from the defaults, in one mutex-guarded
 * singleton. Callers get copies, so a later change doesn't alter limits already read.
 */
#include "platform/net/RequestLimits.h"

#include "platform/foundation/Singletons.h"

#include <mutex>

namespace net {

namespace {

struct LimitsState {
  std::mutex mutex;
  RequestLimits::Limits json = RequestLimits::kJsonDefault;
  RequestLimits::Limits xml = RequestLimits::kXmlDefault;
  RequestLimits::Limits data = RequestLimits::kDataDefault;
  RequestLimits::Limits image = RequestLimits::kImageDefault;

  // Returns a reference into the shared state, so the caller must hold the mutex while using it.
  RequestLimits::Limits& of(ReplyKind kind) {
    switch (kind) {
      case ReplyKind::Json: return json;
      case ReplyKind::Xml: return xml;
      case ReplyKind::Image: return image;
      case ReplyKind::Data: break;
    }
    return data;
  }
};

std::shared_ptr<LimitsState> state() { return platform::Singletons::get<LimitsState>(); }

}  // namespace

RequestLimits::Limits RequestLimits::forKind(ReplyKind kind) {
  auto s = state();
  std::lock_guard lock(s->mutex);
  return s->of(kind);
}

void RequestLimits::setForKind(ReplyKind kind, Limits limits) {
  auto s = state();
  std::lock_guard lock(s->mutex);
  s->of(kind) = limits;
}

}  // namespace net
