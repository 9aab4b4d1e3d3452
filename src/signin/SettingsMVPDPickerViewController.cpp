/*
 * Keeps a looping clip in the header of the provider grid in step with what the viewer and the
 * application are doing. The player is created on first use; its end-of-clip callback starts a
 * timer, which restarts it. Choosing something sets selectedOption_, which holds the clip back
 * until the screen appears again with the viewer still not signed in. In intro mode the grid
 * shrinks to one tile, and tapping it starts the authentication flow instead of choosing a
 * provider. Most overrides run the base picker's step and add the clip or close button handling
 * around it.
 */
#include "signin/SettingsMVPDPickerViewController.h"

#include "config/AppSettings.h"
#include "config/ServiceCallDM.h"
#include "config/ServiceCallManager.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Window.h"
#include "playback/VideoManager.h"
#include "radio/RadioPlayer.h"
#include "shell/AppDelegate.h"
#include "shell/AudioStateManager.h"
#include "shell/ZelvorFonts.h"
#include "signin/Authentication.h"
#include "signin/MVPDPickerCollectionViewFooter.h"
#include "signin/MVPDPickerCollectionViewHeader.h"
#include "signin/PickerViews.h"

SettingsMVPDPickerViewController::~SettingsMVPDPickerViewController() {
  // The timer and the observers go first, since the notification handlers hold a raw this pointer.
  invalidateRestartTimer();
  platform::NotificationCenter::defaultCenter()->removeObserver(this);
  // The field is tested directly because the accessor would create a player during destruction.
  if (player_) player_->releasePlayer();
}

void SettingsMVPDPickerViewController::init() {
  MVPDPickerViewController::init();
  // The picture shows the first window as it stands when init() runs, not when the picker appears.
  // It may be null.
  setMvpdPickerBackgroundImageView(std::make_shared<ui::ImageView>(PickerViews::blurredWindowImage()));
  shouldPlayVideo_ = true;
  // Only brand 2 can open on the intro tile, and only while permission is granted or still
  // undecided. A viewer who has been asked and has refused goes straight to the grid: granted is
  // false and determined is true, so both halves fail.
  bool intro = ServiceCallDM::getBrand() == 2 &&
               (AppSettings::isVideoSubscriberPermissionGranted() || !AppSettings::isVideoSubscriberPermissionDetermined());
  // On brand 2 this also creates the player, even when intro is false, because setIntroScreen()
  // passes the flag on to it.
  setIntroScreen(intro);
}

bool SettingsMVPDPickerViewController::isApplicationActive() const {
  // A query that has been set replaces the real application state entirely.
  if (applicationActive_) return applicationActive_();
  return ui::Application::sharedApplication()->applicationState() == ui::ApplicationState::Active;
}

// Asking for the player creates it. Code that must not bring one into being, such as the
// destructor and the application state handlers, tests player_ instead.
std::shared_ptr<MVPDPickerPlayerController> SettingsMVPDPickerViewController::mvpdPickerPlayerController() {
  if (!player_) {
    player_ = QRNVideoPlayerController::create<MVPDPickerPlayerController>();
    player_->setDelegate(std::static_pointer_cast<MVPDPickerPlayerControllerDelegate>(
        std::static_pointer_cast<SettingsMVPDPickerViewController>(self())));
  }
  return player_;
}

std::shared_ptr<SettingsMVPDPickerCollectionViewHeader> SettingsMVPDPickerViewController::settingsMVPDPickerCollectionViewHeader() {
  if (!header_) {
    header_ = MVPDPickerCollectionViewHeader::create<SettingsMVPDPickerCollectionViewHeader>();
    // The header embeds the player's view, so building the header creates the player too.
    header_->setMVPDPickerCollectionViewHeaderPlayerView(mvpdPickerPlayerController()->view());
  }
  return header_;
}

std::shared_ptr<SettingsMVPDPickerCollectionViewFooter> SettingsMVPDPickerViewController::settingsMVPDPickerCollectionViewFooter() {
  if (!footer_) {
    footer_ = MVPDPickerCollectionViewFooter::create<SettingsMVPDPickerCollectionViewFooter>();
    bindFAQButton(*footer_);
  }
  return footer_;
}

