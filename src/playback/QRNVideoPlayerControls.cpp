/*
 * Builds and runs the control layer drawn over a video: bars, buttons, a loading indicator, and
 * the timers that fade the controls out again. Views are created on first use and cached, while
 * setupView wires the gestures and starts in the loading state. While the loading indicator is
 * visible, requests to show the controls are ignored, so hideLoadingIndicator has to come first.
 * Taps on the caption, close and cast buttons reach the delegate, which does the actual work.
 * Handlers and timers hold the view weakly, and the layout helpers work on ControlsItem lists
 * whose widths and margins decide where each button lands.
 */
#include "playback/QRNVideoPlayerControls.h"

#include "cast/ui/ChromecastButton.h"
#include "cast/ui/ChromecastManager.h"
#include "cast/ui/ChromecastMenuDataSource.h"
#include "platform/foundation/Log.h"
#include "platform/media/AudioSession.h"
#include "platform/media/DesktopAudioRoute.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "playback/VideoManager.h"
#include "shell/AppDelegate.h"
#include "shell/DeviceUtility.h"
#include "shell/UniversalAlert.h"
#include "shell/WindowUtility.h"

#include <algorithm>

namespace {
// Reads the audio session's current route on each call, so the answer follows route changes
// without any cached state here.
bool airplayVideoOutputActive() {
  return media::AudioSession::sharedInstance()->currentRoute().hasOutputOfPortType(media::AVAudioSessionPortAirPlay);
}
}  // namespace

QRNVideoPlayerControls::QRNVideoPlayerControls() = default;

QRNVideoPlayerControls::~QRNVideoPlayerControls() {
  // The timer callbacks capture only a weak reference, so a late tick finds nothing to act on.
  // Invalidating also ends the repeating dots timer, which has no end of its own.
  if (autoHideTimer_) autoHideTimer_->invalidate();
  if (loadingDotsTimer_) loadingDotsTimer_->invalidate();
}

// --- parts ---

std::shared_ptr<ui::View> QRNVideoPlayerControls::controlsContainerView() {
  if (!controlsContainerView_) {
    controlsContainerView_ = std::make_shared<ui::View>();
    controlsContainerView_->setBackgroundColor(ui::Color::clearColor());
    // Starts fully transparent, so nothing in the container is seen until showControlsWithAutoHide
    // fades it in.
    controlsContainerView_->setAlpha(0);
  }
  return controlsContainerView_;
}

std::shared_ptr<ui::View> QRNVideoPlayerControls::topBar() {
  if (!topBar_) {
    topBar_ = std::make_shared<ui::View>();
    topBar_->setBackgroundColor(ui::Color::clearColor());
  }
  return topBar_;
}

std::shared_ptr<ui::View> QRNVideoPlayerControls::bottomBar() {
  if (!bottomBar_) {
    bottomBar_ = std::make_shared<ui::View>();
    bottomBar_->setBackgroundColor(ui::Color::clearColor());
  }
  return bottomBar_;
}

std::shared_ptr<ui::View> QRNVideoPlayerControls::overlayView() {
  if (!overlayView_) {
    overlayView_ = std::make_shared<ui::View>();
    overlayView_->setBackgroundColor(ui::Color::blackColor());
    overlayView_->setAlpha(0.3);
  }
  return overlayView_;
}

std::shared_ptr<ui::Button> QRNVideoPlayerControls::ccButton() {
  if (!ccButton_) {
    ccButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    ccButton_->setImageForState(ui::Image::imageNamed("CCButtonImage"), ui::ControlStateNormal);
    ccButton_->setImageForState(ui::Image::imageNamed("CCButtonImageSelected"), ui::ControlStateSelected);
    ccButton_->setAccessibilityLabel("Closed captions");
    // The button is owned by this object and keeps its handler, so a strong capture would form a
    // cycle and neither would be freed.
    auto weak = weakSelf();
    ccButton_->addTargetActionForControlEvents(
        this,
        [weak](ui::Control& sender) {
          if (auto self = weak.lock())
            self->ccButtonTapped(std::static_pointer_cast<ui::Button>(sender.shared_from_this()));
        },
        ui::ControlEventTouchUpInside);
  }
  return ccButton_;
}

