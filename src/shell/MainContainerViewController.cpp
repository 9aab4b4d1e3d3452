/*
 * Holds the splash over the tab bar until the first screen has content, then removes it. Loading
 * the view puts up the splash and listens for two notifications: one brings the distributor's
 * logo, the other ends the splash. Once the configuration is loaded, the tabs are built behind the
 * splash and a timer guards against a first screen that stays silent. The notification and the
 * timer meet in one handler, where splashEnding_ lets the ending run once; the splash's completion
 * then tells the tabs.
 */
#include "shell/MainContainerViewController.h"

#include "browse/BrowseNotifications.h"
#include "config/AppSettings.h"
#include "config/ServiceCallDM.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/media/MediaFramework.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "playback/VideoManager.h"
#include "shell/AppDelegate.h"
#include "shell/DeepLinkManager.h"
#include "shell/DeviceUtility.h"
#include "shell/LoadingView.h"
#include "shell/LoadingViewFactory.h"
#include "shell/TabBarController.h"
#include "shell/ZelvorColors.h"
#include "shell/ZelvorFonts.h"
#include "signin/DistributorDataModel.h"

MainContainerViewController::MainContainerViewController() = default;

MainContainerViewController::~MainContainerViewController() {
  stopObserving(distributorToken_);
  stopObserving(initialLoadToken_);
  if (initialLoadTimer_) initialLoadTimer_->invalidate();
}

// Clears the caller's token as well, so a handler, the ending of the splash and the destructor can
// each call this without minding who came first.
void MainContainerViewController::stopObserving(std::optional<platform::ObserverToken>& token) {
  if (!token) return;
  platform::NotificationCenter::defaultCenter()->removeObserver(*token);
  token.reset();
}

void MainContainerViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  auto center = platform::NotificationCenter::defaultCenter();
  // The notification centre keeps these closures, so a strong pointer in them would hold the
  // container alive until the observers were removed. shared_from_this also requires that a
  // shared_ptr already owns the container.
  std::weak_ptr<MainContainerViewController> weak =
      std::static_pointer_cast<MainContainerViewController>(shared_from_this());
  distributorToken_ = center->addObserverForName(kDistributorSet, nullptr, [weak](const platform::Notification& n) {
    if (auto self = weak.lock()) self->onDistributorSetNotificationReceived(n);
  });
  initialLoadToken_ = center->addObserverForName(kInitialLoadComplete, nullptr, [weak](const platform::Notification&) {
    if (auto self = weak.lock()) self->onInitialLoadCompletedNotificationReceived();
  });
  loadingView_ = LoadingViewFactory::createSplashLoadingViewWithCopyrightLabel(createCopyrightLabel());
  view()->addSubview(loadingView_);
  ui::ConstraintMaker::makeConstraints(loadingView_, [](ui::ConstraintMaker& m) { m.edges().equalToSuperview(); });
  loadingView_->startAnimating();
  // Comes after loadingView_ is set, because without a loading view the disclosure returns early.
  presentAdDisclosureIfNeeded();
}

std::shared_ptr<ui::Label> MainContainerViewController::createCopyrightLabel() {
  auto label = std::make_shared<ui::Label>();
  auto text = platform::Bundle::mainBundle()->objectForInfoDictionaryKey("SplashCopyright");
  // A missing key or a value that is not a string gives an empty label instead of an exception
  // from the conversion.
  label->setText(text.is_string() ? text.get<std::string>() : "");
  label->setFont(ZelvorFonts::adDisclosureFont());
  label->setTextAlignment(ui::TextAlignment::Center);
  if (auto color = ZelvorColors::adDisclosureFontColor()) label->setTextColor(*color);
  return label;
}

