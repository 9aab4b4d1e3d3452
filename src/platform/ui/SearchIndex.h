#pragma once
// The system search index: user activities that became current while eligible for search are kept, so that
// a search of the device finds them and hands them back (Application::continueUserActivity); and the
// search subscription of the signed-in viewer, by its info text, with an expiry.
//
// Used on the main thread only. The process-wide index is a FileSearchIndex (a stand-in that keeps the
// index in a file of the data directory) until another is set.

#include "platform/foundation/Date.h"
#include "platform/ui/Application.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class SearchIndex {
 public:
  virtual ~SearchIndex() = default;
  static std::shared_ptr<SearchIndex> shared();
  static void setShared(std::shared_ptr<SearchIndex> index);

  // Makes the activity the current one; one that is eligible for search is indexed, in place of an indexed
  // activity of the same type and user info.
  virtual void becomeCurrent(const std::shared_ptr<UserActivity>& activity) = 0;
  virtual std::shared_ptr<UserActivity> currentActivity() const = 0;
  // The indexed activities that have not expired, oldest first.
  virtual std::vector<std::shared_ptr<UserActivity>> indexedActivities() const = 0;

  virtual void registerSubscriptionWithInfoExpirationDate(const std::string& info, platform::Date expirationDate) = 0;
  virtual void unregisterSubscriptionWithInfo(const std::string& info) = 0;
  // The registered subscriptions that have not expired: info -> expiry.
  virtual std::map<std::string, platform::Date> subscriptions() const = 0;
};

}  // namespace ui
