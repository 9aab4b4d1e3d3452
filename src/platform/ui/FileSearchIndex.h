#pragma once
// A stand-in for the system search index: there is no device-wide search here, so the index is kept in a
// file of the data directory (<data directory>/SearchIndex.plist, mode 0600; docs/deep-links.md describes
// it), read when the index is made and written after every change. Writes run off the main loop, in order:
// a write that finishes after a newer one is dropped.
//
// The index is bounded: at most kMaxActivities activities (the oldest go first) and thumbnails of at most
// kMaxThumbnailBytes (a larger one is left out).

#include "platform/ui/SearchIndex.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace ui {

class FileSearchIndex : public SearchIndex {
 public:
  static constexpr std::size_t kMaxActivities = 200;
  static constexpr std::size_t kMaxThumbnailBytes = 256 * 1024;

  // Reads the file of the data directory at the time of the call.
  FileSearchIndex();
  static std::string file();

  void becomeCurrent(const std::shared_ptr<UserActivity>& activity) override;
  std::shared_ptr<UserActivity> currentActivity() const override { return current_; }
  std::vector<std::shared_ptr<UserActivity>> indexedActivities() const override;
  void registerSubscriptionWithInfoExpirationDate(const std::string& info, platform::Date expirationDate) override;
  void unregisterSubscriptionWithInfo(const std::string& info) override;
  std::map<std::string, platform::Date> subscriptions() const override;

  // Waits until every write started so far has finished. Tests only.
  static void waitForWritesForTesting();

 private:
  void load();
  void save();

  std::string file_;
  std::shared_ptr<UserActivity> current_;
  std::vector<std::shared_ptr<UserActivity>> activities_;
  std::map<std::string, platform::Date> subscriptions_;
  // Shared with the writes in flight, which may outlive the index.
  struct Writer {
    std::mutex mutex;
    std::uint64_t written = 0;
  };
  std::shared_ptr<Writer> writer_ = std::make_shared<Writer>();
  std::uint64_t generation_ = 0;
};

}  // namespace ui