std::shared_ptr<SettingsMoreProvidersViewController> SettingsMVPDPickerViewController::settingsMoreProvidersViewController() {
  if (!moreProviders_) {
    moreProviders_ = MoreProvidersViewController::create<SettingsMoreProvidersViewController>();
    adoptMoreProvidersList(*moreProviders_);
  }
  return moreProviders_;
}

// A shared_ptr return type cannot be narrowed in an override, so these three return the base type
// and forward to the typed accessors above. The base picker thereby gets the settings variants.
std::shared_ptr<MVPDPickerCollectionViewHeader> SettingsMVPDPickerViewController::mvpdPickerCollectionViewHeader() {
  return settingsMVPDPickerCollectionViewHeader();
}
std::shared_ptr<MVPDPickerCollectionViewFooter> SettingsMVPDPickerViewController::mvpdPickerCollectionViewFooter() {
  return settingsMVPDPickerCollectionViewFooter();
}
std::shared_ptr<MoreProvidersViewController> SettingsMVPDPickerViewController::moreProvidersViewController() {
  return settingsMoreProvidersViewController();
}

void SettingsMVPDPickerViewController::setIntroScreen(bool intro) {
  // On other brands the call is ignored before it reaches the base class, so neither the base flag
  // nor the player changes.
  if (ServiceCallDM::getBrand() != 2) return;
  MVPDPickerViewController::setIntroScreen(intro);
  mvpdPickerPlayerController()->setIntroPlayer(intro);
}

// ---- Clip ----

void SettingsMVPDPickerViewController::invalidateRestartTimer() {
  // Dropping the pointer as well as stopping the timer makes repeated calls harmless.
  if (!restartTimer_) return;
  if (restartTimer_->isValid()) restartTimer_->invalidate();
  restartTimer_.reset();
}

void SettingsMVPDPickerViewController::restartMVPDPlayer() { mvpdPickerPlayerController()->restart(); }

void SettingsMVPDPickerViewController::mvpdPickerPlayerControllerDidFinishPlaying(MVPDPickerPlayerController&) {
  // Cancelling first leaves at most one restart pending.
  invalidateRestartTimer();
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // The delay is picked when the clip ends: 5 seconds on the intro screen, 2 on the grid. The
  // timer fires once, and the next one is started when the restarted clip ends. The weak capture
  // keeps a pending timer from holding the picker.
  restartTimer_ = platform::Timer::scheduled(isIntroScreen() ? kIntroRestartSeconds : kGridRestartSeconds, false,
                                             [weak](platform::Timer&) {
                                               auto s = std::dynamic_pointer_cast<SettingsMVPDPickerViewController>(weak.lock());
                                               if (s) s->restartMVPDPlayer();
                                             });
}

void SettingsMVPDPickerViewController::videoPlayerDidStartPlayingItemWithUrl(QRNVideoPlayerController&, const std::string&) {
  // Loading can finish after the viewer has chosen something or left the application, so both are
  // checked again before playing.
  if (isApplicationActive() && !selectedOption_) mvpdPickerPlayerController()->play();
}

void SettingsMVPDPickerViewController::moreProvidersViewControllerDidTapBackButton(MoreProvidersViewController& list,
                                                                                 const std::shared_ptr<ui::Button>& button) {
  MVPDPickerViewController::moreProvidersViewControllerDidTapBackButton(list, button);
  mvpdPickerPlayerController()->play();
}

void SettingsMVPDPickerViewController::showCongratulationsVideo() {
  mvpdPickerPlayerController()->stop();
  // Without the flag, returning to the application would start the clip again beneath the
  // congratulations video.
  selectedOption_ = true;
  MVPDPickerViewController::showCongratulationsVideo();
}

void SettingsMVPDPickerViewController::closeButtonTapped() {
  mvpdPickerPlayerController()->stop();
  MVPDPickerViewController::closeButtonTapped();
}

