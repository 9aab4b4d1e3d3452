#pragma once
// Every shared instance of the application lives here, so that tests can start each case afresh.

#include <functional>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace platform {

class Singletons {
 public:
  // The one instance of T, made with T's default constructor on first use.
  template <typename T>
  static std::shared_ptr<T> get() {
    return getWith<T>([] { return std::make_shared<T>(); });
  }

  // The one instance of T, made by the factory on first use (for classes whose constructor is private).
  template <typename T, typename Factory>
  static std::shared_ptr<T> getWith(Factory&& factory) {
    auto& r = registry();
    {
      std::lock_guard lock(r.mutex);
      auto it = r.items.find(std::type_index(typeid(T)));
      if (it != r.items.end()) return std::static_pointer_cast<T>(it->second);
    }
    // Made outside the lock: a constructor may ask for other singletons.
    std::shared_ptr<T> made = factory();
    std::lock_guard lock(r.mutex);
    auto [it, inserted] = r.items.emplace(std::type_index(typeid(T)), made);
    if (inserted) r.order.push_back(it->second);
    return std::static_pointer_cast<T>(it->second);
  }

  // Replaces the instance of T (tests put fakes in).
  template <typename T>
  static void set(std::shared_ptr<T> instance) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.items[std::type_index(typeid(T))] = instance;
    r.order.push_back(instance);
  }

  // Functions run by resetForTesting, for state that is not a registered instance (caches, statics).
  static void addResetHook(std::function<void()> hook);

  // Drops every instance, newest first, and runs the reset hooks.
  static void resetForTesting();

 private:
  struct Registry {
    std::mutex mutex;
    std::unordered_map<std::type_index, std::shared_ptr<void>> items;
    std::vector<std::shared_ptr<void>> order;
    std::vector<std::function<void()>> hooks;
  };
  static Registry& registry();
};

}  // namespace platform
