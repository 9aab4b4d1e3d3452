#pragma once
// Turns the hardware volume buttons into two input keys: while it captures them, each press is reported as
// up or down and the system output volume is put back to where it was when the capture began. It watches
// the audio session's output volume and moves it back through a volume slider placed outside the visible
// area of the application's first window. It pauses when the application resigns active and resumes when it
// becomes active again.

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/KeyValueObservable.h"
#include "platform/ui/View.h"

#include <memory>

class VolumeChangeControllerDelegate {
 public:
  virtual ~VolumeChangeControllerDelegate() = default;
  virtual void didChangeVolumeUp() {}
  virtual void didChangeVolumeDown() {}
};

class VolumeChangeController : public std::enable_shared_from_this<VolumeChangeController> {
 public:
  static constexpr double kReenableDelay = 0.1;

  VolumeChangeController() = default;
  ~VolumeChangeController();

  std::shared_ptr<VolumeChangeControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<VolumeChangeControllerDelegate> d) { delegate_ = std::move(d); }

  void captureVolumeButtons();
  void releaseVolumeButtons();
  void pauseCapturingVolumeButtons(const platform::Notification& n);
  void resumeCapturingVolumeButtons(const platform::Notification& n);
  void enableVolumeChangeNotifications();
  void disableVolumeChangeNotifications();
  void setNewVolumeToSlider(float volume);
  void observeValueForKeyPath(const std::string& keyPath, const platform::Value& change);

  float initialVolume() const { return initialVolume_; }
  bool capturedVolumeButtons() const { return capturedVolumeButtons_; }
  bool isAppActive() const { return isAppActive_; }
  const std::shared_ptr<ui::View>& volumeView() const { return volumeView_; }
  bool isObservingVolume() const { return volumeToken_ != 0; }

 private:
  void startCapture(bool registerApplicationNotifications);
  void stopCapture();
  std::weak_ptr<VolumeChangeControllerDelegate> delegate_;
  float initialVolume_ = 0;
  bool capturedVolumeButtons_ = false;
  bool isAppActive_ = true;
  std::shared_ptr<ui::View> volumeView_;
  media::ObservationToken volumeToken_ = 0;
  std::shared_ptr<platform::Timer> reenableTimer_;
  platform::ObserverToken resignToken_ = 0, activeToken_ = 0;
};
