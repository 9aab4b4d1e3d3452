/*
 * Drives start-up in two steps: the channel reply sets a ready flag and asks for the providers,
 * and the provider reply uses that flag to choose between loading the layouts and continuing the
 * init flow. Both replies arrive in one handler and are told apart by request id. Sign-in results
 * reach the object as notifications, are moved to the main thread, and end in stored tokens or in
 * an alert with a dismissal. The cast record and the expanded controls then read the state these
 * steps and the players left behind. The object has to be owned by a shared pointer, because its
 * callbacks and its data model refer back to it that way.
 */
#include "playback/VideoManager.h"

#include "cast/progress/ChromecastVideoProgressManager.h"
#include "config/AppSettings.h"
#include "config/Notifications.h"
#include "config/ServiceCallManager.h"
#include "config/ValueReading.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/Url.h"
#include "platform/ui/Screen.h"
#include "playback/ReplyReading.h"
#include "browse/TileCellActionManager.h"
#include "shell/AppDelegate.h"
#include "shell/AppDevice.h"
#include "shell/DeepLinkManager.h"
#include "shell/ErrorManager.h"
#include "shell/ErrorViewModel.h"
#include "shell/UniversalAlert.h"
#include "signin/SignInNotifications.h"

#include <algorithm>
#include <cstdio>

// Set-up happens after make_shared and not in the constructor: weak_from_this() is still empty
// during construction, so the observers would hold a dead reference and ignore every notification.
// An object made directly through the constructor therefore observes nothing until it is
// registered.
std::shared_ptr<VideoManager> VideoManager::instance() {
  return platform::Singletons::getWith<VideoManager>([] {
    auto made = std::make_shared<VideoManager>();
    made->registerNotifications();
    made->startChromecastProgressMonitoringIfNeeded();
    return made;
  });
}

VideoManager::VideoManager() = default;

VideoManager::~VideoManager() {
  auto center = platform::NotificationCenter::defaultCenter();
  // Removes the observers this object added. A handler already queued on the main loop may still
  // run later, but it holds only a weak reference and then does nothing.
  for (auto token : observers_) center->removeObserver(token);
}

// Wraps each handler in a block that holds the object weakly, so the notification center does not
// keep it alive. The block runs the handler at once when already on the main thread and otherwise
// queues it there.
void VideoManager::registerNotifications() {
  auto center = platform::NotificationCenter::defaultCenter();
  std::weak_ptr<VideoManager> weak = weak_from_this();
  // Sign-in notifications may be posted off the main thread; the facade's fields are only touched there.
  auto onMain = [weak](void (VideoManager::*handler)(const platform::Notification&)) {
    return [weak, handler](const platform::Notification& n) {
      auto& loop = platform::RunLoop::main();
      if (loop.isMainThread()) {
        // The locked pointer keeps the object alive until the handler returns, even if the handler
        // drops another reference to it.
        if (auto self = weak.lock()) ((*self).*handler)(n);
        return;
      }
      // The notification is captured by value, since the poster's own object may be gone by the
      // time the main loop runs this.
      loop.postFromAnyThread([weak, handler, n] {
        if (auto self = weak.lock()) ((*self).*handler)(n);
      });
    };
  };
  observers_.push_back(center->addObserverForName(kAdobePassAuthenticated, nullptr,
                                                  onMain(&VideoManager::onAdobePassAuthenticatedComplete)));
  observers_.push_back(
      center->addObserverForName(kAdobePassSetToken, nullptr, onMain(&VideoManager::onAdobePassAuthorizationComplete)));
  observers_.push_back(
      center->addObserverForName(kAdobePassTokenFailed, nullptr, onMain(&VideoManager::onAdobePassAuthorizationFailed)));
}

// Made on first use, so a controller set beforehand is used and no default one is created.
std::shared_ptr<AdobePassController> VideoManager::adobePassController() {
  if (!adobePassController_) adobePassController_ = AdobePassController::init();
  return adobePassController_;
}

void VideoManager::initAdobePassRequestor() { adobePassController()->launch(); }

