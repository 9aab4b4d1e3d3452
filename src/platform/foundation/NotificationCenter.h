#pragma once
// Named notifications, delivered synchronously and in order of registration on the posting thread.

#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct Notification {
  std::string name;
  std::shared_ptr<void> object;  // the sender, if any
  Value userInfo;                // null when there is none
};

using ObserverToken = std::uint64_t;

class NotificationCenter {
 public:
  using Block = std::function<void(const Notification&)>;

  static std::shared_ptr<NotificationCenter> defaultCenter();

  // observer: an identity used by removeObserver(observer[, name]); may be null for token-only use.
  // sender: deliver only notifications posted with this object; null for any sender. The sender is held
  // weakly and recognised by ownership, not by address: once it is destroyed, nothing posted later
  // reaches the observer, not even by a new object that happens to be allocated at the same address.
  ObserverToken addObserver(const void* observer, const std::string& name, const std::shared_ptr<const void>& sender,
                            Block block);
  // Token form; the token removes it.
  ObserverToken addObserverForName(const std::string& name, const std::shared_ptr<const void>& sender, Block block);

  void removeObserver(ObserverToken token);
  void removeObserver(const void* observer);
  void removeObserver(const void* observer, const std::string& name);

  void post(const std::string& name, std::shared_ptr<void> object = nullptr, Value userInfo = nullptr);
  void post(const Notification& notification);

  size_t observerCount() const;

 private:
  struct Entry {
    ObserverToken token;
    const void* observer;
    std::string name;
    std::weak_ptr<const void> sender;
    bool anySender;
    std::shared_ptr<Block> block;
    std::shared_ptr<bool> alive;
  };
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  ObserverToken nextToken_ = 1;
};

}  // namespace platform
