#include "platform/foundation/NotificationCenter.h"

#include "platform/foundation/Singletons.h"

#include <algorithm>

namespace platform {

std::shared_ptr<NotificationCenter> NotificationCenter::defaultCenter() {
  return Singletons::get<NotificationCenter>();
}

ObserverToken NotificationCenter::addObserver(const void* observer, const std::string& name,
                                              const std::shared_ptr<const void>& sender, Block block) {
  std::lock_guard lock(mutex_);
  ObserverToken t = nextToken_++;
  entries_.push_back({t, observer, name, sender, sender == nullptr, std::make_shared<Block>(std::move(block)),
                      std::make_shared<bool>(true)});
  return t;
}

ObserverToken NotificationCenter::addObserverForName(const std::string& name, const std::shared_ptr<const void>& sender,
                                                     Block block) {
  return addObserver(nullptr, name, sender, std::move(block));
}

void NotificationCenter::removeObserver(ObserverToken token) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](Entry& e) {
    if (e.token != token) return false;
    *e.alive = false;
    return true;
  });
}

void NotificationCenter::removeObserver(const void* observer) {
  if (!observer) return;
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](Entry& e) {
    if (e.observer != observer) return false;
    *e.alive = false;
    return true;
  });
}

void NotificationCenter::removeObserver(const void* observer, const std::string& name) {
  if (!observer) return;
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](Entry& e) {
    if (e.observer != observer || e.name != name) return false;
    *e.alive = false;
    return true;
  });
}

void NotificationCenter::post(const std::string& name, std::shared_ptr<void> object, Value userInfo) {
  post(Notification{name, std::move(object), std::move(userInfo)});
}

void NotificationCenter::post(const Notification& n) {
  // Take a snapshot: observers may add or remove observers (themselves or others) while being told. One
  // removed during this delivery is skipped through its alive flag; one added is told next time.
  std::vector<std::pair<std::shared_ptr<Block>, std::shared_ptr<bool>>> targets;
  {
  std::lock_guard lock(mutex_);
  for (auto& e : entries_) {
    if (e.name != n.name) continue;
    // Same owner, not same address: the weak reference keeps the sender's control block, so no later
    // object can share it, while its memory may well be reused.
    if (!e.anySender && (e.sender.expired() || !n.object || e.sender.owner_before(n.object) ||
                         n.object.owner_before(e.sender)))
      continue;
    targets.emplace_back(e.block, e.alive);
  }
  }
  for (auto& [block, alive] : targets)
    if (*alive) (*block)(n);
}

size_t NotificationCenter::observerCount() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace platform