// Made on first use with this object as its delegate, which is why list replies come back to
// onDataReadyResponseRequestId. shared_from_this() needs an owning shared pointer, so this cannot
// be called from the constructor.
std::shared_ptr<VideoChannelDataModel> VideoManager::dataModel() {
  if (!dataModel_) {
    dataModel_ = VideoChannelDataModel::init();
    dataModel_->setDelegate(std::static_pointer_cast<BaseDataModelDelegate>(shared_from_this()));
  }
  return dataModel_;
}

// One call fetches both lists, because the handler of the channel reply goes on to request the
// providers.
void VideoManager::requestChannelsData() { dataModel()->makeRequesFor(RequestId::kChannels); }

// Called on its own while the channel is not ready, its reply continues the init flow and does not
// ask for the layouts.
void VideoManager::requestSupportedProviders() { dataModel()->makeRequesFor(RequestId::kDistributors); }

// Returns a pointer and not a copy. The reply handler copies the value into currentChannel_ before
// it goes on.
const platform::Value* VideoManager::channelFromReply(const platform::Value* reply) {
  const platform::Value* channel = reply ? ValueReading::path(*reply, "channels.channel") : nullptr;
  return ValueReading::isPresent(channel) ? channel : nullptr;
}

// Elements that are not objects are skipped, so a list of one record and one plain text gives one
// provider. A null pointer, a text or a number gives an empty result.
std::vector<std::shared_ptr<DistributorDataModel>> VideoManager::distributorsFromList(const platform::Value* list) {
  std::vector<std::shared_ptr<DistributorDataModel>> out;
  if (list && list->is_array()) {
    for (const auto& d : *list) {
      if (d.is_object()) out.push_back(DistributorDataModel::initWithDictionary(d));
    }
  } else if (list && list->is_object()) {
    out.push_back(DistributorDataModel::initWithDictionary(*list));
  }
  return out;
}

std::vector<std::shared_ptr<DistributorDataModel>> VideoManager::distributorsFromReply(const platform::Value* reply) {
  return distributorsFromList(reply ? ValueReading::path(*reply, "distributors.distributor") : nullptr);
}

void VideoManager::narrowDistributorsToSupportedIds(const std::vector<std::string>& ids) {
  // Without this early return no provider could match, and the whole list would be erased.
  if (ids.empty()) return;
  // A provider without an id is compared as an empty text, so it goes unless the ids contain one.
  // With providers a, b, c and the ids c, b, the result is b, c: the order of the provider list
  // stays.
  std::erase_if(distributors_, [&](const std::shared_ptr<DistributorDataModel>& d) {
    return std::find(ids.begin(), ids.end(), d->distributorId.value_or("")) == ids.end();
  });
}

void VideoManager::onDataReadyResponseRequestId(const net::ResponseObject& data,
                                                const std::optional<platform::HttpUrlResponse>&,
                                                ServiceRequestId requestId) {
  const platform::Value* json = data.json();
  auto center = platform::NotificationCenter::defaultCenter();
  // The channel step comes first at start-up and always leads on to the provider request.
  if (requestId == RequestId::kChannels) {
    // A reply without a channel keeps the channel known before (a live cast then names it); start-up goes
    // on to the provider list all the same: the channel is not what the application needs to start.
    if (const platform::Value* channel = channelFromReply(json)) currentChannel_ = *channel;
    else platform::Log::line("VideoManager: the channel reply holds no channel");
    // Set before the providers are requested, because the handling of their reply tests this flag
    // to choose the next step. It becomes true even when the reply held no channel.
    channelReady_ = true;
    requestSupportedProviders();
    return;
  }
  if (requestId == RequestId::kDistributors) {
    // Here the JSON is taken as the list itself, without the "distributors.distributor" path that
    // distributorsFromReply follows.
    auto out = distributorsFromList(json);
    // No provider is reported, and start-up goes on (the application runs without a provider list).
    if (out.empty()) center->post(kServiceParsingError);
    auto manager = ServiceCallManager::instance();
    auto controller = adobePassController();
    // The supported ids are asked for only when the viewer has already decided about the
    // permission, has refused it and is not signed in. In every other case the list stays as the
    // service sent it.
    if (controller->isVideoSubscriberPermissionDetermined() && !controller->isVideoSubscriberPermissionGranted() &&
        !manager->isUserAuthenticated()) {
      // The controller may answer after this object is gone, so the callback holds it weakly.
      std::weak_ptr<VideoManager> weak = weak_from_this();
      controller->getSupportedProvidersIDs([weak](const std::vector<std::string>& ids) {
        if (auto self = weak.lock()) self->narrowDistributorsToSupportedIds(ids);
      });
    }
    distributors_ = std::move(out);
    // Needs the new list already stored, since it searches distributors_ and not the local list.
    // It renews the current provider's record from the fresh data.
    adoptSelectedProviderRecord();
    if (channelReady_) {
      // The layouts are requested only while start-up is unfinished, so fetching the lists again
      // later does not load them a second time.
      if (!manager->isInitComplete()) manager->getLayoutData();
    } else {
      manager->continueInitServiceFlow();
    }
  }
}

