/*
 * Turns a link into one pending notification and posts it, and publishes searchable activities
 * that carry such links. Both entry points for links end in setDeepLinkColdBootHandleIt, which
 * fills the pending name and user info; handleDeepLink clears the screen, empties that state and
 * posts. The save methods build a title, keywords and a link, and meet in one long-named method
 * that may fetch a thumbnail before makeCurrent hands the activity to the search index. Two
 * counters settle what arrives late: one numbers posted links, the other saved activities.
 */
#include "shell/DeepLinkManager.h"

#include "config/AppSettings.h"
#include "config/ImageDataModel.h"
#include "config/ShowDataModel.h"
#include "config/TileDataModel.h"
#include "games/GameDataModel.h"
#include "games/GameLoaderViewController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/TimeZone.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/Url.h"
#include "platform/net/HttpSessionManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/SearchIndex.h"
#include "platform/ui/Window.h"
#include "live/LiveContainerViewController.h"
#include "live/LiveViewController.h"
#include "playback/QRNVideoPlayerControls.h"
#include "playback/VODPlayerController.h"
#include "playback/VODViewController.h"
#include "shell/AppDelegate.h"
#include "shell/DeepLinkNotifications.h"
#include "shell/VisibleViewController.h"

#include <algorithm>

namespace {

// Each space splits, so two in a row give an empty word between them, and an empty text gives one
// empty word rather than none.
std::vector<std::string> splitAtSpaces(const std::string& text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (true) {
    std::size_t at = text.find(' ', start);
    words.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return words;
}

std::string brandName() {
  auto v = platform::Bundle::mainBundle()->objectForInfoDictionaryKey("BrandName");
  return v.is_string() ? v.get<std::string>() : std::string();
}

// Points into params and copies nothing, so the result must not outlive them. A value of another
// type is treated like a missing one.
const platform::Value* text(const platform::Value& params, const char* key) {
  const platform::Value* v = platform::find(params, key);
  return v && v->is_string() ? v : nullptr;
}

// Only web addresses are fetched for a thumbnail.
bool isWebAddress(const std::string& address) {
  auto url = platform::Url::fromString(address);
  if (!url) return false;
  std::string scheme = url->scheme();
  // The scheme is lowered first so that "HTTPS" is accepted too. The lambda takes an unsigned char
  // because tolower is undefined for negative values.
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  return scheme == "http" || scheme == "https";
}

}  // namespace

std::shared_ptr<DeepLinkManager> DeepLinkManager::sharedManager() { return platform::Singletons::get<DeepLinkManager>(); }

void DeepLinkManager::setDeepLinkColdBootHandleIt(const std::optional<std::string>& link, bool coldBoot,
                                                  bool handleIt) {
  deepLink_ = link;
  coldBoot_ = coldBoot;
  // The callback fills the pending notification that handleDeepLink reads further down, so the
  // parser has to call back before it returns.
  parser_.parseDeepLinkCompletion(link, [this](long kind, const std::optional<platform::Value>& params,
                                               const std::optional<std::string>& bannerId) {
    // A link without a banner id leaves the one from an earlier link in place.
    if (bannerId) deepLinkBannerAppId_ = bannerId;
    // Cleared before the switch, so that a kind without a case leaves nothing pending instead of
    // the previous link's notification.
    deeplinkNotificationName_.reset();
    deeplinkNotificationUserInfo_ = platform::Value();
    switch (kind) {
      case DeepLinkLocationStart:
        deeplinkNotificationName_ = kDeepLinkMVPDStart;
        break;
      case DeepLinkLocationFeatured:
        deeplinkNotificationName_ = kDeepLinkLaunchFeatured;
        break;
      case DeepLinkLocationAllShows:
        deeplinkNotificationName_ = kDeepLinkLaunchShows;
        break;
      case DeepLinkLocationShow:
      case DeepLinkLocationCollection: {
        const platform::Value* showId = params ? text(*params, "showId") : nullptr;
        const platform::Value* type = params ? text(*params, "contentType") : nullptr;
        const platform::Value* videoId = params ? text(*params, "videoId") : nullptr;
        // A show page needs both its id and its content type; if either is missing the link falls
        // back to the list of shows, even when a video id is there.
        if (!showId || !type) {
          deeplinkNotificationName_ = kDeepLinkLaunchShows;
        } else if (videoId) {
          deeplinkNotificationName_ = kDeepLinkLaunchVideo;
          // The values go in a list without keys, so their order, show, video, type, is part of
          // what the observer relies on.
          deeplinkNotificationUserInfo_ = {{"Params", {*showId, *videoId, *type}}};
        } else {
          deeplinkNotificationName_ = kDeepLinkLaunchShow;
          deeplinkNotificationUserInfo_ = {{"ShowId", *showId}, {"TileGroupContentType", *type}};
        }
        break;
      }
      case DeepLinkLocationGame: {
        const platform::Value* showId = params ? text(*params, "showId") : nullptr;
        const platform::Value* gameId = params ? text(*params, "gameId") : nullptr;
        // Both ids are needed to open a game; otherwise the link leads to the list of games.
        if (showId && gameId) {
          deeplinkNotificationName_ = kDeepLinkLaunchGame;
          deeplinkNotificationUserInfo_ = {{"Params", {*showId, *gameId}}};
        } else {
          deeplinkNotificationName_ = kDeepLinkLaunchGames;
        }
        break;
      }
      case DeepLinkLocationLive:
        deeplinkNotificationName_ = kDeepLinkLaunchLive;
        break;
      default:
        break;
    }
  });
  // With handleIt false the notification stays pending until someone calls handleDeepLink, or
  // until the next link replaces it.
  if (handleIt) handleDeepLink();
}

void DeepLinkManager::setDeepLinkFromUserActivityColdBootHandleIt(const std::shared_ptr<ui::UserActivity>& activity,
                                                                  bool coldBoot, bool handleIt) {
  // Without an activity, or with a "deeplink" value that is not a text, the link stays empty and
  // is still passed on, which clears whatever was pending.
  std::optional<std::string> link;
  if (activity) {
    const platform::Value* v = platform::find(activity->userInfo, "deeplink");
    if (v && v->is_string()) link = v->get<std::string>();
  }
  setDeepLinkColdBootHandleIt(link, coldBoot, handleIt);
}

void DeepLinkManager::handleDeepLink() {
  // Keep the manager for the whole call: an observer of the notification may reset the singletons.
  auto self = shared_from_this();
  // Copies, because the members are reset before the notification is posted.
  auto name = deeplinkNotificationName_;
  auto info = deeplinkNotificationUserInfo_;
  if (name) {
    // On a cold boot nothing is dismissed. Otherwise the covering screen goes before the
    // notification is posted, so the observer opens its page on a cleared screen.
    if (!coldBoot_) dismissModalViewControllerIfNeeded();
    // shouldIgnoreInitialAuthenticationFlow turns false once the name is reset below, so the
    // sign-in flow is recorded as presented before that.
    AppSettings::setAuthenticationFlowHasBeenPresented();
  }
  // For a video the show page ends the cold boot once it has resolved the video (or failed to), so that an
  // outside URL does not interrupt it.
  if (name != std::optional<std::string>(kDeepLinkLaunchVideo)) coldBoot_ = false;
  deepLink_.reset();
  deeplinkNotificationName_.reset();
  deeplinkNotificationUserInfo_ = platform::Value();
  // Posted last, so that an observer sees the link already taken and may take the next one.
  if (name) {
    // Counted before posting, so an observer that reads postedLinkCount gets the number of its own
    // link. If it goes from 3 to 4, work begun under 3 finds that isLatestLink(3) is false and
    // stops.
    ++postedLinks_;
    platform::NotificationCenter::defaultCenter()->post(*name, self, info);
  }
}

void DeepLinkManager::dismissModalViewControllerIfNeeded() {
  auto window = ui::Application::sharedApplication()->keyWindow();
  if (!window) return;
  auto visible = VisibleViewController::visibleViewController(*window);
  if (!visible) return;
  // A game stops at once (no close hook, no wait); its owner dismisses it.
  if (auto game = std::dynamic_pointer_cast<GameLoaderViewController>(visible)) {
    game->stopGame();
    return;
  }
  // The on-demand screen closes through its player's own close path, so that its progress is uploaded,
  // "stopped" is tracked and its ad player ends, exactly as the viewer's close button would.
  if (auto vod = std::dynamic_pointer_cast<VODViewController>(visible)) {
    // Without a player or its controls there is no close path to use, and the screen falls through
    // to the plain dismissal at the end.
    if (auto player = vod->player()) {
      if (auto controls = player->playerControls()) {
        controls->close();
        return;
      }
    }
  }
  // A live screen in full screen leaves it first; then a presented screen of any other kind is closed
  // without animation (one that was not presented stays).
  if (auto delegate = AppDelegate::shared()) {
    if (auto container = std::dynamic_pointer_cast<LiveContainerViewController>(delegate->tabBarSelectedViewController())) {
      auto live = std::dynamic_pointer_cast<LiveViewController>(container->selectedViewController());
      if (live && live->isFullScreen()) live->changeOrientationToFullscreen(false);
    }
  }
  if (visible->presentingViewController()) visible->dismissViewControllerAnimatedCompletion(false, nullptr);
}

// --- Searchable activities ---

void DeepLinkManager::saveLiveActivity() {
  std::string title = "TRELK " + brandName() + " Live";
  // value() throws if the parser has no text for the location, so the live location must keep one.
  auto link = deepLinkStringWithComponents({DeepLinkParser::stringForSupportedLocation(DeepLinkLocationLive).value()});
  saveUserActivityWithTitleContentDescriptionKeywordsThumbnailURLExpirationDateDeeplink(
      title, "LIVE TV", userActivityKeywordsForText(title), std::nullopt, std::nullopt, link);
}

void DeepLinkManager::saveShowActivityWithTileDataModel(const std::shared_ptr<TileDataModel>& tile) {
  if (!tile || !tile->showDataModel()) return;
  const auto& show = *tile->showDataModel();
  // The tile's own image is preferred; the show's first image only fills in. The list may be
  // missing, empty or start with a null entry, hence the three checks before its address is read.
  auto thumbnail = userActivityThumbnailURL(tile);
  if (!thumbnail && show.images() && !show.images()->empty() && show.images()->front())
    thumbnail = show.images()->front()->imageURL();
  // The link type becomes the first part of the link, in lower case: a type "Show" with the id
  // "12" gives "//show/12?bappid=iossearch".
  std::string type = tile->linkType();
  std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::tolower(c); });
  saveUserActivityWithTitleContentDescriptionKeywordsThumbnailURLExpirationDateDeeplink(
      show.title(), show.descriptionText(), userActivityKeywordsForText(show.title()), thumbnail, std::nullopt,
      deepLinkStringWithComponents({type, show.showId()}));
}

