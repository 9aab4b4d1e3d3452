/*
 * Stands between the screens and one ChromecastService: commands go down to the service, and its
 * callbacks go out as notifications. setupManager has to run first; until then commands do nothing
 * and queries give neutral answers. The player state comes in as a notification, which this code
 * also posts itself when it starts a load, and playerStateDidChange turns it into the stored state
 * and a second notification sent only on a change. A tap on a cast button opens the receiver menu,
 * whose choices come back through the delegate methods. One flag keeps a second menu from opening
 * over the first.
 */
#include "cast/ui/ChromecastManager.h"

#include "cast/ui/ChromecastButton.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Singletons.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/NavigationController.h"
#include "shell/DeviceUtility.h"

namespace {
// Visible in this file only, so a listener elsewhere has to use the same string.
constexpr const char* kChromecastBecameAvailable = "chromecastBecameAvailableNotification";
}

std::shared_ptr<ChromecastManager> ChromecastManager::sharedInstance() { return platform::Singletons::get<ChromecastManager>(); }

ChromecastManager::~ChromecastManager() {
  auto center = platform::NotificationCenter::defaultCenter();
  // The observer blocks hold the manager weakly, so a late notification would do no harm; removing
  // them keeps dead entries from staying in the centre.
  for (auto t : observers_) center->removeObserver(t);
}

void ChromecastManager::setupManager() {
  // The service doubles as the mark that set-up is done. Without this check a second call would
  // replace the service and register both observers again, so each notification would be handled
  // twice.
  if (chromecastService_) return;
  chromecastService_ = ChromecastService::make();
  // weak_from_this is empty unless a shared_ptr owns the manager, so an instance made in any other
  // way would get no callbacks.
  chromecastService_->setDelegate(weak_from_this());
  auto center = platform::NotificationCenter::defaultCenter();
  std::weak_ptr<ChromecastManager> weak = weak_from_this();
  observers_.push_back(center->addObserverForName(kChromecastDidChangePlayerStateNotification, nullptr,
                                                  [weak](const platform::Notification& n) {
                                                    if (auto self = weak.lock()) self->playerStateDidChange(n);
                                                  }));
  observers_.push_back(center->addObserverForName(kChromecastErrorDetectedNotification, nullptr,
                                                  [weak](const platform::Notification& n) {
                                                    if (auto self = weak.lock()) self->errorDetected(n);
                                                  }));
}

std::shared_ptr<ChromecastButton> ChromecastManager::addButtonInViewRootViewControllerMenuDataSourceVisibilityBlock(
    const std::shared_ptr<ui::View>& container, std::weak_ptr<ui::ViewController> rootViewController,
    std::weak_ptr<ChromecastMenuDataSource> menuDataSource, std::function<void(bool)> visibilityBlock) {
  if (!container) return nullptr;
  auto button = ChromecastButton::create();
  button->setParentViewController(std::move(rootViewController));
  button->setMenuDataSource(std::move(menuDataSource));
  button->setVisibilityChangeBlock(std::move(visibilityBlock));
  // Gives the button its first state, with its visibility block already in place. Before set-up
  // there is no service to ask, so it starts as if no receiver had been found.
  button->setChromecastState(chromecastService_ ? chromecastService_->connectionState() : ChromecastConnectionStateNoDevices);
  button->setAccessibilityIdentifier("ChromecastButton");
  button->setAccessibilityLabel("Cast");
  std::weak_ptr<ChromecastManager> weak = weak_from_this();
  // The manager's address serves as the target, but the action reaches it through a weak pointer,
  // so a button that outlives the manager does nothing when tapped. The cast holds because the
  // action is registered on this button alone.
  button->addTargetActionForControlEvents(
      this,
      [weak](ui::Control& sender) {
        if (auto self = weak.lock()) self->chromecastButtonTapped(static_cast<ChromecastButton&>(sender));
      },
      ui::ControlEventTouchUpInside);
  // The button needs its superview before the constraints below can refer to it.
  container->addSubview(button);
  ui::ConstraintMaker::makeConstraints(button, [](ui::ConstraintMaker& m) {
    m.edges().equalToSuperview();
    m.centerX().centerY().equalToSuperview();
  });
  return button;
}

