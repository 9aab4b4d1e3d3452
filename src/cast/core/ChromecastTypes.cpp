/*
 * Posts cast notifications with a typed payload in the object slot and hands that payload back to
 * listeners. The slot is an untyped pointer, so a post registers its payload's address in a shared
 * set while it is delivered, and chromecastPayload casts only addresses it finds there. A listener
 * must therefore fetch the payload inside its callback.
 */
#include "cast/core/ChromecastTypes.h"

#include <mutex>
#include <set>

namespace {

// The payloads being delivered right now. Delivery is synchronous, so a payload is only ever read while its
// post runs; an object slot that is not one of these (another poster's object) is never cast to a payload.
std::mutex& liveMutex() {
  static std::mutex m;
  return m;
}
std::multiset<const void*>& livePayloads() {
  static std::multiset<const void*> s;
  return s;
}

}  // namespace

void postChromecastNotification(const char* name, ChromecastNotificationPayload payload) {
  // Keys can be set by name only on an object, so any other value is replaced first.
  if (!payload.userInfo.is_object()) payload.userInfo = platform::Value::object();
  if (payload.media) payload.userInfo[kChromecastMediaObject] = true;
  if (!payload.deviceList.empty()) payload.userInfo[kChromecastDeviceList] = payload.deviceList.size();
  if (payload.error)
    payload.userInfo[kChromecastErrorKey] = {{"domain", payload.error->domain}, {"code", payload.error->code},
                                             {"description", payload.error->localizedDescription()}};
  auto shared = std::make_shared<ChromecastNotificationPayload>(std::move(payload));
  platform::Value info = shared->userInfo;
  {
    // The lock ends before the post: a listener calls chromecastPayload, which takes the same
    // mutex and would deadlock.
    std::lock_guard lock(liveMutex());
    livePayloads().insert(shared.get());
  }
  platform::NotificationCenter::defaultCenter()->post(name, std::static_pointer_cast<void>(shared), std::move(info));
  std::lock_guard lock(liveMutex());
  livePayloads().erase(livePayloads().find(shared.get()));
}

void postChromecastNotificationWithObject(const char* name, const std::shared_ptr<ChromecastNotificationPayload>& payload) {
  {
    std::lock_guard lock(liveMutex());
    livePayloads().insert(payload.get());
  }
  platform::NotificationCenter::defaultCenter()->post(name, std::static_pointer_cast<void>(payload));
  std::lock_guard lock(liveMutex());
  // Erasing by iterator removes one entry; erasing by value would also drop the entry of an
  // enclosing post of the same payload.
  livePayloads().erase(livePayloads().find(payload.get()));
}

std::shared_ptr<const ChromecastNotificationPayload> chromecastPayload(const platform::Notification& n) {
  if (!n.object) return nullptr;
  {
    std::lock_guard lock(liveMutex());
    if (!livePayloads().count(n.object.get())) return nullptr;
  }
  // The result shares ownership, so a listener may keep the payload after the delivery.
  return std::static_pointer_cast<const ChromecastNotificationPayload>(n.object);
}
