#pragma once
// The simulated device: a profile chosen at launch (phone or tablet) gives the screen size in points, the scale,
// the idiom, the model name and the system version; the orientation can be changed at run time (rotation swaps
// the screen's width and height and tells the windows).

#include "platform/ui/Geometry.h"

#include <memory>
#include <string>

namespace ui {

enum class UserInterfaceIdiom { Unspecified = -1, Phone = 0, Pad = 1 };

// Interface orientations (status-bar orientation values).
enum class InterfaceOrientation : long {
  Unknown = 0,
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeRight = 3,
  LandscapeLeft = 4,
};

enum InterfaceOrientationMask : unsigned long {
  InterfaceOrientationMaskPortrait = 1 << 1,
  InterfaceOrientationMaskPortraitUpsideDown = 1 << 2,
  InterfaceOrientationMaskLandscapeRight = 1 << 3,
  InterfaceOrientationMaskLandscapeLeft = 1 << 4,
  InterfaceOrientationMaskLandscape = (1 << 3) | (1 << 4),
  InterfaceOrientationMaskAll = (1 << 1) | (1 << 2) | (1 << 3) | (1 << 4),
  InterfaceOrientationMaskAllButUpsideDown = (1 << 1) | (1 << 3) | (1 << 4),
};

// Device orientations (the physical device: 0-6).
enum class DeviceOrientation : long {
  Unknown = 0,
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeLeft = 3,
  LandscapeRight = 4,
  FaceUp = 5,
  FaceDown = 6,
};

inline bool isLandscape(InterfaceOrientation o) {
  return o == InterfaceOrientation::LandscapeLeft || o == InterfaceOrientation::LandscapeRight;
}
inline unsigned long maskForOrientation(InterfaceOrientation o) { return 1ul << long(o); }
// The interface a device held so shows: turned left, the interface turns right, and the other way round.
// Unknown for face up, face down and unknown.
InterfaceOrientation interfaceOrientationForDevice(DeviceOrientation o);
DeviceOrientation deviceOrientationForInterface(InterfaceOrientation o);

struct DeviceProfile {
  std::string name;            // "phone", "tablet"
  UserInterfaceIdiom idiom = UserInterfaceIdiom::Phone;
  Size portraitSize;           // points
  double scale = 2;
  std::string model;           // "iPhone", "iPad": the model text applications test for
  std::string systemVersion;   // "10.3"

  static DeviceProfile phone();   // 375 x 667 points at scale 2
  static DeviceProfile tablet();  // 768 x 1024 points at scale 2
  // "phone" or "tablet"; nullopt-like empty name for anything else.
  static DeviceProfile named(const std::string& name);
};

class Screen {
 public:
  static std::shared_ptr<Screen> mainScreen();
  // Bounds in the current orientation.
  Rect bounds() const;
  // Bounds in portrait, whatever the orientation (the fixed coordinate space).
  Rect fixedCoordinateSpaceBounds() const;
  double scale() const;
  Rect nativeBounds() const;  // pixels, portrait

  // How many screens show the application: the device's own, plus displays attached beside it (the desktop's
  // display server reports its monitors). A change posts "UIScreenDidConnectNotification" or
  // "UIScreenDidDisconnectNotification" on the main thread.
  static int screenCount();
  static void setScreenCount(int count);
};

inline constexpr const char* UIScreenDidConnectNotification = "UIScreenDidConnectNotification";
inline constexpr const char* UIScreenDidDisconnectNotification = "UIScreenDidDisconnectNotification";

class Device {
 public:
  static std::shared_ptr<Device> currentDevice();
  UserInterfaceIdiom userInterfaceIdiom() const;
  const std::string& model() const;
  const std::string& systemName() const;
  const std::string& systemVersion() const;
  DeviceOrientation orientation() const { return orientation_; }
  // Forcing the device orientation rotates the interface when the key window's controllers allow it.
  void setOrientation(DeviceOrientation o);

  // The profile in use; set once at launch (tests may set it again).
  static void useProfile(const DeviceProfile& profile, InterfaceOrientation orientation);
  static const DeviceProfile& profile();
  static InterfaceOrientation interfaceOrientation();

 private:
  friend class Application;
  DeviceOrientation orientation_ = DeviceOrientation::Portrait;
};

}  // namespace ui