void ChromecastManager::chromecastButtonTapped(ChromecastButton& button) {
  if (!chromecastService_ || chromecastService_->connectionState() == ChromecastConnectionStateNoDevices) return;
  auto parent = button.parentViewController();
  // A second menu cannot be shown over the first (a tap on another button while one is open).
  if (!parent || displayingChromecastMenu_) return;
  // Reported only once the checks above have passed: a tap with no receiver, no parent controller
  // or a menu already open is not tracked.
  if (auto t = trackingDelegate_.lock()) {
    t->chromecastManagerDidReceiveChromecastButtonTap(*this);
    t->chromecastManagerDidDisplayChromecastMenu(*this);
  }
  auto menu = ChromecastMenuViewController::initWithSourceViewDataSourceState(
      button.imageView(), button.menuDataSource(), chromecastService_->connectionState());
  // A snapshot of the receivers taken at the moment of the tap; the menu starts from this list.
  chromecastDeviceList_ = chromecastService_->chromecastDeviceList();
  menu->setDeviceList(chromecastDeviceList_);
  menu->setCurrentDevice(currentDevice());
  menu->setCurrentMedia(chromecastMedia_);
  menu->setCurrentPlayerState(playerState_);
  std::weak_ptr<ChromecastManager> weak = weak_from_this();
  // Clears the flag when the menu goes away, so the next tap can open it again. The menu holds
  // this block, so the block holds the manager only weakly.
  menu->setDismissBlock([weak] {
    if (auto self = weak.lock()) self->displayingChromecastMenu_ = false;
  });
  menu->setDelegate(std::static_pointer_cast<ChromecastMenuViewControllerDelegate>(shared_from_this()));
  // Set before presenting, so a second tap during the animation is ignored and the check after the
  // presentation can still take it back.
  displayingChromecastMenu_ = true;
  navigationMenuPresenter_ = parent;
  if (DeviceUtility::isTablet()) {
    parent->presentViewControllerAnimatedCompletion(menu, true, nullptr);
  } else {
    auto nav = ui::NavigationController::initWithRootViewController(menu);
    nav->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
    parent->presentViewControllerAnimatedCompletion(nav, true, nullptr);
  }
  // A refused presentation (the parent already shows something) leaves no menu to wait for.
  if (!parent->rootAncestor()->presentedViewController()) displayingChromecastMenu_ = false;
}

// Used by the menu's choices as well as by callers outside. The dismissal goes through the root
// ancestor, the same controller chromecastButtonTapped asks whether anything was presented.
void ChromecastManager::dismissChromecastMenu() {
  auto presenter = navigationMenuPresenter_.lock();
  if (!presenter || !presenter->rootAncestor()->presentedViewController()) {
    // With the presenter gone or nothing presented, no completion will come to clear the flag, and
    // a flag left set would block every later tap.
    displayingChromecastMenu_ = false;
    return;
  }
  std::weak_ptr<ChromecastManager> weak = weak_from_this();
  // The flag falls only when the animation has ended, so a tap during it cannot open a new menu
  // over the one leaving.
  presenter->rootAncestor()->dismissViewControllerAnimatedCompletion(true, [weak] {
    if (auto self = weak.lock()) self->displayingChromecastMenu_ = false;
  });
}

void ChromecastManager::loadVideoImageURLThumbnailURLTitleSubTitleMimeTypeStartTimeAutoPlayPlaymanifestAnalyticDataLiveStream(
    const std::string& video, const platform::Value& imageURL, const platform::Value& thumbnailURL,
    const std::optional<std::string>& title, const std::optional<std::string>& subTitle, const std::string& mimeType,
    double startTime, bool autoPlay, const platform::Value& playmanifest, const platform::Value& analyticData,
    bool liveStream) {
  if (!chromecastService_) return;
  auto media = ChromecastReceiverMedia::
      initWithVideoThumbnailDataImageDataTitleSubtitleMimeTypeStartTimeAutoPlayPlaymanifestDataAnalyticDataLiveStream(
          video, thumbnailURL, imageURL, title, subTitle, mimeType, startTime, autoPlay, playmanifest, analyticData,
          liveStream);
  // Loading the video that the receiver already has would start it again, so such a call ends
  // here. The comparison uses the id the media object reports, not the video argument; with no
  // current id the load always goes ahead.
  const auto current = chromecastService_->currentVideoId();
  if (current && current == media->videoId()) return;
  // A short description for the menu, apart from the full media object sent to the receiver.
  auto shown = std::make_shared<ChromecastMedia>();
  shown->title = title;
  shown->subTitle = subTitle;
  // The address is expected inside an object: {"value": "a.png"} sets imageURL to "a.png", while a
  // bare string, null or a value that is not a string leaves it unset. The imageURL argument goes
  // only into the receiver's media.
  if (auto* value = thumbnailURL.is_object() ? platform::find(thumbnailURL, "value") : nullptr; value && value->is_string())
    shown->imageURL = value->get<std::string>();
  chromecastMedia_ = shown;
  chromecastService_->loadMediaToReceiver(media);
  // Announces the loading state at once instead of waiting for the service. The manager observes
  // this notification too, so playerState_ follows through playerStateDidChange; no media is
  // attached, so the description stored above stays.
  postChromecastNotification(kChromecastDidChangePlayerStateNotification,
                             {{{kChromecastPlayerState, ChromecastPlayerStateLoadingMedia}}});
}

