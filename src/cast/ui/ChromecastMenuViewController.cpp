/*
 * Builds the cast menu controller and keeps its ChromecastMenu view in step with the cast state.
 * The factory creates the menu, wires it back to the controller and sets the first state; later
 * values arrive through setters, called by the owner or by the notification handlers that
 * viewWillAppear registers. State, player state and device setters drop repeats before they touch
 * the menu. Choices made in the menu come back through the ChromecastMenuDelegate methods, which
 * forward them to a weakly held delegate. Tablets resize the popover as content changes, while
 * phones rebuild the title in the navigation bar.
 */
#include "cast/ui/ChromecastMenuViewController.h"

#include "cast/core/ChromecastDevice.h"
#include "cast/ui/ChromecastMenuDataSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "shell/DeviceUtility.h"

#include <cmath>

namespace {
constexpr double kMenuWidth = 320;
}

// Does the setup that needs a finished shared_ptr, such as handing the controller to the menu as
// its delegate. mainView_ has to be set before setChromecastState runs, because that setter writes
// to the menu and measures it.
std::shared_ptr<ChromecastMenuViewController> ChromecastMenuViewController::initWithSourceViewDataSourceState(
    std::shared_ptr<ui::View> sourceView, std::weak_ptr<ChromecastMenuDataSource> dataSource,
    ChromecastConnectionState state) {
  auto vc = std::make_shared<ChromecastMenuViewController>();
  vc->mainView_ = ChromecastMenu::initWithMenuDataSource(dataSource);
  vc->mainView_->setDelegate(std::static_pointer_cast<ChromecastMenuDelegate>(vc));
  vc->mainView_->setCurrentConnectionState(state);
  vc->dataSource_ = dataSource;

  // A tablet shows the controller as a popover pointing up at the bottom centre of the source view; a phone
  // wraps it in a navigation controller, where this has no effect.
  vc->setModalPresentationStyle(ui::ModalPresentationStyle::Popover);
  vc->popoverSourceView_ = sourceView;
  if (sourceView) {
    auto& popover = vc->popoverPresentationController();
    popover.sourceView = sourceView;
    // The rectangle is in the source view's own coordinates, so the frame's origin plays no part:
    // a 44 by 44 button gives the point (22, 44).
    popover.sourceRect = ui::Rect(sourceView->frame().width() / 2, sourceView->frame().height(), 0, 0);
  }
  // Both icons are fetched once here and kept. If the data source is already gone they stay null,
  // and the title is built without an icon.
  if (auto ds = dataSource.lock()) {
    vc->connectedImage_ = ds->imageForConnectedStateInChromecastMenu(vc->mainView_.get());
    vc->disconnectedImage_ = ds->imageForDisconnectedStateInChromecastMenu(vc->mainView_.get());
  }
  // chromecastState_ starts at -1, so a real state passes the repeat check here and the preferred
  // content size is set before presentation.
  vc->setChromecastState(state);
  return vc;
}

ChromecastMenuViewController::~ChromecastMenuViewController() { removeObservers(); }

void ChromecastMenuViewController::loadView() { setView(mainView_); }

// On a phone the controller must already sit in its navigation controller when the view loads, or
// createNavigationBar returns without adding the Done button and title.
void ChromecastMenuViewController::viewDidLoad() {
  if (DeviceUtility::isTablet())
    updatePreferredContentSize();
  else
    createNavigationBar();
}

void ChromecastMenuViewController::updatePreferredContentSize() {
  // Cuts the height to whole points: a content height of 212.7 becomes 212.
  setPreferredContentSize({kMenuWidth, std::trunc(mainView_->contentHeight())});
}

// Styles the Done button from the data source where it answers, installs it on the right of the
// bar, then sets the first title.
void ChromecastMenuViewController::createNavigationBar() {
  auto nav = navigationController();
  if (!nav) return;
  auto done = ui::Button::buttonWithType(ui::ButtonType::System);
  done->setTitleForState("Done", ui::ControlStateNormal);
  done->setAccessibilityIdentifier("ChromecastMenuDone");
  auto ds = dataSource_.lock();
  auto font = ds ? ds->doneButtonFontForChromecastMenu(*mainView_) : nullptr;
  // A missing data source and a null font from it end in the same fallback font.
  done->titleLabel()->setFont(font ? font : ui::Font::fontWithNameSize("HelveticaNeue-Light", 17));
  // With no colour supplied the system button keeps its own tint.
  if (auto color = ds ? ds->doneButtonColorForChromecastMenu(*mainView_) : std::nullopt) {
    done->setTintColor(color);
    done->setTitleColorForState(color, ui::ControlStateNormal);
  }
  // The button's action holds the controller weakly, so a button that outlives the menu neither
  // keeps it alive nor calls into a destroyed object.
  std::weak_ptr<ChromecastMenuViewController> weak =
      std::static_pointer_cast<ChromecastMenuViewController>(shared_from_this());
  done->addTargetActionForControlEvents(
      this,
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->closeChromecastMenu();
      },
      ui::ControlEventTouchUpInside);
  nav->navigationBar()->setRightButton(done);
  updateNavigationTitle();
}