void DeepLinkManager::saveGameActivityWithGameDataModel(const std::shared_ptr<GameDataModel>& game) {
  if (!game) return;
  auto link = deepLinkStringWithComponents(
      {DeepLinkParser::stringForSupportedLocation(DeepLinkLocationGame).value(), "-1", game->gameId()});
  std::optional<std::string> thumbnail;
  // An empty address becomes no address, so the activity is published at once without a request.
  if (!game->thumbnailURL().empty()) thumbnail = game->thumbnailURL();
  saveUserActivityWithTitleContentDescriptionKeywordsThumbnailURLExpirationDateDeeplink(
      game->title(), "GAME", userActivityKeywordsForText(game->title()), thumbnail, game->expirationDate(), link);
}

void DeepLinkManager::saveUserActivityWithTitleContentDescriptionKeywordsThumbnailURLExpirationDateDeeplink(
    const std::string& title, const std::string& contentDescription, const std::vector<std::string>& keywords,
    const std::optional<std::string>& thumbnailURL, const std::optional<platform::Date>& expirationDate,
    const std::string& deeplink) {
  auto activity = std::make_shared<ui::UserActivity>();
  activity->activityType = platform::Bundle::mainBundle()->bundleIdentifier();
  activity->title = title;
  activity->keywords = {keywords.begin(), keywords.end()};
  activity->eligibleForSearch = true;
  activity->expirationDate = expirationDate;
  // This is the key that setDeepLinkFromUserActivityColdBootHandleIt reads, so a search result
  // that is opened comes back as an ordinary link. Change both together.
  activity->userInfo = {{"deeplink", deeplink}};
  ui::SearchableItemAttributeSet attributes;
  attributes.contentType = "public.image";
  attributes.title = title;
  attributes.contentDescription = contentDescription;
  attributes.keywords = keywords;
  // The attributes must be in place before the request starts, since its reply writes the
  // thumbnail straight into them.
  activity->contentAttributeSet = std::move(attributes);

  // The number is taken when the activity is saved, not when its thumbnail arrives, so that
  // makeCurrent can tell the saving order. The first is 1, above the initial currentSequence_ of
  // 0.
  const std::uint64_t sequence = ++activitiesSaved_;
  if (!thumbnailURL || !isWebAddress(*thumbnailURL)) {
    makeCurrent(activity, sequence);
    return;
  }
  // The thumbnail comes off the main loop; the activity waits for it (a failure leaves it without one).
  auto session = net::HttpSessionManager::manager();
  session->setResponseSerializer(net::HttpResponseSerializer::serializer());
  // A weak reference, so that a running request does not keep the manager alive. If the manager is
  // gone when the reply comes, the activity is dropped.
  std::weak_ptr<DeepLinkManager> weak = weak_from_this();
  session->GET(
      *thumbnailURL, platform::Value(),
      [weak, activity, sequence](const std::shared_ptr<net::SessionDataTask>&, const net::ResponseObject& reply) {
        auto self = weak.lock();
        if (!self) return;
        // An empty body counts as no thumbnail, and the activity is still made current.
        if (const platform::Bytes* data = reply.data(); data && !data->empty())
          activity->contentAttributeSet->thumbnailData = *data;
        self->makeCurrent(activity, sequence);
      },
      [weak, activity, sequence](const std::shared_ptr<net::SessionDataTask>&, const platform::Error&) {
        if (auto self = weak.lock()) self->makeCurrent(activity, sequence);
      });
}

