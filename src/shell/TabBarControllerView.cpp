/*
 * Places the provider button, the cast holder and, on tablets, the logo around the tab bar, and
 * slides the more list in behind it. Sizes and insets come from the device kind, the brand and two
 * flags, for the lock key and the settings screen. setupSubviews() has to run first, since
 * provider button calls before it mostly do nothing. A provider image passes through
 * handleDistributorImage(), which sets it, lays the button out again and reports the width to keep
 * free. The more list is tracked by moreViewOpened_, which opening and closing check and set
 * before any animation starts.
 */
#include "shell/TabBarControllerView.h"

#include "config/ServiceCallDM.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "shell/CustomTabBarController.h"
#include "shell/Animations.h"
#include "shell/DeviceUtility.h"
#include "shell/Utilities.h"

#include <utility>

using namespace ui;

namespace {

// The fixed coordinate space does not turn with the device, so a 320 by 568 phone still measures
// 320 wide in landscape.
bool isSmallPhone() {
  return !DeviceUtility::isTablet() && Screen::mainScreen()->fixedCoordinateSpaceBounds().size.width <= 320;
}

}  // namespace

// Looked up on each call and not stored, so a bar added after setupSubviews() is found. Callers
// handle null by using this view's bottom edge.
std::shared_ptr<View> TabBarControllerView::tabBarView() { return viewWithTag(CustomTabBarController::kTabBarTag); }

// A second call would put another provider button and cast holder in the view beside the old ones,
// which the fields would no longer reach.
void TabBarControllerView::setupSubviews() {
  if (DeviceUtility::isTablet()) addSubview(zelvorLogoButton());
  distributorButton_ = Button::buttonWithType(ButtonType::Custom);
  // The logo is stretched over the whole button.
  distributorButton_->setContentHorizontalAlignment(ControlContentHorizontalAlignment::Fill);
  distributorButton_->setContentVerticalAlignment(ControlContentVerticalAlignment::Fill);
  distributorButton_->setExclusiveTouch(true);
  distributorButton_->setAccessibilityLabel("Provider");
  addSubview(distributorButton_);
  chromecastButton_ = std::make_shared<View>();
  addSubview(chromecastButton_);
}

void TabBarControllerView::layoutViewForOrientation(long) {
  layoutZelvorLogoButton();
  layoutDistributorButton();
  layoutChromecastButton();
}

std::shared_ptr<Button> TabBarControllerView::zelvorLogoButton() {
  if (!zelvorLogoButton_) {
    zelvorLogoButton_ = Button::buttonWithType(ButtonType::Custom);
    zelvorLogoButton_->setUserInteractionEnabled(DeviceUtility::isTablet());
    zelvorLogoButton_->setImageForState(Image::imageNamed("nav-logo-22"), ControlStateNormal);
    zelvorLogoButton_->setAccessibilityLabel("Logo");
    // Prepares the frames without starting them. Repeat count 1 plays them through once, at 15 a
    // second, so 15 frames would last one second.
    Animations::setupAnimationWithImagesFpsRepeatCount(
        *zelvorLogoButton_->imageView(), Utilities::imagesWithPatternStartIndexCacheImage("nav-logo-%d", 0, true), 15, 1);
  }
  return zelvorLogoButton_;
}

// Makes the button if needed, so a target can be added before setupSubviews(), unlike for the
// provider button.
void TabBarControllerView::addZelvorLogoButtonTargetAction(const void* target, Action action) {
  zelvorLogoButton()->addTargetActionForControlEvents(target, std::move(action), ControlEventTouchUpInside);
}

void TabBarControllerView::animateLogoButton() {
  auto button = zelvorLogoButton();
  button->setHighlighted(false);
  button->imageView()->startAnimating();
}

void TabBarControllerView::showZelvorLogoButton(bool show) { zelvorLogoButton()->setHidden(!show); }

namespace {

// The logo button's insets on a tablet: from the view's leading edge and from its bottom edge, per brand.
std::pair<double, double> logoButtonInsets() {
  switch (ServiceCallDM::getBrand()) {
    case 1: return {15, 4};
    case 2: return {8, 30};
    default: return {8, 6};
  }
}

}  // namespace