void MainContainerViewController::presentAdDisclosureIfNeeded() {
  if (!AppSettings::shouldPresentAdDisclosure() || !loadingView_) return;
  // Recorded before the label is shown, so a splash that ends during the fade still counts as
  // having presented it.
  AppSettings::setAdDisclosureHasBeenPresented();
  auto label = std::make_shared<ui::Label>();
  label->setText("This app contains advertising messages.");
  label->setFont(ZelvorFonts::adDisclosureFont());
  label->setTextAlignment(ui::TextAlignment::Center);
  if (auto color = ZelvorColors::adDisclosureFontColor()) label->setTextColor(*color);
  label->setAlpha(0);
  loadingView_->addSubview(label);
  double lift = DeviceUtility::isTablet() ? 50 : 45;
  ui::ConstraintMaker::makeConstraints(label, [lift](ui::ConstraintMaker& m) {
    m.centerX().equalToSuperview();
    m.bottom().equalToSuperview().offset(-lift);
  });
  // The first number is the duration, the second the delay. The label waits 0.5 seconds and is
  // fully visible at 1.0, stays for 2 seconds, fades until 3.5 and is then removed. The closures
  // hold the label by shared pointer throughout.
  ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
      0.5, 0.5, 0, [label] { label->setAlpha(1); },
      [label](bool) {
        ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
            0.5, 2, 0, [label] { label->setAlpha(0); }, [label](bool) { label->removeFromSuperview(); });
      });
}

void MainContainerViewController::onDistributorSetNotificationReceived(const platform::Notification& note) {
  // The logo is shown at most once per container.
  stopObserving(distributorToken_);
  // A notification without data is used up too: the observer has already gone, so a later one with
  // data brings no logo.
  if (note.userInfo.is_object() && !note.userInfo.empty())
    presentLogoForDistributor(DistributorDataModel::initWithDictionary(note.userInfo));
}

void MainContainerViewController::presentLogoForDistributor(const std::shared_ptr<DistributorDataModel>& distributor) {
  if (!distributor || !loadingView_) return;
  std::optional<std::string> url;
  switch (ServiceCallDM::getBrand()) {
    case 0:
    case 2: url = distributor->selectorThumbURL; break;
    case 1: url = distributor->mainThumbURL; break;
    default: return;
  }
  // Returning before the image view is made leaves the loading view without a logo to handle at
  // its exit.
  if (!url || url->empty()) return;
  auto imageView = std::make_shared<ui::ImageView>();
  imageView->setAlpha(0);
  loadingView_->setMvpdLogoImageView(imageView);
  loadingView_->addSubview(imageView);
  double lift = DeviceUtility::isTablet() ? 85 : 75;
  ui::ConstraintMaker::makeConstraints(imageView, [lift](ui::ConstraintMaker& m) {
    m.centerX().equalToSuperview();
    m.bottom().equalToSuperview().offset(-lift);
  });
  net::UrlRequest request;
  request.url = *url;
  // The request must not keep the view alive; if the splash has gone before the answer arrives,
  // the lock fails and the image is dropped.
  std::weak_ptr<ui::ImageView> weakView = imageView;
  net::ImageLoader::sharedLoader()->loadImageForOwner(
      imageView.get(), request,
      [weakView](const std::shared_ptr<const platform::Bitmap>& bitmap, const std::optional<platform::HttpUrlResponse>&) {
        auto view = weakView.lock();
        if (!view || !bitmap) return;
        // Scale 2 halves the size in points: a bitmap 200 pixels wide takes 100 points. The view
        // has no size constraints of its own, only a position.
        view->setImage(std::make_shared<ui::Image>(bitmap, 2));
        ui::View::animateWithDurationAnimations(0.6, [view] { view->setAlpha(1); });
      },
      [](const platform::Error&) {});  // a failed logo leaves the splash without one
}

// Can be called again: each call is counted, but the tabs and the timer are set up on the first
// one only.
void MainContainerViewController::onConfigServicesLoadCompleted() {
  ++loadCompletedCount_;
  if (tabBarViewController_) return;
  tabBarViewController_ = std::make_shared<TabBarController>();
  addChildViewController(tabBarViewController_);
  auto tabView = tabBarViewController_->view();
  view()->addSubview(tabView);
  // The splash was added earlier and must stay on top while the first screen loads beneath it.
  view()->sendSubviewToBack(tabView);
  tabBarViewController_->didMoveToParentViewController(this);
  ui::ConstraintMaker::makeConstraints(tabView, [](ui::ConstraintMaker& m) { m.edges().equalToSuperview(); });

  // The splash may already be on its way out by now; a timeout would then have nothing to end.
  if (splashEnding_) return;
  std::weak_ptr<MainContainerViewController> weak =
      std::static_pointer_cast<MainContainerViewController>(shared_from_this());
  // Fires once. It ends the splash through the same handler as the notification, so both ways do
  // the same clean-up.
  initialLoadTimer_ = platform::Timer::scheduled(kInitialLoadTimeout, false, [weak](platform::Timer&) {
    auto self = weak.lock();
    if (!self || self->splashEnding_) return;
    platform::Log::line("MainContainerViewController: no first screen reported its content; ending the splash");
    if (auto delegate = AppDelegate::shared()) delegate->setStartingUp(false);
    self->onInitialLoadCompletedNotificationReceived();
  });
}