void VideoManager::adoptSelectedProviderRecord() {
  // Besides saving a search, this keeps providers without an id from matching: they are compared
  // as an empty text, just like a missing selection.
  if (currentSelectedProvider_.empty()) return;
  for (const auto& d : distributors_)
    if (d->distributorId.value_or("") == currentSelectedProvider_) setCurrentDistributor(d->dictionary);
}

void VideoManager::setCurrentDistributor(const platform::Value& distributor) {
  currentDistributor_ = distributor;
  // The record is captured by value, so each notification carries the provider of its own call,
  // even if another one has been set before the loop gets to it.
  platform::RunLoop::main().post([distributor] {
    platform::NotificationCenter::defaultCenter()->post(kDistributorSet, nullptr, distributor);
  });
}

// Sign-in notifications.

void VideoManager::onAdobePassAuthenticatedComplete(const platform::Notification&) {
  // While the sign-in page is up, authorise again so that the resource carries the page's rating.
  if (isOverrideAdobepassRating_) adobePassController()->checkAuthorization();
}

void VideoManager::onAdobePassAuthorizationComplete(const platform::Notification& n) {
  // A missing token or resource is stored as an empty text, so a value from an earlier
  // authorisation does not survive a notification without one.
  adobeAuthToken_ = ValueReading::text(platform::find(n.userInfo, "token")).value_or("");
  adobeResource_ = ValueReading::text(platform::find(n.userInfo, "resourceId")).value_or("");
  // Posted after both fields are stored, so that observers can read the new token and resource
  // from this object.
  platform::NotificationCenter::defaultCenter()->post(kAdobePassTokenComplete);
}

namespace {
// A message format of the error table with one "%@" filled (the table's texts are ours; only "%@" is a
// placeholder, so no outside text is ever read as a format).
std::string fillFormat(const std::string& format, const std::string& argument) {
  // Only the first placeholder is replaced, and the inserted text is not searched again. "Failed:
  // %@" with "no rights" becomes "Failed: no rights", and a format without a placeholder comes
  // back unchanged.
  std::string out = format;
  if (auto pos = out.find("%@"); pos != std::string::npos) out.replace(pos, 2, argument);
  return out;
}

// Requires a parsable address with a host and one of the two web schemes. A bare "http" in a
// sentence, or a longer scheme that merely begins with those letters, is refused.
bool isWebAddress(const std::string& text) {
  auto url = platform::Url::fromString(text);
  return url && (url->scheme() == "http" || url->scheme() == "https") && !url->host().empty();
}
}  // namespace

