/*
 * Turns cast events into analytics calls. Each handler builds a fresh Trackable holding a page
 * type and the device name, adds the values for its event, and hands it to the shared
 * TrackingManager. Taps and the menu's display are sent as link tracking, while the appearance of
 * the expanded controls and of the introduction screen is sent as a page start. The class methods
 * share no state of their own, so the handlers need no particular order.
 */
#include "cast/ui/ChromecastTracker.h"

#include "analytics/Trackable.h"
#include "analytics/TrackingManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Screen.h"
#include "playback/AirPlayDetector.h"
#include "shell/AppDevice.h"

namespace {

// Writes the same value as both an evar and a prop under number 14, so the two stay equal for a
// given event.
void action(Trackable& t, const std::string& value) {
  t.addEvarForIntForString(14, value);
  t.addPropForIntForString(14, value);
}

void link(const std::string& name, const std::shared_ptr<Trackable>& t) {
  TrackingManager::sharedInstance()->trackLinkLinkNameTrackable("o", name, t);
}

// Common starting point for the trackables here. The page type goes in as context data and the
// device name as numbered variables, so replacing the context data later leaves the name alone.
std::shared_ptr<Trackable> withPageType(const char* pageType) {
  auto t = std::make_shared<Trackable>();
  t->setContextData(platform::Value{{"pagetype", pageType}});
  ChromecastTracker::addDeviceNameTracking(*t);
  return t;
}

}  // namespace

void ChromecastTracker::addDeviceNameTracking(Trackable& t) {
  auto device = ui::Device::currentDevice();
  // Without a current device the name is sent as "unknown" rather than left out.
  const std::string name = device ? AppDevice::deviceName(*device) : std::string("unknown");
  t.addEvarForIntForString(15, name);
  t.addPropForIntForString(15, name);
}

void ChromecastTracker::addDisplayDeviceTracking(Trackable& t) {
  std::string display = "native";
  // Casting is tested first, so it wins when AirPlay output is active as well; "native" remains
  // when neither is.
  if (ChromecastManager::sharedInstance()->isChromecastCasting())
    display = "chromecast";
  else if (AirPlayDetector::defaultDetector()->isAirPlayTVOutput())
    display = "airplay";
  t.addContextForKeyValue("displayDevice", display);
}

std::shared_ptr<Trackable> ChromecastTracker::menuTrackableWithCommonValues() { return withPageType("chromecastmenu"); }
std::shared_ptr<Trackable> ChromecastTracker::expandedControlsTrackableWithCommonValues() {
  return withPageType("chromecastexpandedcontrols");
}

void ChromecastTracker::chromecastManagerDidReceiveChromecastButtonTap(ChromecastManager&) {
  auto t = menuTrackableWithCommonValues();
  // Overrides the menu's page type, because this tap happens on the button and not inside the
  // menu.
  t->setContextData(platform::Value{{"pagetype", "chromecastbutton"}});
  action(*t, "cast button");
  link("cast button", t);
}

void ChromecastTracker::chromecastManagerDidDisplayChromecastMenu(ChromecastManager&) {
  auto t = menuTrackableWithCommonValues();
  auto brand = platform::Bundle::mainBundle()->objectForInfoDictionaryKey("BrandShort");
  // A missing or non-text brand counts as empty: a brand of "xy" gives "xy:cast menu", and no
  // brand gives ":cast menu". The one string serves as variable 20, page name and link name, so
  // they agree.
  const std::string name = (brand.is_string() ? brand.get<std::string>() : std::string()) + ":cast menu";
  t->addEvarForIntForString(20, name);
  t->addPropForIntForString(20, name);
  t->addContextForKeyValue("pageName", name);
  link(name, t);
}

void ChromecastTracker::chromecastManagerDidDisconnect(ChromecastManager&) {
  auto t = menuTrackableWithCommonValues();
  action(*t, "disconnect");
  link("disconnect click", t);
}

void ChromecastTracker::chromecastManagerDidSelectDevice(ChromecastManager&) {
  auto t = menuTrackableWithCommonValues();
  action(*t, "select receiver");
  // Selecting a receiver also counts an event, which the other menu handlers do not add.
  t->addEvent("event28");
  link("select receiver click", t);
}

void ChromecastTracker::chromecastManagerDidReceivePlayButtonTap(ChromecastManager&) {
  auto t = menuTrackableWithCommonValues();
  action(*t, "play resume");
  link("play resume click", t);
}

void ChromecastTracker::chromecastManagerDidReceivePauseButtonTap(ChromecastManager&) {
  auto t = menuTrackableWithCommonValues();
  action(*t, "pause");
  link("pause click", t);
}

void ChromecastTracker::chromecastManagerDidReceiveStopButtonTap(ChromecastManager&) {
  auto t = menuTrackableWithCommonValues();
  action(*t, "stop");
  link("stop click", t);
}

// Recorded against the menu's page type as a tap on the thumbnail; the page start of the controls
// themselves comes from expandedControlsDidAppear.
void ChromecastTracker::chromecastManagerDidDisplayExpandedControls(ChromecastManager&) {
  auto t = menuTrackableWithCommonValues();
  action(*t, "thumbnail");
  link("thumbnail click", t);
}

void ChromecastTracker::expandedControlsDidReceiveStopButtonTap() {
  auto t = expandedControlsTrackableWithCommonValues();
  action(*t, "stop");
  link("stop click", t);
}
// Sends "play" where the menu's handler sends "play resume", so reports can tell the two apart by
// action as well as by page type.
void ChromecastTracker::expandedControlsDidReceivePlayButtonTap() {
  auto t = expandedControlsTrackableWithCommonValues();
  action(*t, "play");
  link("play click", t);
}
void ChromecastTracker::expandedControlsDidReceivePauseButtonTap() {
  auto t = expandedControlsTrackableWithCommonValues();
  action(*t, "pause");
  link("pause click", t);
}
void ChromecastTracker::expandedControlsDidReceiveCCOnButtonTap() {
  auto t = expandedControlsTrackableWithCommonValues();
  action(*t, "cc on");
  link("cc on", t);
}
void ChromecastTracker::expandedControlsDidReceiveCCOffButtonTap() {
  auto t = expandedControlsTrackableWithCommonValues();
  action(*t, "cc off");
  link("cc off", t);
}
void ChromecastTracker::expandedControlsDidAppear() {
  TrackingManager::sharedInstance()->trackAppTrackable(AppTrackerEventType::PAGESTART, expandedControlsTrackableWithCommonValues());
}

void ChromecastTracker::trackChromecastOverlayDisplayed() {
  auto t = withPageType("chromecast introduction screen");
  // The introduction screen's trackables also carry the display device; the menu and expanded
  // controls trackables are built without it.
  addDisplayDeviceTracking(*t);
  TrackingManager::sharedInstance()->trackAppTrackable(AppTrackerEventType::PAGESTART, t);
}

// The caller's text is used twice, unchanged: "OK" becomes the action value and also gives the
// link name "cast introduction screen:OK". Rewording a button label passed in here therefore
// changes the reported names.
void ChromecastTracker::trackChromecastOverlayDismissedWithCTA(const std::string& cta) {
  auto t = withPageType("chromecast introduction screen");
  addDisplayDeviceTracking(*t);
  action(*t, cta);
  link("cast introduction screen:" + cta, t);
}