// The item is cached because the list helpers compare items by pointer; a new item on each call
// would defeat their duplicate check and could not be found for removal.
std::shared_ptr<ControlsItem> QRNVideoPlayerControls::ccButtonControlsItem() {
  if (!ccButtonControlsItem_)
    ccButtonControlsItem_ =
        ControlsItem::createItemWithViewWidthMargin(ccButton(), 55, DeviceUtility::isTablet() ? 15 : 5);
  return ccButtonControlsItem_;
}

std::shared_ptr<ui::Button> QRNVideoPlayerControls::closeButton() {
  if (!closeButton_) {
    closeButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    closeButton_->setImageForState(ui::Image::imageNamed("CloseButtonImage"), ui::ControlStateNormal);
    closeButton_->setAccessibilityLabel("Close");
    auto weak = weakSelf();
    closeButton_->addTargetActionForControlEvents(
        this,
        [weak](ui::Control&) {
          if (auto self = weak.lock()) self->close();
        },
        ui::ControlEventTouchUpInside);
  }
  return closeButton_;
}

// An empty holder. setupChromecastButton later passes it to ChromecastManager, which adds the real
// button inside it, so the item can take its place in the bar before that.
std::shared_ptr<ui::View> QRNVideoPlayerControls::chromecastView() {
  if (!chromecastView_) {
    chromecastView_ = std::make_shared<ui::View>();
    chromecastView_->setBackgroundColor(ui::Color::clearColor());
  }
  return chromecastView_;
}

std::shared_ptr<ControlsItem> QRNVideoPlayerControls::chromecastButtonControlsItem() {
  if (!chromecastButtonControlsItem_)
    chromecastButtonControlsItem_ = ControlsItem::createItemWithViewWidthMargin(chromecastView(), 55, 0);
  return chromecastButtonControlsItem_;
}

std::shared_ptr<ui::View> QRNVideoPlayerControls::airPlayView() {
  if (!airPlayView_) {
    // The route button: a tap pauses on-demand video (the route picker itself has no counterpart here).
    airPlayView_ = std::make_shared<ui::View>();
    airPlayButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    airPlayButton_->setImageForState(ui::Image::imageNamed("Airplay-ButtonImage"), ui::ControlStateNormal);
    airPlayButton_->setImageForState(ui::Image::imageNamed("Airplay-ButtonImageSelected"), ui::ControlStateSelected);
    airPlayButton_->setIsAccessibilityElement(true);
    airPlayButton_->setAccessibilityLabel("Airplay");
    airPlayButton_->setAccessibilityHint("Button");
    airPlayView_->addSubview(airPlayButton_);
    ui::ConstraintMaker::makeConstraints(airPlayButton_, [](ui::ConstraintMaker& m) { m.edges().equalToSuperview(); });
    auto weak = weakSelf();
    // The tap is recognised on the wrapper view, not through a button action. With
    // cancelsTouchesInView off, the button beneath still receives its touches and can show its
    // pressed state.
    auto tap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
      if (auto self = weak.lock()) self->airplayButtonTapped();
    });
    tap->setCancelsTouchesInView(false);
    airPlayView_->addGestureRecognizer(tap);
  }
  return airPlayView_;
}

// A page control with three pages serves as the row of loading dots; moving the current page
// animates it. Interaction is off so that touches cannot change the page.
std::shared_ptr<ui::PageControl> QRNVideoPlayerControls::loadingIndicator() {
  if (!loadingIndicator_) {
    loadingIndicator_ = std::make_shared<ui::PageControl>();
    loadingIndicator_->setBackgroundColor(ui::Color::clearColor());
    loadingIndicator_->setNumberOfPages(3);
    loadingIndicator_->setUserInteractionEnabled(false);
  }
  return loadingIndicator_;
}

