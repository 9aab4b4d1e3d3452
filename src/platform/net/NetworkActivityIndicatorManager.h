#pragma once
// The network-activity indicator of the status bar. The application enables it once at start; while enabled it
// is visible whenever the HTTP engine has a transfer running. There is no status bar to draw it in here, so it
// is only a state that screens and tests can read.

namespace net {

class NetworkActivityIndicatorManager {
 public:
  static NetworkActivityIndicatorManager& sharedManager();

  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }
  // Main thread only: reads the engine's running transfers.
  bool isNetworkActivityIndicatorVisible() const;

 private:
  bool enabled_ = false;
};

}  // namespace net
