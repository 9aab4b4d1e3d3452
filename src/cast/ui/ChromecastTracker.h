/*
 * Receives callbacks from the cast manager and from the expanded controls, and reports them as
 * link events. The manager's callbacks carry the manager, while those of the expanded controls
 * carry nothing. A shared builder for each of the two surfaces supplies the common values. The
 * coach mark calls are static, so they need no tracker object.
 */
#pragma once
// Turns the user's cast actions (receiver menu, expanded cast controls, the first-use coach mark) into
// analytics payloads for the analytics hub. Stateless: every call builds and sends a new payload.

#include "cast/ui/ChromecastManager.h"

#include <memory>
#include <string>

class Trackable;

class ChromecastTracker : public ChromecastManagerTrackingDelegate, public ChromecastExpandedControlsTrackingDelegate {
 public:
  void chromecastManagerDidReceiveChromecastButtonTap(ChromecastManager&) override;
  void chromecastManagerDidDisplayChromecastMenu(ChromecastManager&) override;
  void chromecastManagerDidDisconnect(ChromecastManager&) override;
  void chromecastManagerDidSelectDevice(ChromecastManager&) override;
  void chromecastManagerDidReceivePlayButtonTap(ChromecastManager&) override;
  void chromecastManagerDidReceivePauseButtonTap(ChromecastManager&) override;
  void chromecastManagerDidReceiveStopButtonTap(ChromecastManager&) override;
  void chromecastManagerDidDisplayExpandedControls(ChromecastManager&) override;

  void expandedControlsDidReceiveStopButtonTap() override;
  void expandedControlsDidReceivePlayButtonTap() override;
  void expandedControlsDidReceivePauseButtonTap() override;
  void expandedControlsDidReceiveCCOnButtonTap() override;
  void expandedControlsDidReceiveCCOffButtonTap() override;
  void expandedControlsDidAppear() override;

  std::shared_ptr<Trackable> menuTrackableWithCommonValues();
  std::shared_ptr<Trackable> expandedControlsTrackableWithCommonValues();

  static void trackChromecastOverlayDisplayed();
  // The call to action becomes part of the link name and is also sent as the action: "OK" gives
  // "cast introduction screen:OK" with action "OK".
  static void trackChromecastOverlayDismissedWithCTA(const std::string& callToAction);
  // Writes into the caller's payload in place.
  static void addDisplayDeviceTracking(Trackable& trackable);
  static void addDeviceNameTracking(Trackable& trackable);
};