void DeepLinkManager::makeCurrent(const std::shared_ptr<ui::UserActivity>& activity, std::uint64_t sequence) {
  auto index = ui::SearchIndex::shared();
  // Say activity 1 waits for a thumbnail and activity 2 has none: 2 becomes current first and sets
  // currentSequence_ to 2, so when 1 arrives, 1 < 2 sends it this way.
  if (sequence < currentSequence_) {
    // A later activity is already current: this one is only indexed.
    auto current = index->currentActivity();
    // Becoming current is what gets an activity indexed, so the late one is made current for a
    // moment and the former one put back. That one has to be read beforehand, and the manager's
    // own record of the current activity stays as it is.
    index->becomeCurrent(activity);
    if (current) index->becomeCurrent(current);
    return;
  }
  currentSequence_ = sequence;
  currentUserActivity_ = activity;
  index->becomeCurrent(activity);
}

std::optional<std::string> DeepLinkManager::userActivityThumbnailURL(const std::shared_ptr<TileDataModel>& tile) {
  if (!tile || !tile->images() || tile->images()->empty()) return std::nullopt;
  // Null entries are skipped here. If no image is "low" and the first entry is null, the result is
  // nullopt even when later entries exist.
  for (const auto& image : *tile->images())
    if (image && image->imageQuality() == "low") return image->imageURL();
  if (const auto& first = tile->images()->front()) return first->imageURL();
  return std::nullopt;
}

