/*
 * Keeps a button's visibility, image and animation in step with the cast state. State and error
 * notifications both end in setChromecastState, which sets all three together, while menu
 * notifications go to the owner's callback. Construction takes two steps, since the observers need
 * a weak pointer to a button that a shared_ptr already owns.
 */
#include "cast/ui/ChromecastButton.h"

#include "platform/ui/ViewController.h"

namespace {
// Time for one pass through the frames: half a second each with the four default ones.
constexpr double kConnectingCycleSeconds = 2;
}

std::shared_ptr<ChromecastButton> ChromecastButton::create() {
  auto button = std::make_shared<ChromecastButton>();
  button->init();
  return button;
}

std::shared_ptr<ChromecastButton> ChromecastButton::initWithOnImageOffImageConnectingImages(
    std::shared_ptr<ui::Image> onImage, std::shared_ptr<ui::Image> offImage,
    std::vector<std::shared_ptr<ui::Image>> connectingImages) {
  // init() has already loaded the default images, which are replaced here. Nothing has been drawn
  // with them, since an image is first set when a state arrives.
  auto button = create();
  button->onImage_ = std::move(onImage);
  button->offImage_ = std::move(offImage);
  button->connectingImages_ = std::move(connectingImages);
  return button;
}

ChromecastButton::~ChromecastButton() {
  auto center = platform::NotificationCenter::defaultCenter();
  // The callbacks would find their weak pointer empty anyway, but without this their registrations
  // would outlive the button.
  for (auto t : observers_) center->removeObserver(t);
}

void ChromecastButton::init() {
  onImage_ = ui::Image::imageNamed("ChromecastButtonOn");
  offImage_ = ui::Image::imageNamed("ChromecastButtonOff");
  // The middle frame comes again last, so the cycle swings back and forth.
  for (const char* name : {"ChromecastButtonConnecting_0", "ChromecastButtonConnecting_1",
                           "ChromecastButtonConnecting_2", "ChromecastButtonConnecting_1"})
    if (auto image = ui::Image::imageNamed(name)) connectingImages_.push_back(image);
  setAdjustsImageWhenHighlighted(false);
  setHidden(true);

  auto center = platform::NotificationCenter::defaultCenter();
  // A strong pointer in the callbacks would keep the button alive through its own observers, and
  // the destructor that removes them would never run.
  std::weak_ptr<ChromecastButton> weak = std::static_pointer_cast<ChromecastButton>(shared_from_this());
  observers_.push_back(center->addObserverForName(
      kChromecastDidChangeStateNotification, nullptr, [weak](const platform::Notification& n) {
        auto self = weak.lock();
        auto* state = platform::find(n.userInfo, kChromecastState);
        // A notification without a numeric state leaves the button as it is.
        if (self && state && state->is_number()) self->setChromecastState(state->get<long>());
      }));
  observers_.push_back(center->addObserverForName(
      kChromecastMenuDidChangeVisibility, nullptr, [weak](const platform::Notification& n) {
        auto self = weak.lock();
        if (!self || !self->visibilityChangeBlock_) return;
        auto* visible = platform::find(n.userInfo, "visible");
        // A missing or non-boolean "visible" is reported as false.
        self->visibilityChangeBlock_(visible && visible->is_boolean() && visible->get<bool>());
      }));
  // A failed or dropped connection shows the not-connected icon at once; the next state notification wins.
  observers_.push_back(center->addObserverForName(kChromecastErrorDetectedNotification, nullptr,
                                                  [weak](const platform::Notification&) {
                                                    if (auto self = weak.lock())
                                                      self->setChromecastState(ChromecastConnectionStateDisconnected);
                                                  }));
}

void ChromecastButton::setChromecastState(ChromecastConnectionState state) {
  setHidden(state == ChromecastConnectionStateNoDevices);
  const bool on = state == ChromecastConnectionStateConnected || state == ChromecastConnectionStateCasting;
  // While connecting, the off image is set beneath the animation, so it is what remains if the
  // attempt ends without a connection.
  setImageForState(on ? onImage_ : offImage_, ui::ControlStateNormal);
  if (state == ChromecastConnectionStateConnecting)
    startAnimation();
  else
    imageView()->stopAnimating();
  chromecastState_ = state;
}

void ChromecastButton::startAnimation() {
  auto view = imageView();
  // The frames are handed over at each start, so images set during an animation show up only at
  // the next one.
  view->setAnimationImages(connectingImages_);
  view->setAnimationDuration(kConnectingCycleSeconds);
  view->setAnimationRepeatCount(0);
  view->startAnimating();
}