// Does nothing unless the button is a subview here, because the constraints tie it to this view's
// edges.
void TabBarControllerView::layoutZelvorLogoButton() {
  if (!DeviceUtility::isTablet() || !zelvorLogoButton_ || zelvorLogoButton_->superview().get() != this) return;
  Size size = zelvorLogoButton_->systemLayoutSizeFittingSize(kLayoutFittingCompressedSize);
  // Named values, not a structured binding: the lambda below captures them.
  auto insets = logoButtonInsets();
  double x = insets.first, y = insets.second;
  // The constraints place the centre, so half the button's size is added to each inset. With brand
  // 2 and a button of 100 by 40, the centre lies 8 + 50 = 58 from the leading edge and 30 + 20 =
  // 50 above the bottom.
  ConstraintMaker::updateConstraints(zelvorLogoButton_, [&](ConstraintMaker& m) {
    m.centerX().equalTo(LayoutAnchor::leading(shared_from_this())).offset(x + size.width / 2);
    m.centerY().equalTo(LayoutAnchor::bottom(shared_from_this())).offset(-(y + size.height / 2));
  });
}

double TabBarControllerView::zelvorLogoButtonTrailingEdge() {
  if (!DeviceUtility::isTablet() || !zelvorLogoButton_ || zelvorLogoButton_->superview().get() != this) return 0;
  return logoButtonInsets().first + zelvorLogoButton_->systemLayoutSizeFittingSize(kLayoutFittingCompressedSize).width;
}

// The lock key keeps its image's own size, so that image must be set before this is called; a logo
// gets a fixed box whatever its proportions. Small phones scale both by 0.85: the 72 by 18 box
// becomes 61.2 by 15.3.
Size TabBarControllerView::distributorButtonSize() {
  Size size;
  if (displayingLockKeyIcon_) {
    auto image = distributorButton_ ? distributorButton_->imageForState(ControlStateNormal) : nullptr;
    size = image ? image->size() : Size{};
  } else {
    size = DeviceUtility::isTablet() ? Size{82, 20} : Size{72, 18};
  }
  if (isSmallPhone()) size = {size.width * 0.85, size.height * 0.85};
  return size;
}

// Negative because the offset runs inwards from the trailing edge. The 20 points used for the
// brand 2 phone's key are applied in layoutDistributorButton() and are not reflected here.
double TabBarControllerView::distributorButtonTrailing() const { return DeviceUtility::isTablet() ? -28 : -8; }

void TabBarControllerView::layoutDistributorButton() {
  if (!distributorButton_ || !distributorButton_->superview()) return;
  bool tablet = DeviceUtility::isTablet();
  // With a bar, v moves the button down from the bar's centre; without one, it is the gap above
  // the view's bottom edge.
  double v = tablet ? 10 : 7;
  double t = distributorButtonTrailing();
  if (!tablet && ServiceCallDM::getBrand() == 2) {
    v = 4;
    if (displayingLockKeyIcon_) t = -20;
  }
  auto bar = tabBarView();
  Size size = distributorButtonSize();
  // Remade and not updated, because the vertical constraint changes its kind when a bar appears or
  // goes away.
  ConstraintMaker::remakeConstraints(distributorButton_, [&](ConstraintMaker& m) {
    m.trailing().equalTo(LayoutAnchor::trailing(shared_from_this())).offset(t);
    if (bar) m.centerY().equalTo(LayoutAnchor::centerY(bar)).offset(v);
    else m.bottom().equalTo(LayoutAnchor::bottom(shared_from_this())).offset(-v);
    m.width().equalTo(size.width);
    m.height().equalTo(size.height);
  });
}

// The size depends on the settings flag, whose setter does not lay anything out, so this must run
// after the flag changes.
void TabBarControllerView::layoutChromecastButton() {
  if (!chromecastButton_) return;
  Size size = DeviceUtility::isTablet() ? (isPresentingSettingsScreen_ ? Size{63, 90} : Size{66, 62})
                                        : (isPresentingSettingsScreen_ ? Size{50, 82} : Size{54, 50});
  ConstraintMaker::remakeConstraints(chromecastButton_, [&](ConstraintMaker& m) {
    m.top().equalTo(LayoutAnchor::top(shared_from_this()));
    m.right().equalTo(LayoutAnchor::right(shared_from_this()));
    m.width().equalTo(size.width);
    m.height().equalTo(size.height);
  });
}