// Builds the message, shows the alert, then reports and closes without waiting for the viewer.
// Only the dismissal notification depends on the button, because it says whether "More Info" was
// chosen.
void VideoManager::onAdobePassAuthorizationFailed(const platform::Notification& n) {
  std::string description = ValueReading::text(platform::find(n.userInfo, "errorDescription")).value_or("");
  std::string text;
  // Without a description from the provider the text comes from the error table entry for -4001,
  // with its failure reason filled in.
  if (description.empty()) {
    ErrorViewModel entry = ErrorViewModel::initWithCode(-4001);
    text = fillFormat(entry.message, entry.failureReason);
  } else {
    text = "Error 400-1: " + description;
  }

  std::string message = text;
  std::optional<std::string> moreInfo;
  if (auto pos = text.find("http"); pos != std::string::npos) {
    // The address comes from the provider's error text: it is offered only when it is a web address.
    std::string address = text.substr(pos);
    // The candidate runs from the first "http" to the end of the text. If it passes, the message
    // is cut just before it; if it fails, the text is shown whole and no second button is offered.
    if (isWebAddress(address)) {
      message = text.substr(0, pos);
      moreInfo = address;
    }
  }
  auto post = [](const std::string& shown, const std::optional<std::string>& address) {
    platform::Value info{{kAdobePassFailureErrorDescriptionKey, shown}};
    // The key is added only when there is an address, so observers can tell the two buttons apart
    // by its presence.
    if (address) info[kAdobePassFailureMoreInfoURLKey] = *address;
    platform::NotificationCenter::defaultCenter()->post(kAdobePassDismissVOD, nullptr, info);
  };
  std::vector<std::string> others;
  if (moreInfo) others.push_back("More Info");
  // Index 0 is handled as "OK" and reports no address; any other index passes on the address. The
  // block captures copies and not this object, so it can run long after the handler has returned.
  auto alert = UniversalAlert::showAlertWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
      "Authorization Error", message, "OK", std::nullopt, others, [post, message, moreInfo](long index) {
        post(message, index == 0 ? std::nullopt : moreInfo);
      });
  // With another alert up nothing is shown and no button will come: the player must still be dismissed.
  if (!alert) post(message, std::nullopt);

  ErrorManager::sendErrorWithCodeEventNameAdditionalContextInfo(6000, "VideoManager", "videoId=" + videoId_);
  // While the rating override is on, a failed authorisation also signs the viewer out.
  if (isOverrideAdobepassRating_) adobePassController()->logout();
  platform::NotificationCenter::defaultCenter()->post(kAdobePassCloseVideoPlayer);
}

// Cast support.

std::string VideoManager::getStringForVideoType(long type) {
  switch (type) {
    case 0: return "lf";
    case 2: return "mp";
    case 3: return "es";
    default: return "sf";
  }
}

// A live stream is described from the stored channel and fixed values, an on-demand video from
// "playmanifest.video" in the reply. The provider comes from currentDistributor_ in both cases, so
// the record reflects the state at the moment of the call.
platform::Value VideoManager::buildChromecastAnalyticsDataLiveStream(const platform::Value& reply, bool liveStream) {
  // Gives an empty text when the value is null or not an object. That lets the record be built in
  // full before a provider is chosen or when the reply holds no video.
  auto textAt = [](const platform::Value* v, const char* key) {
    return v && v->is_object() ? ReplyReading::text(*v, key) : std::string();
  };
  const platform::Value* video = reply.is_object() ? ValueReading::path(reply, "playmanifest.video") : nullptr;
  auto device = ui::Device::currentDevice();
  platform::Value inner = platform::Value::object();
  inner["mvpdId"] = textAt(&currentDistributor_, "@id");
  // The sign-in client keeps the provider's user id once the viewer is signed in; empty when signed out.
  inner["mvpdUserId"] = AppSettings::getAPUserId().value_or("");
  // The identity cookie stays on the device: the record goes to a cast receiver and its analytics.
  inner["qa"] = "0";
  inner["deviceType"] = "none";
  // There may be no current device; the model is then "unknown" and the version empty.
  inner["deviceModel"] = device ? AppDevice::deviceName(*device) : "unknown";
  inner["deviceVersion"] = device ? device->systemVersion() : "";
  inner["osName"] = "ios";
  inner["appName"] = AppSettings::getAppName();
  inner["appVersion"] = AppSettings::getAppVersion();
  inner["affiliate"] = "none";
  inner["bannerAppId"] = DeepLinkManager::sharedManager()->deepLinkBannerAppId().value_or("");
  inner["live"] = liveStream ? "1" : "0";
  // The access level fills both this field and "auth": an on-demand video with "0" gets "0" in
  // both, and a live stream gets "1" in both.
  inner["gated"] = liveStream ? "1" : textAt(video, "@accesslevel");
  inner["contentType"] = liveStream ? "lv" : textAt(video, "@type");
  inner["contentId"] = liveStream ? textAt(&currentChannel_, "@id") : textAt(video, "@id");
  inner["auth"] = liveStream ? "1" : textAt(video, "@accesslevel");
  return platform::Value{{"contextData", inner}};
}