// Built once through createControlsItemsTopRight and returned by reference, so callers that add or
// remove items change the stored list itself.
QRNVideoPlayerControls::Items& QRNVideoPlayerControls::controlsItemsTopRight() {
  if (!controlsItemsTopRight_) controlsItemsTopRight_ = createControlsItemsTopRight();
  return *controlsItemsTopRight_;
}

// --- construction ---

void QRNVideoPlayerControls::setupView() {
  setBackgroundColor(ui::Color::clearColor());
  // shared_from_this needs an object already owned by a shared_ptr, which is why this setup cannot
  // run from the constructor.
  auto self = std::static_pointer_cast<QRNVideoPlayerControls>(shared_from_this());
  // The container is added before the indicator, so the loading dots are drawn above the controls.
  placeOverlayViewOverView(controlsContainerView(), self);
  placeLoadingIndicatorOnView(loadingIndicator(), self);
  auto weak = weakSelf();
  auto single = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto s = weak.lock()) s->singleTapGestureRecognized();
  });
  auto twice = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto s = weak.lock()) s->doubleTapGestureRecognized();
  });
  twice->setNumberOfTapsRequired(2);
  // A double tap begins with a single one. Making the single tap wait for the double tap to fail
  // keeps a double tap from also toggling the controls.
  single->requireGestureRecognizerToFail(twice);
  addGestureRecognizer(single);
  addGestureRecognizer(twice);
  showLoadingIndicator();
  chromecastMenuDataSource_ = std::make_shared<ChromecastMenuDataSource>();
  // Arms setupChromecastButton, which clears the flag again once it has run.
  shouldSetupChromecastButton_ = true;
}

// --- layout kit ---

void QRNVideoPlayerControls::placeItemOnTopOfViewWithHeight(const std::shared_ptr<ui::View>& item,
                                                            const std::shared_ptr<ui::View>& view, double height) {
  // The item joins the view before its constraints are made, because constraints that tie it to
  // the view need both in one hierarchy. The other placing helpers keep the same order.
  view->addSubview(item);
  ui::ConstraintMaker::makeConstraints(item, [&](ui::ConstraintMaker& m) {
    m.top().left().right().equalTo(view);
    m.height().equalTo(height);
  });
}

void QRNVideoPlayerControls::remakeItemOnTopOfViewWithHeight(const std::shared_ptr<ui::View>& item,
                                                             const std::shared_ptr<ui::View>& view, double height) {
  view->addSubview(item);
  // Remaking drops the item's earlier constraints, so this variant can be called again with
  // another height without leaving two conflicting ones.
  ui::ConstraintMaker::remakeConstraints(item, [&](ui::ConstraintMaker& m) {
    m.top().left().right().equalTo(view);
    m.height().equalTo(height);
  });
}

void QRNVideoPlayerControls::placeItemOnBottomOfViewWithHeight(const std::shared_ptr<ui::View>& item,
                                                               const std::shared_ptr<ui::View>& view, double height) {
  view->addSubview(item);
  ui::ConstraintMaker::makeConstraints(item, [&](ui::ConstraintMaker& m) {
    m.left().bottom().right().equalTo(view);
    m.height().equalTo(height);
  });
}

void QRNVideoPlayerControls::placeItemOnCenterOfViewWithHeightRatio(const std::shared_ptr<ui::View>& item,
                                                                    const std::shared_ptr<ui::View>& view, double ratio) {
  view->addSubview(item);
  ui::ConstraintMaker::makeConstraints(item, [&](ui::ConstraintMaker& m) {
    m.center().equalTo(view);
    // Height follows the view and width follows the item's own height. For a view 400 high and a
    // ratio of 0.25, the item is 100 high and 80 wide.
    m.height().equalTo(ui::LayoutAnchor::height(view)).multipliedBy(ratio);
    m.width().equalTo(ui::LayoutAnchor::height(item)).multipliedBy(0.8);
  });
}