bool ChromecastManager::isPlayingVideoWithId(const std::string& videoId) const {
  if (!chromecastService_) return false;
  auto current = chromecastService_->currentVideoId();
  return current && *current == videoId;
}

bool ChromecastManager::isChromecastCasting() const { return chromecastService_ && chromecastService_->isCasting(); }
// Not the opposite of isOffline: when the service reports the disconnected state, both are false.
bool ChromecastManager::isConnected() const {
  if (!chromecastService_) return false;
  auto s = chromecastService_->connectionState();
  return s == ChromecastConnectionStateConnected || s == ChromecastConnectionStateCasting;
}
bool ChromecastManager::isOffline() const {
  // Before set-up there is no service, hence no receiver.
  return !chromecastService_ || chromecastService_->connectionState() == ChromecastConnectionStateNoDevices;
}
// The player commands only pass the wish on. playerState_ is not touched here; it changes in
// playerStateDidChange alone.
void ChromecastManager::stopCasting() { if (chromecastService_) chromecastService_->changePlayerState(ChromecastPlayerStateStopped); }
void ChromecastManager::pauseCasting() { if (chromecastService_) chromecastService_->changePlayerState(ChromecastPlayerStatePaused); }
void ChromecastManager::resumeCasting() { if (chromecastService_) chromecastService_->changePlayerState(ChromecastPlayerStateResumed); }
// The service takes a float, which is fine enough for a position: three hours in, at 10800
// seconds, neighbouring values are about a thousandth of a second apart.
void ChromecastManager::seekToTime(double seconds) { if (chromecastService_) chromecastService_->seek(static_cast<float>(seconds)); }
void ChromecastManager::setClosedCaptionEnabled(bool e) { if (chromecastService_) chromecastService_->setClosedCaption(e); }
bool ChromecastManager::isClosedCaptionEnabled() const { return chromecastService_ && chromecastService_->isClosedCaptionEnabled(); }
void ChromecastManager::setDeviceVolume(double v) { if (chromecastService_) chromecastService_->setDeviceVolume(v); }
// Without a service the answer is 0, which a caller cannot tell from a receiver turned all the way
// down.
double ChromecastManager::deviceVolume() const { return chromecastService_ ? chromecastService_->currentDeviceVolume() : 0; }
void ChromecastManager::setLoadingCastData(bool l) { if (chromecastService_) chromecastService_->setLoadingData(l); }
bool ChromecastManager::isLoadingCastData() const { return chromecastService_ && chromecastService_->isLoadingCastData(); }
std::shared_ptr<ChromecastDevice> ChromecastManager::currentDevice() const {
  return chromecastService_ ? chromecastService_->currentDevice() : nullptr;
}
std::optional<std::string> ChromecastManager::currentDeviceIP() const {
  return chromecastService_ ? chromecastService_->currentDeviceIP() : std::nullopt;
}

void ChromecastManager::updateMediaContentTo(const std::shared_ptr<ChromecastMedia>& media) {
  // New content is taken only while something is playing or paused. In other states, such as
  // loading, the call is dropped without a notification and the stored media stays.
  if (!media || (playerState_ != ChromecastPlayerStatePlaying && playerState_ != ChromecastPlayerStatePaused)) return;
  chromecastMedia_ = media;
  ChromecastNotificationPayload p;
  p.media = media;
  postChromecastNotification(kChromecastChangedContentMediaNotification, std::move(p));
}

void ChromecastManager::chromecastMenuViewControllerDidSelectDevice(const std::shared_ptr<ChromecastDevice>& device) {
  if (auto t = trackingDelegate_.lock()) t->chromecastManagerDidSelectDevice(*this);
  dismissChromecastMenu();
  if (chromecastService_) chromecastService_->connectDevice(device);
}

void ChromecastManager::chromecastMenuViewControllerDidTapDisconnect() {
  if (auto t = trackingDelegate_.lock()) t->chromecastManagerDidDisconnect(*this);
  // Cleared before the service disconnects, so code that runs during the disconnection and asks
  // for the media finds none.
  chromecastMedia_.reset();
  if (chromecastService_) chromecastService_->disconnectDevice();
  dismissChromecastMenu();
}

