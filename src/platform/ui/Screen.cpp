/*
 * Answers questions about the simulated screen and device from one process-wide state: a device
 * profile, an interface orientation and a screen count. Device::useProfile fills in the first two
 * directly, while a later turn of the device goes through Application. Screen and Device read that
 * state on each call, so a change shows at once in sizes, scale and model.
 */
#include "platform/ui/Screen.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Singletons.h"
#include "platform/ui/Application.h"

#include <algorithm>

namespace ui {

namespace {

struct DeviceState {
  DeviceProfile profile = DeviceProfile::phone();
  InterfaceOrientation orientation = InterfaceOrientation::Portrait;
  int screens = 1;
};

DeviceState& state() {
  static DeviceState s;
  // Registers the reset hook once, on the first use of the state. The hook assigns a new value
  // into the same object, so references handed out earlier stay valid but then read the defaults:
  // phone, portrait, one screen.
  static bool hooked = [] {
    platform::Singletons::addResetHook([] { state() = DeviceState(); });
    return true;
  }();
  (void)hooked;
  return s;
}

}  // namespace

DeviceProfile DeviceProfile::phone() {
  return {"phone", UserInterfaceIdiom::Phone, {375, 667}, 2, "iPhone", "10.3"};
}

DeviceProfile DeviceProfile::tablet() {
  return {"tablet", UserInterfaceIdiom::Pad, {768, 1024}, 2, "iPad", "10.3"};
}

DeviceProfile DeviceProfile::named(const std::string& name) {
  if (name == "phone") return phone();
  if (name == "tablet") return tablet();
  // An unknown name is not an error here: the caller gets an empty-initialized profile.
  return {};
}

std::shared_ptr<Screen> Screen::mainScreen() { return platform::Singletons::get<Screen>(); }

Rect Screen::bounds() const {
  Size s = state().profile.portraitSize;
  // The profile holds the portrait size, so landscape swaps the sides: the phone's 375 x 667
  // becomes 667 x 375. The fixed and native bounds below never swap.
  if (isLandscape(state().orientation)) std::swap(s.width, s.height);
  return Rect({0, 0}, s);
}

Rect Screen::fixedCoordinateSpaceBounds() const { return Rect({0, 0}, state().profile.portraitSize); }
double Screen::scale() const { return state().profile.scale; }
Rect Screen::nativeBounds() const { return Rect({0, 0}, state().profile.portraitSize * state().profile.scale); }

int Screen::screenCount() { return state().screens; }

void Screen::setScreenCount(int count) {
  // Zero and negative counts become 1, so setting 0 while there is one screen posts nothing.
  count = std::max(1, count);
  int before = state().screens;
  if (count == before) return;
  // Stored before posting, so an observer that asks for the count gets the new one. A jump from 1
  // to 3 posts a single notification.
  state().screens = count;
  platform::NotificationCenter::defaultCenter()->post(count > before ? UIScreenDidConnectNotification
                                                                      : UIScreenDidDisconnectNotification);
}

std::shared_ptr<Device> Device::currentDevice() { return platform::Singletons::get<Device>(); }
UserInterfaceIdiom Device::userInterfaceIdiom() const { return state().profile.idiom; }
const std::string& Device::model() const { return state().profile.model; }
const std::string& Device::systemName() const {
  static const std::string name = "iOS";
  return name;
}
const std::string& Device::systemVersion() const { return state().profile.systemVersion; }

InterfaceOrientation interfaceOrientationForDevice(DeviceOrientation o) {
  switch (o) {
    case DeviceOrientation::Portrait: return InterfaceOrientation::Portrait;
    case DeviceOrientation::PortraitUpsideDown: return InterfaceOrientation::PortraitUpsideDown;
    // Left and right trade places between device and interface; deviceOrientationForInterface has
    // to stay the exact inverse.
    case DeviceOrientation::LandscapeLeft: return InterfaceOrientation::LandscapeRight;
    case DeviceOrientation::LandscapeRight: return InterfaceOrientation::LandscapeLeft;
    default: return InterfaceOrientation::Unknown;
  }
}

DeviceOrientation deviceOrientationForInterface(InterfaceOrientation o) {
  switch (o) {
    case InterfaceOrientation::Portrait: return DeviceOrientation::Portrait;
    case InterfaceOrientation::PortraitUpsideDown: return DeviceOrientation::PortraitUpsideDown;
    case InterfaceOrientation::LandscapeRight: return DeviceOrientation::LandscapeLeft;
    case InterfaceOrientation::LandscapeLeft: return DeviceOrientation::LandscapeRight;
    default: return DeviceOrientation::Unknown;
  }
}

void Device::setOrientation(DeviceOrientation o) {
  orientation_ = o;
  InterfaceOrientation io = interfaceOrientationForDevice(o);
  // An orientation with no interface counterpart is still remembered as the device's, but the
  // interface stays as it was.
  if (io == InterfaceOrientation::Unknown) return;
  Application::sharedApplication()->rotateToInterfaceOrientation(io);
}

void Device::useProfile(const DeviceProfile& profile, InterfaceOrientation orientation) {
  state().profile = profile;
  // Unknown falls back to portrait, so the device orientation derived from it below is a definite
  // one.
  state().orientation = orientation == InterfaceOrientation::Unknown ? InterfaceOrientation::Portrait : orientation;
  // The device is held the way the interface shows at launch.
  currentDevice()->orientation_ = deviceOrientationForInterface(state().orientation);
}

const DeviceProfile& Device::profile() { return state().profile; }
InterfaceOrientation Device::interfaceOrientation() { return state().orientation; }

// Only Application::rotateToInterfaceOrientation changes the orientation after launch.
void setInterfaceOrientationState(InterfaceOrientation o) { state().orientation = o; }

}  // namespace ui