void QRNVideoPlayerControls::placeOverlayViewOverView(const std::shared_ptr<ui::View>& overlay,
                                                      const std::shared_ptr<ui::View>& view) {
  view->addSubview(overlay);
  ui::ConstraintMaker::makeConstraints(overlay, [&](ui::ConstraintMaker& m) { m.edges().equalTo(view); });
}

void QRNVideoPlayerControls::placeOverlayViewWithBarInsetsOverView(const std::shared_ptr<ui::View>& overlay,
                                                                   const std::shared_ptr<ui::View>& view) {
  bool tablet = DeviceUtility::isTablet();
  view->addSubview(overlay);
  ui::ConstraintMaker::makeConstraints(overlay, [&](ui::ConstraintMaker& m) {
    m.left().right().equalTo(view);
    m.top().equalTo(ui::LayoutAnchor::top(view)).offset(tablet ? 104 : 52);
    // Bottom offsets are negative because y grows downwards, so the edge moves up into the view.
    // On a tablet view 768 high, the overlay spans 104 to 678, which is 574 high.
    m.bottom().equalTo(ui::LayoutAnchor::bottom(view)).offset(tablet ? -90 : -60);
  });
}

void QRNVideoPlayerControls::placeLoadingIndicatorOnView(const std::shared_ptr<ui::View>& indicator,
                                                         const std::shared_ptr<ui::View>& view) {
  // The width is derived from this height: 100 gives 150 on tablets, 50 gives 75 elsewhere.
  double height = DeviceUtility::isTablet() ? 100 : 50;
  view->addSubview(indicator);
  ui::ConstraintMaker::makeConstraints(indicator, [&](ui::ConstraintMaker& m) {
    m.center().equalTo(view);
    m.height().equalTo(height);
    m.width().equalTo(height * 1.5);
  });
}

// Distance from the bar's edge to the near side of an item: its own margin plus the width and
// margin of each item before it. With widths of 55 and margins of 5, index 0 gives 5, index 1
// gives 65 and index 2 gives 125. An index past the end gives 0.
double QRNVideoPlayerControls::getOffsetForItemsAtIndex(const Items& items, size_t index) {
  if (index >= items.size()) return 0;
  double offset = items[index]->margin();
  for (size_t i = 0; i < index; ++i) offset += items[i]->width() + items[i]->margin();
  return offset;
}

// Can be run again after the list changes, since each item is detached, added back and given fresh
// constraints. With right alignment the first item sits closest to the right edge, so list order
// runs from right to left on screen.
void QRNVideoPlayerControls::placeItemsOnBarAligned(const Items& items, const std::shared_ptr<ui::View>& bar,
                                                    ControlsItemAlignment alignment) {
  for (size_t i = 0; i < items.size(); ++i) {
    auto item = items[i];
    item->removeFromSuperview();
    bar->addSubview(item);
    ui::ConstraintMaker::remakeConstraints(item, [&](ui::ConstraintMaker& m) {
      m.top().bottom().equalTo(bar);
      switch (alignment) {
        case ControlsItemAlignment::Left:
          m.left().equalTo(ui::LayoutAnchor::left(bar)).offset(getOffsetForItemsAtIndex(items, i));
          m.width().equalTo(item->width());
          break;
        case ControlsItemAlignment::Right:
          m.right().equalTo(ui::LayoutAnchor::right(bar)).offset(-getOffsetForItemsAtIndex(items, i));
          m.width().equalTo(item->width());
          break;
        // Fill ignores both the item's width and its position in the list, stretching it across
        // the bar inside its margin. Several items in such a list would cover one another.
        case ControlsItemAlignment::Fill:
          m.left().equalTo(ui::LayoutAnchor::left(bar)).offset(item->margin());
          m.right().equalTo(ui::LayoutAnchor::right(bar)).offset(-item->margin());
          break;
      }
    });
  }
}