void MainContainerViewController::onInitialLoadCompletedNotificationReceived() {
  // Whichever screen is first (home, all shows, live...) ends start-up mode when it reports its content, so
  // that later failures are alerts of that screen rather than the start-up error screen.
  if (auto delegate = AppDelegate::shared()) delegate->setStartingUp(false);
  stopObserving(initialLoadToken_);
  // From here on a distributor can no longer add a logo to a splash that is leaving.
  stopObserving(distributorToken_);
  if (initialLoadTimer_) initialLoadTimer_->invalidate();
  // The clean-up above is harmless to repeat, but the ending is not: a second pass would stop the
  // loading view again and replace its completion.
  if (splashEnding_) return;
  // Set before the loading view is stopped, since some kinds run the completion inside that call.
  splashEnding_ = true;
  // The first screen is up: a first stream play can come next (a link that launched the application opens
  // below), so what it needs is loaded now, off the main loop, rather than carried by the first frame.
  media::warmUp();
  std::weak_ptr<MainContainerViewController> weak =
      std::static_pointer_cast<MainContainerViewController>(shared_from_this());
  // Runs at once or after the exit frames, depending on the kind of loading view and how far it
  // has played. The weak pointer covers a container that is destroyed in between.
  auto finish = [weak] {
    auto self = weak.lock();
    if (!self) return;
    if (self->loadingView_) self->loadingView_->removeFromSuperview();
    self->loadingView_ = nullptr;
    self->splashFinished_ = true;
    // Told last, when the splash is out of the view and splashFinished_ is set.
    if (self->tabBarViewController_) self->tabBarViewController_->onInitialLoadCompleted();
  };
  if (loadingView_) loadingView_->stopAnimating(finish);
  else finish();
  // A link that launched the application, or came before the tabs existed, opens now, while the splash
  // leaves.
  if (auto links = DeepLinkManager::sharedManager(); links->deepLink()) links->handleDeepLink();
}

std::shared_ptr<ui::ViewController> MainContainerViewController::tabBarSelectedViewController() const {
  if (!tabBarViewController_) return nullptr;
  auto selected = tabBarViewController_->selectedViewController();
  // A tab that holds a navigation stack reports the screen on top of it, not the navigation
  // controller.
  if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(selected)) return nav->topViewController();
  return selected;
}

std::shared_ptr<ui::ViewController> MainContainerViewController::tabBarPresentedModalViewController() const {
  return tabBarViewController_ ? tabBarViewController_->presentedViewController() : nullptr;
}

void MainContainerViewController::setTabBarHidden(bool hidden) {
  if (tabBarViewController_) tabBarViewController_->setTabBarHidden(hidden);
}

bool MainContainerViewController::isTabBarHidden() const {
  // Before the tabs exist this answers false, although no bar is on screen.
  return tabBarViewController_ && tabBarViewController_->isTabBarHidden();
}

double MainContainerViewController::tabBarHeight() const {
  // Zero stands for no tabs or no bar, so a caller can use the result in layout without a check.
  if (!tabBarViewController_ || !tabBarViewController_->tabBar()) return 0;
  return tabBarViewController_->tabBar()->bounds().size.height;
}

std::shared_ptr<ui::Button> MainContainerViewController::zelvorLogoButton() const {
  return tabBarViewController_ ? tabBarViewController_->zelvorLogoButton() : nullptr;
}

void MainContainerViewController::enableUserInteractionTabBar(bool enabled) {
  if (tabBarViewController_ && tabBarViewController_->tabBar())
    tabBarViewController_->tabBar()->setUserInteractionEnabled(enabled);
}

void MainContainerViewController::tabBarPresentLiveViewController() {
  // Before the tabs are built the request is dropped, not kept for later.
  if (tabBarViewController_) tabBarViewController_->openLiveTabBarItem();
}