void ChromecastMenuViewController::updateNavigationTitle() {
  if (DeviceUtility::isTablet()) return;
  if (auto nav = navigationController()) nav->navigationBar()->setTitleView(titleView());
}

std::shared_ptr<ui::Image> ChromecastMenuViewController::currentChromecastImage() const {
  const bool on = chromecastState_ == ChromecastConnectionStateConnected || chromecastState_ == ChromecastConnectionStateCasting;
  return on ? connectedImage_ : disconnectedImage_;
}

// Builds a new view on each call from the current state, icon and device name, so a state change
// replaces the whole title rather than editing it.
std::shared_ptr<ui::View> ChromecastMenuViewController::titleView() {
  // A zero-size container centred in the bar; the icon and the header stand side by side around its centre.
  auto container = std::make_shared<ui::View>();
  auto image = std::make_shared<ui::ImageView>(currentChromecastImage());
  image->setContentMode(ui::ViewContentMode::Center);
  container->addSubview(image);
  auto ds = dataSource_.lock();
  // Stays empty when no device is set, which lets the data source tell that case from a device
  // with an empty name.
  std::optional<std::string> name;
  if (currentDevice_) name = currentDevice_->deviceName();
  auto header = ds ? ds->headerViewForChromecastMenuForStateDeviceName(*mainView_, chromecastState_, name) : nullptr;
  // Without an icon the size is zero, so the arithmetic below needs no separate case for it.
  const ui::Size imageSize = image->image() ? image->image()->size() : ui::Size{0, 0};
  ui::Size headerSize{0, 0};
  if (header) {
    header->setBackgroundColor(ui::Color::clearColor());
    container->addSubview(header);
    headerSize = header->sizeThatFits({0, 0});
  }
  // The pair is centred on the container as a whole: the header 20 points right of the icon, both on the
  // same vertical centre.
  const double gap = header ? 20 : 0;
  // Negative because the origin is the container's centre. A 24 wide icon and a 100 wide header
  // give -(24 + 20 + 100) / 2 = -72: the icon spans -72 to -48 and the header -28 to 72.
  const double left = -(imageSize.width + gap + headerSize.width) / 2;
  image->setFrame(ui::Rect(left, -imageSize.height / 2, imageSize.width, imageSize.height));
  if (header) header->setFrame(ui::Rect(left + imageSize.width + gap, -headerSize.height / 2, headerSize.width, headerSize.height));
  return container;
}

// Dismisses the phone's modal presentation; on a tablet the call has no effect.
void ChromecastMenuViewController::closeChromecastMenu() {
  if (DeviceUtility::isTablet()) return;
  dismissViewControllerAnimatedCompletion(true, nullptr);
}

void ChromecastMenuViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // Drops earlier registrations first, so a second appearance without a disappearance in between
  // does not handle each notification twice.
  removeObservers();
  auto center = platform::NotificationCenter::defaultCenter();
  // The handlers capture the controller weakly, so a registration does not keep the menu alive and
  // the destructor can still run and remove it.
  std::weak_ptr<ChromecastMenuViewController> weak =
      std::static_pointer_cast<ChromecastMenuViewController>(shared_from_this());
  observers_.push_back(center->addObserverForName(
      kChromecastDidChangeStateNotification, nullptr, [weak](const platform::Notification& n) {
        auto self = weak.lock();
        // A notification whose value is absent or not a number is ignored, leaving the last known
        // state in place.
        auto* v = platform::find(n.userInfo, kChromecastState);
        if (self && v && v->is_number()) self->setChromecastState(v->get<long>());
      }));
  observers_.push_back(center->addObserverForName(
      kChromecastDidChangePlayerStateNotification, nullptr, [weak](const platform::Notification& n) {
        auto self = weak.lock();
        auto* v = platform::find(n.userInfo, kChromecastPlayerState);
        if (self && v && v->is_number()) self->setCurrentPlayerState(v->get<long>());
      }));
  observers_.push_back(center->addObserverForName(
      kChromecastChangeDeviceListNotification, nullptr, [weak](const platform::Notification& n) {
        auto self = weak.lock();
        auto payload = chromecastPayload(n);
        if (self && payload) self->setDeviceList(payload->deviceList);
      }));
  observers_.push_back(center->addObserverForName(
      kChromecastChangedContentMediaNotification, nullptr, [weak](const platform::Notification& n) {
        auto self = weak.lock();
        auto payload = chromecastPayload(n);
        // A payload without media is skipped, so the menu keeps showing the previous media instead
        // of being cleared.
        if (self && payload && payload->media) self->setMetaDataPlayer(payload->media);
      }));
  // setCurrentMedia merely stores its value, so media set before presentation reaches the menu at
  // this point.
  mainView_->setCurrentMedia(currentMedia_);
  sendVisibilityChangeNotification(true);
}

void ChromecastMenuViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  // Runs while the observers are still registered and before the hidden notification is posted;
  // code in the block sees the menu as not yet reported hidden.
  if (dismissBlock_) dismissBlock_();
  removeObservers();
  sendVisibilityChangeNotification(false);
}

// Clearing the tokens makes repeated calls harmless, which matters because disconnecting,
// disappearing and destruction can follow one another on the same controller.
void ChromecastMenuViewController::removeObservers() {
  auto center = platform::NotificationCenter::defaultCenter();
  for (auto t : observers_) center->removeObserver(t);
  observers_.clear();
}

void ChromecastMenuViewController::sendVisibilityChangeNotification(bool visible) {
  platform::NotificationCenter::defaultCenter()->post(kChromecastMenuDidChangeVisibility, nullptr,
                                                      platform::Value{{"visible", visible}});
}

// Passes a new state to the menu before measuring, since the menu's content height may depend on
// it. Before the view is loaded the title step is skipped; viewDidLoad builds the title from the
// stored state.
void ChromecastMenuViewController::setChromecastState(ChromecastConnectionState state) {
  if (state == chromecastState_) return;
  chromecastState_ = state;
  mainView_->setCurrentConnectionState(state);
  if (isViewLoaded()) updateNavigationTitle();
  updatePreferredContentSize();
  // A popover already on screen follows its new content height.
  if (auto v = viewIfLoaded(); v && v->window() && DeviceUtility::isTablet()) {
    ui::Rect f = v->frame();
    f.size.height = preferredContentSize().height;
    v->setFrame(f);
  }
}

void ChromecastMenuViewController::setDeviceList(std::vector<std::shared_ptr<ChromecastDevice>> list) {
  // Copies the list before it is moved into the menu on the next line; swapping the two would
  // store an emptied list.
  deviceList_ = list;
  mainView_->updateDeviceList(std::move(list));
  if (auto v = viewIfLoaded(); v && v->window() && DeviceUtility::isTablet()) {
    updatePreferredContentSize();
    ui::Rect f = v->frame();
    f.size.height = preferredContentSize().height;
    v->setFrame(f);
  }
}

void ChromecastMenuViewController::setCurrentDevice(std::shared_ptr<ChromecastDevice> device) {
  // Two non-null devices are compared with isEqual, so a new object for the same device is no
  // change. If either is null, the pointers are compared, which match when both are null.
  const bool same = device && currentDevice_ ? device->isEqual(*currentDevice_) : device == currentDevice_;
  if (same) return;
  currentDevice_ = device;
  mainView_->setCurrentDevice(std::move(device));
}

void ChromecastMenuViewController::setCurrentPlayerState(ChromecastPlayerState state) {
  if (state == currentPlayerState_) return;
  currentPlayerState_ = state;
  mainView_->setPlayerState(state);
}

// Has no repeat check, so the menu is refreshed even when the same media object arrives again.
void ChromecastMenuViewController::setMetaDataPlayer(std::shared_ptr<ChromecastMedia> media) {
  currentMedia_ = media;
  mainView_->setCurrentMedia(std::move(media));
}

void ChromecastMenuViewController::chromecastMenuDidSelectDevice(ChromecastMenu&, const std::shared_ptr<ChromecastDevice>& device) {
  // Holds the controller until the method returns, because the delegate may drop its last other
  // reference during the call. The three callbacks below do the same.
  auto keep = shared_from_this();
  if (auto d = delegate_.lock()) d->chromecastMenuViewControllerDidSelectDevice(device);
}

void ChromecastMenuViewController::chromecastMenuDidDisconnect(ChromecastMenu&) {
  auto keep = shared_from_this();
  // Unregisters before telling the delegate, so notifications posted while it disconnects no
  // longer change this menu. Registration resumes with the next viewWillAppear.
  removeObservers();
  if (auto d = delegate_.lock()) d->chromecastMenuViewControllerDidTapDisconnect();
}

// Passes the request on without storing it; currentPlayerState_ changes when setCurrentPlayerState
// is called, for example by the player state notification.
void ChromecastMenuViewController::chromecastMenuDidChangePlayerState(ChromecastMenu&, ChromecastPlayerState state) {
  auto keep = shared_from_this();
  if (auto d = delegate_.lock()) d->chromecastMenuViewControllerUserChangedToPlayerState(state);
}

void ChromecastMenuViewController::chromecastMenuDidOpenExpandedControlsToMedia(ChromecastMenu&,
                                                                                const std::shared_ptr<ChromecastMedia>&) {
  auto keep = shared_from_this();
  if (auto d = delegate_.lock()) d->chromecastMenuViewControllerDidOpenExpandedControls();
}
