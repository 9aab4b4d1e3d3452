// The live channel on a cast receiver: the hand-off (the receiver's own play manifest, loaded as a live
// stream), the live cast controls laid over the video while the receiver plays it, the big play button while
// it does not, and the receiver's state, volume and captions.

#include "cast/ui/ChromecastManager.h"
#include "config/AppSettings.h"
#include "live/LiveViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Log.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Image.h"
#include "playback/VideoManager.h"
#include "shell/AppDelegate.h"

using namespace ui;

namespace {

constexpr const char* kLiveCastVideoId = "live";

std::shared_ptr<ChromecastManager> liveCastManager() { return ChromecastManager::sharedInstance(); }

std::optional<std::string> liveCastAssetText(const platform::Value* asset) {
  if (!asset) return std::nullopt;
  if (asset->is_array()) {
    if (asset->empty()) return std::nullopt;
    asset = &(*asset)[0];
  }
  const platform::Value* text = platform::find(*asset, "$");
  if (!text || !text->is_string() || text->get_ref<const std::string&>().empty()) return std::nullopt;
  return text->get<std::string>();
}

}  // namespace

bool LiveViewController::isChromecastCastingLive() const {
  auto manager = liveCastManager();
  return manager->isChromecastCasting() && manager->isPlayingVideoWithId(kLiveCastVideoId);
}

std::shared_ptr<ChromecastLivePlayerControls> LiveViewController::liveChromecastPlayerControls() {
  if (!liveChromecastPlayerControls_) {
    liveChromecastPlayerControls_ = QRNVideoPlayerControls::create<ChromecastLivePlayerControls>();
    liveChromecastPlayerControls_->setDelegate(std::static_pointer_cast<ChromecastLivePlayerControlsDelegate>(self()));
    liveChromecastPlayerControls_->setDataSource(
        std::static_pointer_cast<ChromecastLivePlayerControlsDataSource>(self()));
    liveChromecastPlayerControls_->setHidden(true);
  }
  return liveChromecastPlayerControls_;
}

void LiveViewController::placeChromecastControls() {
  auto controls = liveChromecastPlayerControls();
  auto container = liveView_->videoContainerView();
  if (controls->superview() == container) controls->removeFromSuperview();
  auto player = playerController_ ? playerController_->view() : nullptr;
  if (player && player->superview() == container) container->insertSubviewAboveSubview(controls, player);
  else container->addSubview(controls);
  ConstraintMaker::remakeConstraints(controls, [&](ConstraintMaker& m) { m.edges().equalTo(container); });
  // A play button over the video stays above the controls.
  if (playButton_ && playButton_->superview() == container) container->bringSubviewToFront(playButton_);
}

void LiveViewController::presentPlayButton() {
  if (auto app = AppDelegate::shared()) app->setIsCastingLive(true);
  if (playButton_) {
    playButton_->setHidden(false);
    return;
  }
  playButton_ = Button::buttonWithType(ButtonType::Custom);
  playButton_->setBackgroundColor(Color::blackColor());
  playButton_->imageView()->setContentMode(ViewContentMode::Center);
  playButton_->setImageForState(Image::imageNamed("PlayButtonImage"), ControlStateNormal);
  playButton_->setAccessibilityLabel("Play");
  std::weak_ptr<LiveViewController> weak = self();
  playButton_->addTargetActionForControlEvents(
      this,
      [weak](Control&) {
        if (auto s = weak.lock()) s->playButtonTapped();
      },
      ControlEventTouchUpInside);
  auto container = liveView_->videoContainerView();
  container->addSubview(playButton_);
  ConstraintMaker::makeConstraints(playButton_, [&](ConstraintMaker& m) { m.edges().equalTo(container); });
}

void LiveViewController::hidePlayButton() {
  if (playButton_) playButton_->setHidden(true);
}

void LiveViewController::playButtonTapped() {
  auto keep = self();
  if (!liveCastManager()->isConnected()) {
    // The receiver went away: the channel plays here again.
    if (auto app = AppDelegate::shared()) app->setIsCastingLive(false);
    reloadLiveStream();
    return;
  }
  // A hand-off is already under way.
  if (shouldPreventDoubleTapOnCastButton_) return;
  displayExpandedControls();
  hidePlayButton();
  if (playerController_) playerController_->stop();
  if (liveCastManager()->isPlayingVideoWithId(kLiveCastVideoId)) return;
  liveChromecastPlayerControls()->showLoadingIndicator();
  shouldPreventDoubleTapOnCastButton_ = true;
  requestLivePlayManifest();
  setupClosedCaptionButton();
}

void LiveViewController::displayExpandedControls() {
  if (isFullScreen_) {
    changeOrientationToFullscreen(false);
    placeChromecastControls();
  }
  if (auto app = AppDelegate::shared()) app->setIsCastingLive(true);
  liveChromecastPlayerControls()->setHidden(false);
  if (expandedControlsTrackingDelegate_) expandedControlsTrackingDelegate_->expandedControlsDidAppear();
}