void SettingsMVPDPickerViewController::faqButtonTapped() {
  // Keeps the clip from resuming on its own while the viewer is in the questions; viewDidAppear()
  // clears the flag on the way back.
  selectedOption_ = true;
  MVPDPickerViewController::faqButtonTapped();
}

void SettingsMVPDPickerViewController::didSelectDistributorWithDataModel(const std::shared_ptr<DistributorDataModel>& model) {
  // A provider chosen in the more-providers list keeps the state taken when that list was opened.
  if (!isMoreProvidersShown()) previousPlayerStatePlaying_ = mvpdPickerPlayerController()->isPlaying();
  // The state has to be read before this pause, or it would always come out as not playing. For
  // example, opening the list while the clip runs stores true and pauses; a provider then picked
  // in the list finds the clip paused, yet the stored value stays true.
  if (previousPlayerStatePlaying_) mvpdPickerPlayerController()->pause();
  MVPDPickerViewController::didSelectDistributorWithDataModel(model);
}

void SettingsMVPDPickerViewController::appWillResignActiveNotificationReceived() {
  // A picker that has not created its player yet does not get one just because the application
  // changes state.
  if (player_) player_->pause();
}

void SettingsMVPDPickerViewController::appDidBecomeActiveNotificationReceived() {
  if (player_ && !selectedOption_) player_->play();
}

// ---- Views ----

void SettingsMVPDPickerViewController::viewDidLoad() {
  MVPDPickerViewController::viewDidLoad();
  // Added after the base class has set up its views, so the button lies above them and can be
  // tapped.
  view()->addSubview(closeButton());
}

void SettingsMVPDPickerViewController::viewWillAppear(bool animated) {
  MVPDPickerViewController::viewWillAppear(animated);
  // A playing radio is paused; only when there is none is audio activated for the clip here.
  if (auto radio = RadioPlayer::sharedInstance(); radio->isPlaying())
    radio->pauseRadioIfNeeded();
  else
    AudioStateManager::sharedManager()->activateConcurrentContentWithAudio(true);
  layoutView();
}

void SettingsMVPDPickerViewController::viewDidAppear(bool animated) {
  MVPDPickerViewController::viewDidAppear(animated);
  // Resumes the clip when the viewer comes back from a choice without having signed in. On the
  // first appearance selectedOption_ is still false, so nothing happens here. A remaining child
  // screen also blocks it, since the clip would play underneath.
  if (childViewControllers().empty() && shouldPlayVideo_ && selectedOption_ &&
      !ServiceCallManager::instance()->isUserAuthenticated()) {
    selectedOption_ = false;
    mvpdPickerPlayerController()->play();
  }
  // The screen can appear many times, and registering each time would run the handlers more than
  // once per notification.
  if (!observingAppState_) {
    observingAppState_ = true;
    auto center = platform::NotificationCenter::defaultCenter();
    // Removed in the destructor, before anything of the picker goes.
    center->addObserver(this, kAppWillResignActive, nullptr,
                        [this](const platform::Notification&) { appWillResignActiveNotificationReceived(); });
    center->addObserver(this, kAppDidBecomeActive, nullptr,
                        [this](const platform::Notification&) { appDidBecomeActiveNotificationReceived(); });
  }
}

void SettingsMVPDPickerViewController::viewWillDisappear(bool animated) {
  MVPDPickerViewController::viewWillDisappear(animated);
  AudioStateManager::sharedManager()->muteAudio(true);
  AudioStateManager::sharedManager()->activateConcurrentContentWithAudio(false);
}

void SettingsMVPDPickerViewController::viewDidDisappear(bool animated) {
  MVPDPickerViewController::viewDidDisappear(animated);
  if (player_) player_->pause();
  // A pending restart would otherwise start the clip again off screen.
  invalidateRestartTimer();
}

void SettingsMVPDPickerViewController::layoutView() {
  MVPDPickerViewController::layoutView();
  layoutCloseButton();
}

void SettingsMVPDPickerViewController::layoutMVPDPickerCollectionView() {
  auto close = closeButton();
  // The grid begins below the close button instead of at the top edge, so its tiles never scroll
  // under the button.
  ui::ConstraintMaker::remakeConstraints(mvpdPickerCollectionView(), [&](ui::ConstraintMaker& m) {
    m.top().equalTo(ui::LayoutAnchor::bottom(close));
    m.left().bottom().right().equalToSuperview();
  });
}