void VideoManager::startChromecastProgressMonitoringIfNeeded() {
  // The check makes repeated calls harmless: the manager that already keeps the cast progress is
  // not replaced.
  if (!videoProgressManager_) videoProgressManager_ = ChromecastVideoProgressManager::init();
}

void VideoManager::openExpandedControlsIfNeeded() {
  auto app = AppDelegate::shared();
  if (!app) return;
  // With no tile stored the live tab is opened. Otherwise the tile decides what is shown.
  if (!tileDataModel_) {
    app->openLiveTabBarController();
    return;
  }
  // The on-demand screen is already up, so another tap would only present it again.
  if (app->isPresentingVODViewController()) return;
  auto visible = app->tabBarSelectedViewController();
  auto navigation = visible ? visible->navigationController() : nullptr;
  // Kept until the next one: the dispatcher finishes the tap asynchronously.
  expandedControlsActionManager_ = TileCellActionManager::initWithNavigationController(navigation);
  // Opens the video by replaying the tap on its tile. The true argument skips the video
  // authentication for this replay.
  expandedControlsActionManager_->handleTileTapBypassVideoAuthentication(tileDataModel_, true);
}

// Quality settings.

namespace {
// The fallback applies only when nothing is stored. Settings are kept as text, so a stored "2" is
// turned back into the number 2 here.
long quality(const char* key, long fallback) {
  platform::Value v = AppSettings::valueForKey(key);
  if (v.is_null()) return fallback;
  return ValueReading::integerValue(&v);
}
}  // namespace

long VideoManager::getImageQualityWifi() const { return quality("IMAGE_QUALITY_WIFI", 2); }
long VideoManager::getImageQualityCell() const { return quality("IMAGE_QUALITY_CELL", 1); }
long VideoManager::getVideoQualityWifi() const { return quality("VIDEO_QUALITY_WIFI", 2); }
// The default is 3, QualityNone: until the viewer picks a quality, a video request on cellular is
// not sent and the delegate is told of the attempt. The Wi-Fi default is 2, the high quality.
long VideoManager::getVideoQualityCell() const { return quality("VIDEO_QUALITY_CELL", 3); }
void VideoManager::setImageQualityWifi(long l) { AppSettings::setObjectForKey(std::to_string(l), "IMAGE_QUALITY_WIFI"); }
void VideoManager::setImageQualityCell(long l) { AppSettings::setObjectForKey(std::to_string(l), "IMAGE_QUALITY_CELL"); }
// The number is stored without a range check, so 7 is read back as 7. Code that maps a quality to
// a bitrate has to cope with values outside 0 to 3.
void VideoManager::setVideoQualityWifi(long l) { AppSettings::setObjectForKey(std::to_string(l), "VIDEO_QUALITY_WIFI"); }
void VideoManager::setVideoQualityCell(long l) { AppSettings::setObjectForKey(std::to_string(l), "VIDEO_QUALITY_CELL"); }

long VideoManager::qualityTypeFromString(const std::string& name) {
  if (name == "high") return QualityHigh;
  if (name == "medium") return QualityMedium;
  if (name == "low") return QualityLow;
  // The comparison is case-sensitive, so "High" also ends here as QualityNone.
  return QualityNone;
}