// The state is what the user asked for in the menu, not what the receiver reports. Each branch
// does its tracking, and the service gets the state at the end, except for the finished state,
// which is handled here when there is a service.
void ChromecastManager::chromecastMenuViewControllerUserChangedToPlayerState(ChromecastPlayerState state) {
  auto t = trackingDelegate_.lock();
  if (state == ChromecastPlayerStateStopped) {
    // Only the menu's description goes; the service's media controller is asked separately for the
    // media when the user wants to play it again.
    chromecastMedia_.reset();
    if (t) t->chromecastManagerDidReceiveStopButtonTap(*this);
  } else if (state == ChromecastPlayerStatePlaying || state == ChromecastPlayerStateResumed) {
    if (t) t->chromecastManagerDidReceivePlayButtonTap(*this);
  } else if (state == ChromecastPlayerStatePaused) {
    if (t) t->chromecastManagerDidReceivePauseButtonTap(*this);
  } else if (state == ChromecastPlayerStateFinished && chromecastService_) {
    // The stopped row's button shows "Play": it loads the stopped media again. Handing the state on would
    // send the receiver one more stop.
    if (auto media = chromecastService_->mediaController()->receiverMedia()) {
      chromecastService_->loadMediaToReceiver(media);
      postChromecastNotification(kChromecastDidChangePlayerStateNotification,
                                 {{{kChromecastPlayerState, ChromecastPlayerStateLoadingMedia}}});
    }
    // Leaves even when there was no media to load, so the finished state never reaches
    // changePlayerState while a service exists.
    return;
  }
  if (chromecastService_) chromecastService_->changePlayerState(state);
}

void ChromecastManager::chromecastMenuViewControllerDidOpenExpandedControls() {
  // The menu is sent away before the notification goes out, so a listener that presents the
  // expanded controls does not start while the menu has not yet been told to close.
  dismissChromecastMenu();
  if (auto t = trackingDelegate_.lock()) t->chromecastManagerDidDisplayExpandedControls(*this);
  platform::NotificationCenter::defaultCenter()->post(kChromecastExpandedControlNotification);
}

void ChromecastManager::chromecastServiceDidDetectFirstDevice(ChromecastService&) {
  platform::NotificationCenter::defaultCenter()->post(kChromecastBecameAvailable);
}

// Only these two states have a notification of their own; the others, casting among them, pass
// without one.
void ChromecastManager::chromecastServiceDidChangeConnectionState(ChromecastService&, ChromecastConnectionState s) {
  if (s == ChromecastConnectionStateDisconnected)
    platform::NotificationCenter::defaultCenter()->post(kChromecastDisconnectedFromDeviceNotification);
  else if (s == ChromecastConnectionStateConnected)
    platform::NotificationCenter::defaultCenter()->post(kChromecastConnectedToDeviceNotification);
}

// The direction opposite to setDeviceVolume: the service reports a volume, and listeners read it
// under the "volume" key.
void ChromecastManager::chromecastServiceDidChangeDeviceVolume(ChromecastService&, double volume) {
  postChromecastNotification(kChromecastVolumeDidChangeNotification, {{{"volume", volume}}});
}

void ChromecastManager::chromecastServiceDidChangeClosedCaptionEnabled(ChromecastService&, bool enabled) {
  postChromecastNotification(kChromecastCCEnabledNotification, {{{"enabled", enabled}}});
}

void ChromecastManager::playerStateDidChange(const platform::Notification& n) {
  auto* state = platform::find(n.userInfo, kChromecastPlayerState);
  // A missing or non-numeric state is read as 0 rather than rejected, so such a notification can
  // still change the stored state.
  const ChromecastPlayerState s = state && state->is_number() ? state->get<long>() : 0;
  auto payload = chromecastPayload(n);
  // Repeats are swallowed: the playing state reported three times in a row gives one change
  // notification.
  if (s != playerState_) {
    // Stored before posting, so a listener that asks for playerState() gets the new state.
    playerState_ = s;
    // The incoming userInfo travels as this notification's object.
    auto object = payload ? std::const_pointer_cast<ChromecastNotificationPayload>(payload)
                          : std::make_shared<ChromecastNotificationPayload>(ChromecastNotificationPayload{n.userInfo});
    postChromecastNotificationWithObject(kChromecastMediaStateDidChangeNotification, object);
  }
  // Outside the check above, because new media can arrive while the state stays the same. It is
  // stored after the post, so a listener to the state change should take the media from the
  // payload. A payload without media keeps the old one.
  if (payload && payload->media) chromecastMedia_ = payload->media;
}

void ChromecastManager::errorDetected(const platform::Notification& n) {
  auto payload = chromecastPayload(n);
  // Logs 0 when the notification carries no payload or no error.
  platform::Log::linef("Chromecast Error: %d", payload && payload->error ? static_cast<int>(payload->error->code) : 0);
}