std::vector<std::string> DeepLinkManager::userActivityKeywordsForText(const std::string& text) {
  // The brand's words come first so that a search for the brand finds every activity. With no
  // brand name the list starts with one empty word.
  std::vector<std::string> words = splitAtSpaces(brandName());
  for (auto& w : splitAtSpaces(text)) words.push_back(std::move(w));
  return words;
}

std::string DeepLinkManager::deepLinkStringWithComponents(const std::vector<std::string>& components) {
  std::string path;
  // The slash goes before every part but the first, so the path neither starts nor ends with an
  // extra one.
  for (std::size_t i = 0; i < components.size(); ++i) path += (i ? "/" : "") + components[i];
  return "//" + path + "?bappid=iossearch";
}

// --- Search subscription ---

void DeepLinkManager::handleSubscriptionRegistrationWithInfoShouldRegister(const std::string& info,
                                                                            bool shouldRegister) {
  auto index = ui::SearchIndex::shared();
  platform::Date expiry = platform::Calendar::current().addingMonths(6, platform::Date::now());
  // This text is only for the log; the registration takes the date itself. When unregistering, the
  // expiry is logged but not passed to the index.
  std::string when = platform::DateFormatter("yyyy-MM-dd'T'HH:mm:ssZ", platform::Locale::posix(),
                                              platform::TimeZone::defaultZone())
                         .stringFromDate(expiry);
  if (shouldRegister) {
    index->registerSubscriptionWithInfoExpirationDate(info, expiry);
    platform::Log::linef("[CoreSpotlight] registerSubscriptionWithInfo: %s expirationDate: %s", info.c_str(), when.c_str());
  } else {
    index->unregisterSubscriptionWithInfo(info);
    platform::Log::linef("[CoreSpotlight] unregisterSubscriptionWithInfo: %s expirationDate: %s", info.c_str(), when.c_str());
  }
}