void LiveViewController::requestLivePlayManifest() {
  if (chromecastDataModel_) chromecastDataModel_->setChromecastDataModelDelegate({});
  chromecastDataModel_ = ChromecastDataModel::init();
  chromecastDataModel_->setChromecastDataModelDelegate(std::static_pointer_cast<ChromecastDataModelDelegate>(self()));
  // The live channel needs the provider's authorisation: the model asks geolocation and the token first. The
  // token is asked for the channel at the programme's rating, as the live road asks it: a resource without a
  // rating is one the provider refuses.
  if (!liveTVRating_.empty()) VideoManager::instance()->setLiveTvRating(liveTVRating_);
  chromecastDataModel_->getPlayManifestWithVideoId(ChromecastDataModel::kPlayManifestAuthorized, std::nullopt);
}

void LiveViewController::setupClosedCaptionButton() {
  if (!isChromecastCastingLive()) return;
  liveChromecastPlayerControls()->ccButton()->setSelected(AppSettings::getClosedCaptionEnabled());
}

std::optional<std::string> LiveViewController::castStreamURLForPlayManifest(const platform::Value& reply) {
  // The channel's record names the stream; a manifest that carries the channel as its video record (as the
  // stand-in services do) names it there.
  if (auto url = liveCastAssetText(platform::findPath(reply, "playmanifest.channel.assets.asset"))) return url;
  return liveCastAssetText(platform::findPath(reply, "playmanifest.video.assets.asset"));
}

void LiveViewController::endCastHandOff() {
  // The hand-off ends as an idle receiver ends it: the play button is back, and a new tap may try again.
  shouldPreventDoubleTapOnCastButton_ = false;
  if (liveChromecastPlayerControls_) liveChromecastPlayerControls_->setHidden(true);
  presentPlayButton();
}

void LiveViewController::onChromecastDataFailed(const platform::Error&, std::function<void()> tell) {
  auto keep = self();
  endCastHandOff();
  if (!tell) return;
  // The hand-off may fail while the cast menu that started it is still on its way out: an alert presented then
  // would not take the viewer's taps. It is shown once nothing is presented over this screen any more (a few
  // seconds at most).
  std::weak_ptr<LiveViewController> weak = self();
  auto covered = [weak] {
    auto s = weak.lock();
    return s && s->rootAncestor()->presentedViewController() != nullptr;
  };
  if (!covered()) {
    tell();
    return;
  }
  auto tries = std::make_shared<int>(0);
  platform::Timer::scheduled(0.1, true, [covered, tell = std::move(tell), tries](platform::Timer& timer) {
    if (covered() && ++*tries < 50) return;
    timer.invalidate();
    tell();
  });
}

void LiveViewController::onPlayManifestReady(const platform::Value& reply) {
  auto url = castStreamURLForPlayManifest(reply);
  if (!url) {
    platform::Log::line("LiveViewController: the live play manifest names no stream; nothing is cast");
    endCastHandOff();
    return;
  }
  auto video = VideoManager::instance();
  const platform::Value& channel = video->getChannelsData();
  video->setIsLiveVideo(true);
  platform::Value analytics = video->buildChromecastAnalyticsDataLiveStream(reply, true);
  const platform::Value* title = platform::find(channel, "title");
  std::optional<std::string> channelTitle =
      title && title->is_string() ? std::optional<std::string>(title->get<std::string>()) : std::nullopt;
  liveCastManager()->loadVideoImageURLThumbnailURLTitleSubTitleMimeTypeStartTimeAutoPlayPlaymanifestAnalyticDataLiveStream(
      *url, platform::Value(), platform::Value(), channelTitle, std::string("You are watching live tv"), "video/mp4", 0,
      true, reply, analytics, true);
}

void LiveViewController::videoPlayerDidLaunchChromecastAtTime(QRNVideoPlayerController&, const media::MediaTime&) {
  auto keep = self();
  displayExpandedControls();
  liveChromecastPlayerControls()->showLoadingIndicator();
  requestLivePlayManifest();
  if (playerController_) playerController_->stop();
}

void LiveViewController::videoPlayerDidDisconnectFromChromecast(QRNVideoPlayerController&) {
  auto keep = self();
  if (liveChromecastPlayerControls_) liveChromecastPlayerControls_->setHidden(true);
  if (auto app = AppDelegate::shared()) app->setIsCastingLive(false);
  // The play button sets the flag again while it shows: a tap on it plays the channel here.
  presentPlayButton();
}

// --- the receiver ---