void QRNVideoPlayerControls::addItemToControlsItemArrayAtIndex(const std::shared_ptr<ControlsItem>& item, Items& items,
                                                               size_t index) {
  // An item already in the list is left where it is, even if another index is asked for.
  if (std::find(items.begin(), items.end(), item) != items.end()) return;
  // The index is clamped, so 9 in a list of two appends at position 2 instead of inserting past
  // the end.
  items.insert(items.begin() + std::min(index, items.size()), item);
  // Marking the constraints stale and then asking for the update makes the bars lay out again now,
  // not at some later pass.
  setNeedsUpdateConstraints();
  updateConstraintsIfNeeded();
}

void QRNVideoPlayerControls::removeItemFromControlsItemArray(const std::shared_ptr<ControlsItem>& item, Items& items) {
  auto it = std::find(items.begin(), items.end(), item);
  if (it == items.end()) return;
  items.erase(it);
  // Taking the item out of the list is not enough: it would stay on the bar, because the placement
  // pass only touches items still listed.
  item->removeFromSuperview();
  setNeedsUpdateConstraints();
  updateConstraintsIfNeeded();
}

// --- showing and hiding ---

void QRNVideoPlayerControls::showControlsWithAutoHide(bool autoHide) {
  if (!loadingIndicator()->isHidden()) return;
  // Cancels a countdown left from an earlier showing, which could otherwise hide the controls
  // during or just after this fade.
  preventControlsFromHiding();
  updateChromecastButton();
  auto container = controlsContainerView();
  auto weak = weakSelf();
  ui::View::animateWithDurationAnimationsCompletion(
      kFadeDuration, [container] { container->setAlpha(1); },
      [weak, autoHide](bool) {
        auto self = weak.lock();
        if (!self) return;
        // The flag is set and the countdown started only once the fade has ended, so the delay is
        // measured from full visibility. Without autoHide no timer is started here and the
        // controls stay up.
        self->presentingControls_ = true;
        if (autoHide) self->hideControlsAfterDelay(kAutoHideDelay);
      });
}

void QRNVideoPlayerControls::hideControls() {
  // Cleared before the fade starts, so a tap during the fade-out counts as a request to show the
  // controls again.
  presentingControls_ = false;
  auto container = controlsContainerView();
  ui::View::animateWithDurationAnimations(kFadeDuration, [container] { container->setAlpha(0); });
}

void QRNVideoPlayerControls::hideControlsAfterDelay(double seconds) {
  // Replacing the old timer keeps a single countdown, so the latest call decides when the controls
  // go.
  if (autoHideTimer_) autoHideTimer_->invalidate();
  auto weak = weakSelf();
  // Common modes: the hide also happens while the user scrolls or drags.
  autoHideTimer_ = platform::Timer::scheduled(
      seconds, false,
      [weak](platform::Timer&) {
        if (auto self = weak.lock()) self->hideControls();
      },
      platform::RunLoopMode::Common);
}

void QRNVideoPlayerControls::preventControlsFromHiding() {
  if (autoHideTimer_ && autoHideTimer_->isValid()) autoHideTimer_->invalidate();
}

// A tap hides the controls only if they are up and already counting down. Controls shown without a
// countdown get one on the first tap, and a second tap can then hide them.
void QRNVideoPlayerControls::singleTapGestureRecognized() {
  if (presentingControls_ && isAutoHidePending()) {
    // hideControls leaves the timer alone, so it is stopped here; otherwise it would fire later
    // and could hide controls shown in the meantime.
    autoHideTimer_->invalidate();
    hideControls();
  } else {
    showControlsWithAutoHide(true);
  }
}