// ---- Grid ----

long SettingsMVPDPickerViewController::numberOfSectionsInCollectionView(ui::CollectionView&) {
  if (isIntroScreen()) return 1;
  return numberOfSectionsAddingMoreProviderInExclusiveSection(false);
}

long SettingsMVPDPickerViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, long section) {
  if (isIntroScreen()) return 1;
  return numberOfItemsInSectionIsMoreProviderInExclusiveSection(section, false);
}

std::shared_ptr<ui::CollectionViewCell> SettingsMVPDPickerViewController::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& view, const ui::IndexPath& indexPath) {
  if (isIntroScreen()) return getStartedCellInCollectionView(view);
  return cellForItemAtIndexPathInCollectionViewWithDistributorFont(indexPath, view,
                                                                   ZelvorFonts::settingsMVPDCellDistributorLabelFont());
}

void SettingsMVPDPickerViewController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&,
                                                                              const ui::IndexPath& indexPath) {
  if (isIntroScreen()) {
    auto controller = VideoManager::instance()->adobePassController();
    // The delegate is set before the flow starts, so it is in place if the flow leads to the
    // congratulations video.
    controller->setCongratsDelegate(std::static_pointer_cast<CongratsPlayerManagerDelegate>(self()));
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // The handler switches from the intro tile to the provider grid, and adds an alert when the
    // viewer's provider is not supported. It does nothing if the picker has been destroyed
    // meanwhile.
    controller->presentAuthenticationFlowFromOriginClassicFlowHandler(std::nullopt, [weak] {
      auto s = std::dynamic_pointer_cast<SettingsMVPDPickerViewController>(weak.lock());
      if (!s) return;
      s->setIntroScreen(false);
      if (AppSettings::isTvProviderUnsupported()) Authentication::presentMvpdNotSupportedAlertWithSignInAction(s, nullptr);
    });
    return;
  }
  // Set before the selection is passed on, so a clip that becomes ready meanwhile stays silent.
  selectedOption_ = true;
  selectDistributorAtIndexPath(indexPath);
}

std::optional<ui::Size> SettingsMVPDPickerViewController::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView& view, ui::CollectionViewLayout&, const ui::IndexPath&) {
  // The subtracted widths are the side insets of the section: 2 × 13 = 26 on a phone, 2 × 110 =
  // 220 on a tablet. A tablet 1024 wide leaves 804, and 804 / 5 - 1 = 159.8 per tile; five tiles
  // and four gaps of 1 take 803, so all five fit in a row. Without the - 1 the gaps would push the
  // fifth tile down.
  double w = view.bounds().size.width;
  if (!isTablet()) return ui::Size{w - 26, 70};
  return ui::Size{(w - 220) / static_cast<double>(maxNumberOfItemsPerSection()) - 1, 61};
}

std::optional<ui::EdgeInsets> SettingsMVPDPickerViewController::collectionViewLayoutInsetForSectionAtIndex(
    ui::CollectionView&, ui::CollectionViewLayout&, long) {
  // The side values must change together with the widths subtracted in the item size method.
  return isTablet() ? ui::EdgeInsets{1, 110, 0, 110} : ui::EdgeInsets{1, 13, 0, 13};
}

std::optional<ui::Size> SettingsMVPDPickerViewController::collectionViewLayoutReferenceSizeForHeaderInSection(
    ui::CollectionView&, ui::CollectionViewLayout&, long section) {
  // Measuring goes through the accessor, so the first layout query may create the header and with
  // it the player.
  return referenceSizeForHeaderInSectionHeaderView(section, mvpdPickerCollectionViewHeader());
}

std::optional<ui::Size> SettingsMVPDPickerViewController::collectionViewLayoutReferenceSizeForFooterInSection(
    ui::CollectionView&, ui::CollectionViewLayout&, long section) {
  return referenceSizeForFooterInSectionFooterView(section, mvpdPickerCollectionViewFooter());
}
