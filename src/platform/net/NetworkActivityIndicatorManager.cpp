/*
 * Shows the network indicator only while it is enabled and the HTTP engine counts a running
 * transfer; the count is read afresh on each call.
 */
#include "platform/net/NetworkActivityIndicatorManager.h"

#include "platform/net/HttpEngine.h"

namespace net {

NetworkActivityIndicatorManager& NetworkActivityIndicatorManager::sharedManager() {
  static NetworkActivityIndicatorManager manager;
  return manager;
}

bool NetworkActivityIndicatorManager::isNetworkActivityIndicatorVisible() const {
  return enabled_ && HttpEngine::shared()->runningTaskCount() > 0;
}

}  // namespace net