void QRNVideoPlayerControls::doubleTapGestureRecognized() {
  if (auto d = delegate()) d->playerControlsDidDoubleTap(*this);
}

// --- loading indicator ---

void QRNVideoPlayerControls::showLoadingIndicator() {
  // Stops a running timer before starting another; two of them would advance the dots twice per
  // interval.
  if (loadingDotsTimer_ && loadingDotsTimer_->isValid()) loadingDotsTimer_->invalidate();
  auto weak = weakSelf();
  loadingDotsTimer_ = platform::Timer::scheduled(kLoadingDotsInterval, true, [weak](platform::Timer&) {
    if (auto self = weak.lock()) self->animateLoadingIndicator();
  });
  loadingIndicator()->setHidden(false);
}

void QRNVideoPlayerControls::animateLoadingIndicator() {
  auto indicator = loadingIndicator();
  long next = indicator->currentPage() + 1;
  // Wraps after the last dot: with three pages, 0 goes to 1, 1 to 2, and 2 would give 3, which is
  // above 2 and becomes 0.
  indicator->setCurrentPage(next > indicator->numberOfPages() - 1 ? 0 : next);
}

// Hiding the indicator lifts the block in showControlsWithAutoHide but does not show the controls;
// that takes a tap or a separate call.
void QRNVideoPlayerControls::hideLoadingIndicator() {
  if (loadingDotsTimer_ && loadingDotsTimer_->isValid()) loadingDotsTimer_->invalidate();
  loadingIndicator()->setHidden(true);
}

// --- buttons ---

void QRNVideoPlayerControls::ccButtonTapped(const std::shared_ptr<ui::Button>& button) {
  // The delegate may drop the last outside reference to these controls while handling the tap.
  // This local reference keeps the object alive until the method returns.
  auto keep = shared_from_this();
  // Restarts the countdown, so the controls do not vanish while the user is still working with
  // them.
  showControlsWithAutoHide(true);
  if (airplayVideoOutputActive()) {
    // The external display owns the caption setting.
    UniversalAlert::showAlertWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
        "Closed captioning settings", "Please go to your Apple TV device settings to turn on/off closed captioning.",
        "Ok", std::nullopt, {}, nullptr);
    // The delegate is not told in this case, so the caption state here stays unchanged.
    return;
  }
  if (auto d = delegate()) d->playerControlsDidTapCCButton(*this, button);
}

void QRNVideoPlayerControls::close() {
  auto keep = shared_from_this();
  if (auto d = delegate()) d->playerControlsDidTapCloseButton(*this);
}

void QRNVideoPlayerControls::chromecastButtonTapped(const std::shared_ptr<ui::Button>& button) {
  auto keep = shared_from_this();
  showControlsWithAutoHide(true);
  if (auto d = delegate()) d->playerControlsDidTapChromecastButton(*this, button);
}

void QRNVideoPlayerControls::airplayButtonTapped() {
  auto keep = shared_from_this();
  auto d = delegate();
  // Pauses only on-demand video that is not yet playing over AirPlay; live video keeps running.
  // The picker opens in either case.
  if (!VideoManager::instance()->isLiveVideo() && d &&
      !airplayVideoOutputActive())
    d->playerControlsDidPause(*this);
  showRoutePicker();
}

