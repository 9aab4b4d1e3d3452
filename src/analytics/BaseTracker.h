#pragma once
// The base of the trackers: turns a notification of the tracking hub into a call of one hook with the
// event's payload. Every hook does nothing here; a tracker overrides those that mean something to its
// service and subscribes to the hub's notifications it needs.
//
// Each notification carries a copy of the payload; a tracker gets its own Trackable made from it (null when
// the notification has none) and may add to it.

#include "analytics/Trackable.h"
#include "analytics/Tracker.h"
#include "platform/foundation/NotificationCenter.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class BaseTracker : public Tracker, public std::enable_shared_from_this<BaseTracker> {
 public:
  using T = std::shared_ptr<Trackable>;
  virtual ~BaseTracker();

  const std::string& trackerName() const override { return trackerName_; }
  void setTrackerName(std::string name) { trackerName_ = std::move(name); }

  // The one handler of all hub notifications.
  void receiveTrackerEvent(const platform::Notification& notification);

  void track(const T&) override {}
  // Application events.
  virtual void trackAppLaunch(const T&) {}
  virtual void trackPageStart(const T&) {}
  virtual void trackPageStop(const T&) {}
  virtual void trackAppState(const T&) {}
  virtual void trackAppError(const T&) {}
  virtual void updateGlobalTrackingData(const T&) {}
  // Links.
  virtual void trackLinkNameTrackable(const std::string& /*linkType*/, const std::string& /*linkName*/, const T&) {}
  // Video events.
  virtual void trackVideoSegmentStart(const T&) {}
  virtual void trackVideoSegmentEnd(const T&) {}
  virtual void trackVideoStart(const T&) {}
  virtual void trackVideoPause(const T&) {}
  virtual void trackVideoResume(const T&) {}
  virtual void trackVideoEnd(const T&) {}
  virtual void trackVideoStop(const T&) {}
  virtual void trackVideoBufferStart(const T&) {}
  virtual void trackVideoBufferStop(const T&) {}
  virtual void trackVideoProgress(const T&) {}
  virtual void trackVideoError(const T&) {}
  virtual void trackVideoContentStarted(const T&) {}
  virtual void trackVideoResumedFromStop(const T&) {}
  virtual void trackVideoStateUpdated(const T&) {}
  virtual void trackVideoPing(const T&) {}
  virtual void trackFirstQuartile(const T&) {}
  virtual void trackMidPoint(const T&) {}
  virtual void trackThirdQuartile(const T&) {}
  // Ad events.
  virtual void trackAdBreakStarted(const T&) {}
  virtual void trackAdBreakEnd(const T&) {}
  virtual void trackAdStart(const T&) {}
  virtual void trackAdEnd(const T&) {}
  virtual void trackAdError(const T&) {}
  virtual void trackAdFirstQuartile(const T&) {}
  virtual void trackAdMidPoint(const T&) {}
  virtual void trackAdThirdQuartile(const T&) {}
  virtual void trackAdResumeFromPause(const T&) {}
  virtual void trackAdSkipped(const T&) {}
  virtual void trackAdLoaded(const T&) {}
  // Sign-in events (N: authentication with the provider, Z: authorisation of a resource).
  virtual void trackAuthNStart(const T&) {}
  virtual void trackAuthNSuccess(const T&) {}
  virtual void trackAuthNFail(const T&) {}
  virtual void trackAuthNError(const T&) {}
  virtual void trackAuthZStart(const T&) {}
  virtual void trackAuthZSuccess(const T&) {}
  virtual void trackAuthZFail(const T&) {}
  virtual void trackAuthZError(const T&) {}
  // Game events (no tracker subscribes to them).
  virtual void trackGameStart(const T&) {}
  virtual void trackGameEnd(const T&) {}
  virtual void trackGamePing(const T&) {}

 protected:
  // Subscribes to the named hub notifications, any sender; the observers hold the tracker weakly and go
  // with it.
  void subscribe(std::initializer_list<const char*> names);

 private:
  void dispatch(const std::string& name, const platform::Value& info, const T& trackable);
  std::string trackerName_;
  std::vector<platform::ObserverToken> tokens_;
};
