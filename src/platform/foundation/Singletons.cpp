/*
 * Holds the process-wide registry and empties it for tests. Contents are taken out under the lock
 * but destroyed outside it, so destructors and hooks may use the registry again without deadlock.
 */
#include "platform/foundation/Singletons.h"

namespace platform {

Singletons::Registry& Singletons::registry() {
  static Registry* r = new Registry();  // never destroyed: singletons may be asked for during exit
  return *r;
}

void Singletons::addResetHook(std::function<void()> hook) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.hooks.push_back(std::move(hook));
}

void Singletons::resetForTesting() {
  auto& r = registry();
  std::unordered_map<std::type_index, std::shared_ptr<void>> items;
  std::vector<std::shared_ptr<void>> order;
  std::vector<std::function<void()>> hooks;
  {
    std::lock_guard lock(r.mutex);
    items.swap(r.items);
    order.swap(r.order);
    hooks = r.hooks;
  }
  // Destroys nothing yet: order still holds a reference to each instance.
  items.clear();
  while (!order.empty()) order.pop_back();  // newest first
  for (auto& h : hooks) h();
}

}  // namespace platform