void QRNVideoPlayerControls::showRoutePicker() {
  // The route picker: the sound server's sinks; the one chosen becomes the output, and a television among them
  // becomes the external route (the detector hears the change from the server).
  auto sinks = media::DesktopAudioRoute::sinks();
  auto presenter = WindowUtility::visibleViewController();
  // With no sinks to list or no controller to present from, the method ends here with just a log
  // line.
  if (sinks.empty() || !presenter) {
    platform::Log::line("Route picker: no sound server, so no other output to choose");
    return;
  }
  auto sheet = ui::AlertController::alertControllerWithTitleMessagePreferredStyle(std::string("Airplay"), std::nullopt,
                                                                                  ui::AlertControllerStyle::ActionSheet);
  for (const auto& sink : sinks) {
    std::string name = sink.name;
    std::string title = sink.description.empty() ? sink.name : sink.description;
    // The handler takes its own copy of the name because it runs after this loop has ended. The
    // sink is selected by that name, while the title is only for display and falls back to the
    // name when the description is empty.
    sheet->addAction(ui::AlertAction::actionWithTitleStyleHandler(
        title, ui::AlertActionStyle::Default, [name](ui::AlertAction&) { media::DesktopAudioRoute::moveToSink(name); }));
  }
  sheet->addAction(ui::AlertAction::actionWithTitleStyleHandler("Cancel", ui::AlertActionStyle::Cancel, nullptr));
  presenter->presentViewControllerAnimatedCompletion(sheet, true, nullptr);
}

void QRNVideoPlayerControls::setClosedCaptionEnabled(bool enabled) {
  // Selection switches the button to its other image. Calling this early is fine, as ccButton
  // creates the button when needed.
  if (ccButton()->isSelected() != enabled) ccButton()->setSelected(enabled);
}

// --- cast button ---

void QRNVideoPlayerControls::setupChromecastButton() {
  if (!shouldSetupChromecastButton()) return;
  // The menu is presented by what the selected tab's screen presents (a full-screen player), or by that
  // screen itself. Presentations hang off the top of the screen's parent chain, so the front-most
  // controller presented from there is the one.
  std::shared_ptr<ui::ViewController> root;
  if (auto delegate = AppDelegate::shared())
    if (auto screen = delegate->tabBarSelectedViewController()) {
      root = screen;
      // Follows the chain to its end: if the root ancestor presents A and A presents B, the menu
      // is presented from B. With nothing presented, the selected screen is kept.
      for (auto p = screen->rootAncestor()->presentedViewController(); p; p = p->presentedViewController()) root = p;
    }
  auto weak = weakSelf();
  auto button = ChromecastManager::sharedInstance()->addButtonInViewRootViewControllerMenuDataSourceVisibilityBlock(
      chromecastView(), root, chromecastMenuDataSource_, [weak](bool visible) {
        auto self = weak.lock();
        if (!self) return;
        if (auto d = self->delegate()) d->playerControlsDidChangeChromecastMenuVisibility(*self, visible);
      });
  if (button)
    button->addTargetActionForControlEvents(
        this,
        [weak](ui::Control& sender) {
          if (auto self = weak.lock())
            self->chromecastButtonTapped(std::static_pointer_cast<ui::Button>(sender.shared_from_this()));
        },
        ui::ControlEventTouchUpInside);
  ++chromecastInstalls_;
  // Clearing the flag makes later calls return at the top, so the holder view does not collect a
  // second button and handler.
  shouldSetupChromecastButton_ = false;
}

// Works out the cast button's left edge from the right side of the screen, matching right-aligned
// placement in a bar that ends at the screen edge. An index that is negative or past the list
// gives an empty rectangle.
ui::Rect QRNVideoPlayerControls::chromecastButtonPosition() {
  auto& items = controlsItemsTopRight();
  long index = getChromecastButtonIndex();
  if (index < 0 || static_cast<size_t>(index) >= items.size()) return {};
  double sum = 0;
  // The sum includes the button itself, so it reaches its left edge. On a screen 1024 wide, with
  // items 55 wide, margins of 15 and 0 and the cast button second, the sum is 70 + 55 = 125 and x
  // is 899.
  for (long i = 0; i <= index; ++i) sum += items[i]->width() + items[i]->margin();
  ui::Rect frame = items[index]->frame();
  double screenWidth = ui::Screen::mainScreen()->bounds().size.width;
  return {screenWidth - sum, frame.origin.y, frame.size.width, frame.size.height};
}