void TabBarControllerView::setDistributorButtonImageWithURLCompletion(const std::optional<std::string>& url,
                                                                      std::function<void(double)> completion) {
  // Set before any image arrives, since distributorButtonSize() reads it during the layout that
  // follows.
  displayingLockKeyIcon_ = !url.has_value();
  if (!url) {
    // Drops a logo still loading, which could otherwise arrive late and replace the key.
    if (distributorButton_) net::ImageLoader::sharedLoader()->cancelImageLoadForOwner(distributorButton_.get());
    handleDistributorImage(Image::imageNamed("nav-bar-icon-key"), completion);
    return;
  }
  // Without a button the completion is not called here, nor is it if the view is gone when the
  // load ends.
  if (!distributorButton_) return;
  std::weak_ptr<TabBarControllerView> weak = std::static_pointer_cast<TabBarControllerView>(shared_from_this());
  net::ImageLoader::sharedLoader()->loadImageForOwner(
      distributorButton_.get(), net::UrlRequest::requestWithUrl(*url),
      [weak, completion](const std::shared_ptr<const platform::Bitmap>& bitmap, const auto&) {
        if (auto self = weak.lock()) self->handleDistributorImage(bitmap ? std::make_shared<Image>(bitmap, 1) : nullptr, completion);
      },
      [weak, completion](const platform::Error&) {
        if (auto self = weak.lock()) self->handleDistributorImage(nullptr, completion);
      });
}

void TabBarControllerView::handleDistributorImage(std::shared_ptr<Image> image,
                                                  const std::function<void(double)>& completion) {
  // Noted before the image is moved away below.
  bool loaded = image != nullptr;
  setDistributorButtonImage(std::move(image));
  if (!completion) return;
  double width;
  if (DeviceUtility::isTablet()) {
    // A loaded logo gives 82 + 56 = 138, the button with 28 points on either side; with no image
    // only the 28 point margin stays.
    width = loaded ? distributorButtonSize().width + 2 * 28 : 28;
  } else {
    // 61.2 is the logo width of 72 times 0.85. Phones reserve this width for the key and for a
    // failed load too: 72 + 16 = 88, or 80 for brand 2.
    double button = isSmallPhone() ? 61.2 : 72;
    width = button + (ServiceCallDM::getBrand() == 2 ? 8 : 16);
  }
  completion(width);
}

void TabBarControllerView::setDistributorButtonImage(std::shared_ptr<Image> image) {
  if (!distributorButton_) return;
  distributorButton_->setImageForState(std::move(image), ControlStateNormal);
  // Laid out after the image is set, as the key's size is read from it.
  layoutDistributorButton();
}

void TabBarControllerView::showDistributorButton(bool show) {
  if (distributorButton_) distributorButton_->setHidden(!show);
}

void TabBarControllerView::enableDistributorButton(bool enable) {
  if (distributorButton_) distributorButton_->setUserInteractionEnabled(enable);
}

void TabBarControllerView::addDistributorButtonTargetAction(const void* target, Action action) {
  if (distributorButton_)
    distributorButton_->addTargetActionForControlEvents(target, std::move(action), ControlEventTouchUpInside);
}

std::shared_ptr<TabBarMoreView> TabBarControllerView::moreView() {
  if (!moreView_) moreView_ = TabBarMoreView::init();
  return moreView_;
}

void TabBarControllerView::openMoreViewWithMenuModelsDelegate(std::vector<std::shared_ptr<MenuModel>> models,
                                                              std::weak_ptr<TabBarMoreViewDelegate> delegate) {
  // A call while the list is open is ignored, so its models and delegate are not taken over.
  if (moreViewOpened_) return;
  auto more = moreView();
  more->setMenuModels(std::move(models));
  more->setDelegate(std::move(delegate));
  moreViewOpened_ = true;
  auto bar = tabBarView();
  // Kept below the bar so that the bar covers the part of the list that reaches behind it.
  if (bar) insertSubviewBelowSubview(more, bar);
  else addSubview(more);
  auto self = shared_from_this();
  bool toBottom = ServiceCallDM::getBrand() == 2 || !bar;
  ConstraintMaker::remakeConstraints(more, [&](ConstraintMaker& m) {
    m.leading().trailing().top().equalToSuperview();
    // The first two brands end the list behind the bar, 15 points below its top.
    if (toBottom) m.bottom().equalToSuperview();
    else m.bottom().equalTo(LayoutAnchor::top(bar)).offset(15);
  });
  // Gives the list its final frame before its opening animation starts.
  layoutIfNeeded();
  more->openFromLiveCompletion(isPresentingLiveScreen_, nullptr);
}

void TabBarControllerView::closeMoreView() {
  if (!moreViewOpened_) return;
  // Cleared before the slide ends, so the list can be opened again meanwhile. The flag is only set
  // once moreView() has made the list, so moreView_ is not null here.
  moreViewOpened_ = false;
  std::weak_ptr<TabBarMoreView> weak = moreView_;
  moreView_->close([weak, this_view = std::weak_ptr<View>(shared_from_this())]() {
    auto more = weak.lock();
    auto self = std::static_pointer_cast<TabBarControllerView>(this_view.lock());
    // A new opening may have started while the list slid down.
    if (more && self && !self->moreViewOpened_) more->removeFromSuperview();
  });
}