void LiveViewController::chromecastMediaStateDidChange(const platform::Notification& n) {
  auto payload = chromecastPayload(n);
  const platform::Value* value = payload ? platform::find(payload->userInfo, kChromecastPlayerState) : nullptr;
  if (!value) value = platform::find(n.userInfo, kChromecastPlayerState);
  if (!value || !value->is_number()) return;
  ChromecastPlayerState state = value->get<long>();
  switch (state) {
    case ChromecastPlayerStateIdle:
    case ChromecastPlayerStateStopped:
      shouldPreventDoubleTapOnCastButton_ = false;
      if (liveChromecastPlayerControls_) liveChromecastPlayerControls_->setHidden(true);
      presentPlayButton();
      break;
    case ChromecastPlayerStatePlaying: {
      // Another sender's video playing on the receiver is not the channel: the play button stays.
      auto current = liveCastManager()->chromecastService() ? liveCastManager()->chromecastService()->currentVideoId() : std::nullopt;
      if (current && *current != kLiveCastVideoId) break;
      auto controls = liveChromecastPlayerControls();
      controls->hideLoadingIndicator();
      hidePlayButton();
      if (controls->isHidden()) controls->setHidden(false);
      break;
    }
    case ChromecastPlayerStateBuffering:
      liveChromecastPlayerControls()->showLoadingIndicator();
      break;
    default:
      break;
  }
}

void LiveViewController::chromecastVolumeDidChange(const platform::Notification&) {
  liveChromecastPlayerControls()->updateMediaInformation();
}

void LiveViewController::chromecastClosedCaptionsDidChange(const platform::Notification& n) {
  auto payload = chromecastPayload(n);
  const platform::Value* enabled = payload ? platform::find(payload->userInfo, "enabled") : nullptr;
  if (!enabled) enabled = platform::find(n.userInfo, "enabled");
  if (!enabled || !enabled->is_boolean()) return;
  liveChromecastPlayerControls()->setClosedCaptionEnabled(enabled->get<bool>());
}

// --- the live cast controls ---

void LiveViewController::chromecastPlayerControlsDidChangeVolumeVisibility(ChromecastLivePlayerControls&, bool visible) {
  auto scroll = liveView_->scrollView();
  // The page stays put while the slider is dragged up and down.
  if (visible) {
    scroll->setContentOffset(Point{0, 0});
    scroll->setScrollEnabled(false);
  } else {
    scroll->flashScrollIndicators();
    scroll->setScrollEnabled(true);
  }
}

void LiveViewController::chromecastPlayerControlsDidChangeVolumeValue(ChromecastLivePlayerControls&, double value) {
  liveCastManager()->setDeviceVolume(value);
}

void LiveViewController::chromecastPlayerControlsDidTapStopButton(ChromecastLivePlayerControls&) {
  auto keep = self();
  if (expandedControlsTrackingDelegate_) expandedControlsTrackingDelegate_->expandedControlsDidReceiveStopButtonTap();
  liveCastManager()->stopCasting();
  if (liveChromecastPlayerControls_) liveChromecastPlayerControls_->setHidden(true);
  presentPlayButton();
}

void LiveViewController::playerControlsDidTapCCButton(QRNVideoPlayerControls& controls,
                                                     const std::shared_ptr<ui::Button>& button) {
  if (&controls != liveChromecastPlayerControls_.get()) return;
  auto manager = liveCastManager();
  bool enabled = manager->isClosedCaptionEnabled();
  manager->setClosedCaptionEnabled(!enabled);
  if (expandedControlsTrackingDelegate_) {
    if (enabled) expandedControlsTrackingDelegate_->expandedControlsDidReceiveCCOffButtonTap();
    else expandedControlsTrackingDelegate_->expandedControlsDidReceiveCCOnButtonTap();
  }
  liveChromecastPlayerControls_->ccButton()->setSelected(!enabled);
  if (button) AppSettings::setClosedCaptionEnabled(button->isSelected());
}

std::optional<std::string> LiveViewController::showNameForChromecastPlayerControls(ChromecastLivePlayerControls&) {
  if (!currentScheduleObject_) return std::nullopt;
  return currentScheduleObject_->showTitle();
}

std::optional<std::string> LiveViewController::episodeDescriptionForChromecastPlayerControls(ChromecastLivePlayerControls&) {
  if (!currentScheduleObject_) return std::nullopt;
  return currentScheduleObject_->episodeTitle();
}

std::optional<std::string> LiveViewController::currentRatingForChromecastPlayerControls(ChromecastLivePlayerControls&) {
  if (!currentScheduleObject_) return std::nullopt;
  return currentScheduleObject_->tvRating();
}

std::string LiveViewController::castingScreenForChromecastPlayerControls(ChromecastLivePlayerControls&) {
  auto device = liveCastManager()->currentDevice();
  return device ? device->deviceName() : std::string();
}

std::optional<std::string> LiveViewController::showImageURLForChromecastPlayerControls(ChromecastLivePlayerControls&) {
  // The schedule names no picture for the receiver's screen: the controls show their own.
  return std::string();
}

double LiveViewController::currentVolumeForChromecastPlayerControls(ChromecastLivePlayerControls&) {
  return liveCastManager()->deviceVolume();
}
